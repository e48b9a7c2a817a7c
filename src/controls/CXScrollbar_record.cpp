// The stored record of a scrollbar (tag 15; big-endian, string(2): 2-byte
// length counting the NUL):
//   tag 15, then the control record
//   [flags & 0x4000]  position 2, thumb size 2, line increment 2, page
//                     increment 2: each scaled into 0..65535 of the range
//   [flags & 0x4000 and 0x10000]  startValue string(2), endValue string(2)
//                     (none when the default), number format width 2,
//                     maximum decimals 2, minimum decimals 2
//   custom property sets (tag-24 records)
#include "CXScrollbar.h"

#include "CXGeometry.h"
#include "CXStream.h"
#include "CXTextConv.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint8_t SCROLLBAR_TAG = 15;
// A stored number read back as a double lies this close to the integer it
// was; truncating without the allowance would write one less the next time.
constexpr double STORED_ALLOWANCE = 1e-6;

// A value scaled into the stored range: truncated, and kept within it so
// that a size larger than the range cannot wrap around.
uint16_t storedValue(double scaled) {
    if (!std::isfinite(scaled) || scaled <= 0) return 0;
    if (scaled >= SCROLLBAR_STORED_RANGE) return UINT16_MAX;
    return uint16_t(scaled + STORED_ALLOWANCE);
}

// A range text as it is stored: none for the default.
StreamStatus writeRangeText(const std::string &text, CXStream *stream) {
    return streamWriteString(text.empty() ? nullptr : text.c_str(), stream, 2);
}

// A range text read into text and value; a value that is no finite
// number keeps the default.
StreamStatus readRangeText(CXStream *stream, std::string &text, double &value) {
    char *read = nullptr;
    const StreamStatus status = streamReadString(read, stream, 2);
    if (status != IO_NORMAL || !read) {
        std::free(read);
        return status;
    }
    text = read;
    std::free(read);
    double number = 0;
    if (textToDouble(CXTextSpan(text), number) && std::isfinite(number)) value = number;
    return IO_NORMAL;
}

bool versionAtMost(const char *version, const char *other) {
    return std::strncmp(version ? version : "2.3", other, 3) <= 0;
}

}  // namespace

int CXScrollbar::save(CXStream *stream) {
    if (streamWriteUint8(SCROLLBAR_TAG, stream) != IO_NORMAL) return 2;
    if (CXControl::save(stream) != 0) return 2;
    if (flags & SF_VALUES) {
        const double range = endValue - startValue;
        const double f = range == 0 ? 0 : SCROLLBAR_STORED_RANGE / range;
        const double magnitude = std::fabs(f);
        const uint16_t values[4] = {storedValue((thumbPosition - startValue) * f),
                                    storedValue(std::fabs(thumbSize) * magnitude),
                                    storedValue(std::fabs(lineInc) * magnitude),
                                    storedValue(std::fabs(pageInc) * magnitude)};
        for (uint16_t v : values)
            if (streamWriteUint16(v, stream) != IO_NORMAL) return 2;
        if (flags & SF_RANGE) {
            if (writeRangeText(startText, stream) != IO_NORMAL) return 2;
            if (writeRangeText(endText, stream) != IO_NORMAL) return 2;
            for (uint16_t v : {formatWidth, formatMaxDecimals, formatMinDecimals})
                if (streamWriteUint16(v, stream) != IO_NORMAL) return 2;
        }
    }
    return saveCustomPropertySets(stream) == 0 ? 0 : 2;
}

int CXScrollbar::load(CXStream *stream, const char *version) {
    if (int s = loadObjectRecord(stream, version)) return s;
    if (flags & SF_VALUES) {
        uint16_t values[4] = {0, 0, 0, 0};
        for (uint16_t &v : values)
            if (StreamStatus s = streamReadUint16(v, stream)) return s;
        thumbPosition = values[0];
        thumbSize = values[1];
        lineInc = values[2];
        pageInc = values[3];
        if (flags & SF_RANGE) {
            if (StreamStatus s = readRangeText(stream, startText, startValue)) return s;
            if (StreamStatus s = readRangeText(stream, endText, endValue)) return s;
            const double d = (endValue - startValue) / SCROLLBAR_STORED_RANGE;
            // Sizes are lengths; the increments step the way the range runs.
            thumbPosition = startValue + d * values[0];
            thumbSize = std::fabs(d) * values[1];
            lineInc = d * values[2];
            pageInc = d * values[3];
            for (uint16_t *v : {&formatWidth, &formatMaxDecimals, &formatMinDecimals})
                if (StreamStatus s = streamReadUint16(*v, stream)) return s;
        }
    }
    if (versionAtMost(version, "2.0")) {
        // Old files kept the focus border and the value text's room in the
        // rect.
        if (flags & OF_TRAVERSAL) rect = rectInset(rect, focusBorderWidth);
        if ((flags & SF_SHOW_VALUE) && (flags & SF_ORIENTATION) == SF_HORIZONTAL) rect = rectInset(rect, 4);
    }
    return loadCustomPropertySets(stream);
}
