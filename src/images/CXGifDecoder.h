// GIF87a and GIF89a decoding: every image of a file composed into full-size
// frames of 0x00RRGGBB words, each with its transparency mask and delay.
#pragma once

#include "CXImageBuffers.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct CXGifFrame {
    CXWordImage picture;   // the composed frame at the logical screen size
    CXBitmap mask;         // set where the frame shows a pixel; unused when !hasMask
    bool hasMask = false;
    uint16_t fileDelay = 0;  // hundredths of a second, as the file gives it
    uint16_t delay = 0;      // what the frame timer waits: fileDelay with a floor
};

struct CXGifImage {
    uint16_t width = 0;   // the logical screen
    uint16_t height = 0;
    // The global colour table as 0x00RRGGBB (the first local table when
    // the file has no global one).
    std::vector<uint32_t> colors;
    std::vector<CXGifFrame> frames;
};

// Delays below this many hundredths of a second are shown for this long, so
// that a delay of 0 does not run the frame timer without pause.
constexpr uint16_t GIF_MIN_DELAY = 2;
constexpr uint16_t GIF_SHORT_DELAY = 10;

// The frame timer's delay for a file delay: 0 and 1 become 10.
inline uint16_t gifFrameDelay(uint16_t fileDelay) {
    return fileDelay < GIF_MIN_DELAY ? GIF_SHORT_DELAY : fileDelay;
}

// For images that keep one mask for every frame: each frame's mask becomes a
// copy of the first frame's, or none when the first has none.
void gifUseFirstMask(CXGifImage &gif);

// Where an animation stands: its current frame, the repeats left (negative:
// for ever) and whether a palindrome runs backwards.
struct CXGifPlayState {
    int current = 0;
    int repeatCounter = -1;
    bool backwards = false;
};

// Makes index the current frame of frameCount.  An index before the first
// or past the last frame passes an end of the sequence: the animation
// wraps (or, as a palindrome, turns round without showing the end frame
// twice) while repeats are left, using one up.  True when the current frame
// changed.
bool gifSetFrame(CXGifPlayState &state, int index, int frameCount, bool palindrome);

// Frames stop being added once their pictures and masks together would
// pass this many bytes.
constexpr uint64_t GIF_MAX_FRAME_BYTES = uint64_t(1) << 28;

// Decodes the file's bytes.  False, with the reason in error, when the
// header or screen cannot be read or no frame could be made; true when at
// least one frame was made, error then telling why decoding stopped early
// (truncated or damaged data, the frame memory limit), or empty.
bool decodeGIF(const uint8_t *data, size_t size, CXGifImage &out, std::string &error,
               uint64_t maxFrameBytes = GIF_MAX_FRAME_BYTES);
