// Recognises a sound file held in memory (Sun/NeXT ".snd", AIFF and AIFC,
// RIFF WAVE, else raw bytes) and finds its samples and their coding; the
// sample coding shared by the clip, its importer and the sound device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// How the sample bytes of a clip are coded (the clip record's format word).
enum SoundFormat : uint16_t {
    SF_SIGNED_BE = 0,  // signed linear, big-endian when wider than a byte
    SF_MULAW = 1,      // ITU-T G.711 mu-law, one byte per sample
    SF_LINEAR_LE = 2,  // unsigned 8-bit, or signed little-endian when wider
};

// The samples found in a file: the byte range within the file's data and
// their coding.  length is always a whole number of frames.
struct CXSoundLayout {
    size_t offset = 0;
    size_t length = 0;
    uint16_t format = SF_SIGNED_BE;
    uint16_t channels = 1;
    uint16_t width = 1;   // bytes per sample, 1 to 4
    uint32_t rate = 8000; // may exceed what a clip record holds
};

// The rate given to bytes that are no known sound file.
constexpr uint32_t RAW_SOUND_RATE = 11000;

// Finds the samples of the file in data.  Every size the file states is
// checked against the bytes present; a file whose sizes run past its end
// keeps what is there (a writer to a pipe cannot know its sizes).  False,
// with the reason, for a file the engine cannot play: a header that ends
// early, no sample data, zero channels, width or rate, or a coding other
// than linear or mu-law (compressed files would play as noise).
bool soundFileParse(const uint8_t *data, size_t size, CXSoundLayout &layout, std::string &reason);

// G.711 mu-law to a 16-bit linear sample and back.
int16_t muLawToLinear(uint8_t code);
uint8_t linearToMuLaw(int32_t sample);
