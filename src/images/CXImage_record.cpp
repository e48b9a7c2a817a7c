// The stored record of an image (tag 14; big-endian, string(2): 2-byte
// length counting the NUL):
//   tag 14, then the control record with the colour table as its colours
//   [flags & 0x10000] file name string(2), then straight to the hot spot
//   [single block and flags & 0x100000] repeatCount 2
//   [colours > 0 or flags & 0x468000]
//       data blocks, each length 4 and bytes: one block when flags 0x468000
//       or more than 8 colours, else one per colour (length 0: none)
//       mask length 4, mask bytes
//       [flags & 0x800000] natural width 2, natural height 2
//   hot spot x 2, y 2
//   custom property sets (tag-24 records)
#include "CXImage.h"

#include "CXStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

constexpr uint8_t IMAGE_TAG = 14;
constexpr uint32_t SINGLE_BLOCK_FLAGS = IF_FORMAT_FIELD | IF_TRUE_COLOR;
constexpr size_t PLANE_LIMIT = 8;
constexpr int SHORT_BLOCK = 2;

bool keepsColorsOutside(uint32_t flags) {
    const uint32_t format = flags & IF_FORMAT_FIELD;
    return format == IF_FORMAT_GIF || format == IF_FORMAT_PNG;
}

// A length-prefixed block.  The length is checked against what the stream
// holds before anything is allocated; where the size is unknown (a pipe)
// the block grows by chunks as its bytes arrive.
int readBlock(CXStream *stream, std::vector<uint8_t> &block) {
    constexpr uint32_t CHUNK = 1u << 20;
    uint32_t length = 0;
    if (StreamStatus s = streamReadUint32(length, stream)) return s;
    uint32_t remaining = 0;
    const bool known = osStreamRemaining(stream, remaining);
    if (known && length > remaining) return SHORT_BLOCK;
    block.clear();
    for (uint32_t done = 0; done < length;) {
        const uint32_t step = known ? length : std::min(CHUNK, length - done);
        block.resize(size_t(done) + step);
        uint32_t count = step;
        if (streamRead(block.data() + done, 1, count, stream) != IO_NORMAL || count != step) {
            block.resize(size_t(done) + count);
            return SHORT_BLOCK;
        }
        done += step;
    }
    return 0;
}

int writeBlock(CXStream *stream, const std::vector<uint8_t> &block) {
    if (StreamStatus s = streamWriteUint32(uint32_t(block.size()), stream)) return s;
    if (block.empty()) return 0;
    return streamWrite(block.data(), 1, uint32_t(block.size()), stream);
}

}  // namespace

int CXImage::save(CXStream *stream) {
    storeEdits();
    if (streamWriteUint8(IMAGE_TAG, stream) != IO_NORMAL) return 2;
    if (!(flags & IF_FORMAT_FIELD) && (naturalWidth != rect.width || naturalHeight != rect.height))
        flags |= IF_HAS_SIZE;
    // What the record holds differs from the members for file data and file
    // references; the members are put back whatever happens.
    const uint32_t keptFlags = flags;
    const uint16_t keptMask = colorPatternMask;
    const uint16_t keptCount = colorCount;
    std::vector<CXColor> keptColors;
    std::vector<std::string> keptNames;
    if (keepsColorsOutside(flags)) {
        keptColors = std::move(colors);
        keptNames = std::move(colorNames);
        colors.clear();
        colorNames.clear();
        colorCount = 0;
        colorPatternMask &= 0xff00;
    }
    if (flags & IF_FILE_REFERENCE) flags &= ~(IF_TRUE_COLOR | IF_FORMAT_FIELD | IF_OLD_COLORS);
    int status = CXControl::save(stream);
    if (status == 0) status = saveRecord(stream);
    if (keepsColorsOutside(keptFlags)) {
        colors = std::move(keptColors);
        colorNames = std::move(keptNames);
    }
    flags = keptFlags;
    colorPatternMask = keptMask;
    colorCount = keptCount;
    return status;
}

int CXImage::saveRecord(CXStream *stream) {
    int status = 0;
    if (flags & IF_FILE_REFERENCE) {
        status = streamWriteString(fileName.empty() ? nullptr : fileName.c_str(), stream, 2);
    } else {
        const bool single = (flags & SINGLE_BLOCK_FLAGS) || colors.size() > PLANE_LIMIT;
        if (single && (flags & IF_HAS_REPEAT)) status = streamWriteInt16(repeatCount, stream);
        if (status == 0 && (!colors.empty() || (flags & SINGLE_BLOCK_FLAGS))) {
            const size_t blocks = single ? 1 : colors.size();
            static const std::vector<uint8_t> none;
            for (size_t i = 0; i < blocks && status == 0; ++i)
                status = writeBlock(stream, i < dataBlocks.size() ? dataBlocks[i] : none);
            if (status == 0) status = writeBlock(stream, maskData);
            if (status == 0 && (flags & IF_HAS_SIZE)) {
                status = streamWriteUint16(naturalWidth, stream);
                if (status == 0) status = streamWriteUint16(naturalHeight, stream);
            }
        }
    }
    if (status == 0) status = streamWriteUint16(uint16_t(xHot), stream);
    if (status == 0) status = streamWriteUint16(uint16_t(yHot), stream);
    if (status == 0) status = saveCustomPropertySets(stream);
    return status;
}

int CXImage::load(CXStream *stream, const char *version) {
    freeStoredData();
    fileName.clear();
    if (int s = loadObjectRecord(stream, version)) return s;
    naturalWidth = rect.width;
    naturalHeight = rect.height;
    if (flags & IF_FILE_REFERENCE) {
        char *text = nullptr;
        if (StreamStatus s = streamReadString(text, stream, 2)) return s;
        fileName = text ? text : "";
        std::free(text);
    } else if (int s = loadData(stream, version)) {
        return s;
    }
    if (StreamStatus s = streamReadInt16(xHot, stream)) return s;
    if (StreamStatus s = streamReadInt16(yHot, stream)) return s;
    return loadCustomPropertySets(stream);
}

int CXImage::loadData(CXStream *stream, const char *version) {
    const bool single = (flags & SINGLE_BLOCK_FLAGS) || colors.size() > PLANE_LIMIT;
    if (single && (flags & IF_HAS_REPEAT))
        if (StreamStatus s = streamReadInt16(repeatCount, stream)) return s;
    if (colors.empty() && !(flags & SINGLE_BLOCK_FLAGS)) return 0;
    const size_t blocks = single ? 1 : colors.size();
    dataBlocks.assign(blocks, std::vector<uint8_t>());
    for (size_t i = 0; i < blocks; ++i)
        if (int s = readBlock(stream, dataBlocks[i])) return s;
    if (int s = readBlock(stream, maskData)) return s;
    if (flags & IF_HAS_SIZE) {
        if (StreamStatus s = streamReadUint16(naturalWidth, stream)) return s;
        if (StreamStatus s = streamReadUint16(naturalHeight, stream)) return s;
    }
    // Old stacks coded 16 and 256 colours one index width wider when their
    // table had no black entry.
    const size_t n = colors.size();
    if (single && version && std::strncmp(version, "1.4", 3) == 0 && (n == 16 || n == 256) && hasNoBlackColor())
        flags |= IF_OLD_COLORS;
    return 0;
}
