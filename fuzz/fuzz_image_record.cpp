// Reads an image record from arbitrary bytes and decodes what it holds, and
// runs the three stored pixel decoders on arbitrary blocks.  The first byte
// chooses: 0 the record (then its picture at several display depths and a
// save), 1 bytes, 2 words, 3 a plane.  Whatever the bytes, nothing is
// written past a buffer, and data coded again decodes to itself.
#include "CXImage.h"

#include "CXGlobals.h"
#include "CXStream.h"
#include "CXUIDC.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// Pictures larger than this are refused by the decoders anyway or only
// slow the run down.
constexpr uint64_t FUZZ_PIXELS = 1u << 16;

void fuzzRecord(const uint8_t *data, size_t size) {
    CXStream *stream = osStreamOpenMemory(CXTextSpan(reinterpret_cast<const char *>(data), uint32_t(size)));
    if (!stream) return;
    CXImage image;
    const int status = image.load(stream, size % 2 ? "1.4" : "2.3");
    osStreamClose(stream);
    if (uint64_t(image.getNaturalWidth()) * image.getNaturalHeight() > FUZZ_PIXELS) return;
    CXWordImage indices;
    if (image.decodeIndices(indices) &&
        indices.pixels.size() != size_t(image.getNaturalWidth()) * image.getNaturalHeight())
        __builtin_trap();
    image.decodeMask();
    // A stored GIF, JPEG or PNG learns its size only when decoded: one
    // decode tells it, and a large one is not decoded eleven times more.
    {
        CXWordImage picture;
        CXBitmap pictureMask;
        bool rgb = false;
        image.decodePicture(picture, pictureMask, rgb);
    }
    if (uint64_t(image.getNaturalWidth()) * image.getNaturalHeight() > FUZZ_PIXELS) return;
    // Each depth, at the natural size and at a size from the data.
    const uint16_t w = uint16_t(size % 61), h = uint16_t(size % 37);
    for (uint16_t depth : {1, 4, 8, 16, 24, 32}) {
        CXDeviceImage *shown = image.buildDisplayImage(*screen, depth);
        screen->destroyImage(shown);
        CXBitmap mask;
        shown = image.buildDisplayImage(*screen, depth, w, h, &mask);
        if (shown && w && h && (shown->width != w || shown->height != h || mask.width != w)) __builtin_trap();
        screen->destroyImage(shown);
    }
    image.releaseColorCube();
    if (status != 0) return;
    CXStream out;
    out.file = std::tmpfile();
    if (!out.file) return;
    if (image.save(&out) != 0) __builtin_trap();
    std::fclose(out.file);
}

void fuzzCoder(uint8_t which, const uint8_t *data, size_t size) {
    // The destination's size comes from the data too.
    const size_t room = size ? data[0] * 8u + 1 : 1;
    std::vector<uint8_t> bytes(room);
    std::vector<uint32_t> words(room);
    std::vector<uint8_t> again;
    if (which == 1) {
        const CXDecodeResult r = CXImage::decompressBytes(data, size, bytes.data(), room);
        CXImage::compressBytes(bytes.data(), room, again);
        std::vector<uint8_t> back(room);
        if (CXImage::decompressBytes(again.data(), again.size(), back.data(), room) != CXDecodeResult::exact ||
            back != bytes)
            __builtin_trap();
        (void)r;
    } else if (which == 2) {
        CXImage::decompressWords(data, size, words.data(), room);
        CXImage::compressWords(words.data(), room, again);
        std::vector<uint32_t> back(room);
        if (CXImage::decompressWords(again.data(), again.size(), back.data(), room) != CXDecodeResult::exact ||
            back != words)
            __builtin_trap();
    } else {
        CXBitmap plane(uint16_t(room), uint16_t(size % 17 + 1), false);
        CXImage::decompressPlane(data, size, plane);
        CXImage::compressPlane(plane, again);
        CXBitmap back(plane.width, plane.height, false);
        if (CXImage::decompressPlane(again.data(), again.size(), back) != CXDecodeResult::exact ||
            back.bits != plane.bits)
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0 || size > UINT32_MAX) return 0;
    noUiMode = true;
    if (!screen) screen = new CXUIDC;
    const uint8_t which = data[0] % 4;
    if (which == 0) fuzzRecord(data + 1, size - 1);
    else fuzzCoder(which, data + 1, size - 1);
    return 0;
}
