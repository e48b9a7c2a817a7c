// Reads a scrollbar record (what follows tag 15 in a stack file) from
// arbitrary bytes: the first byte picks the file version.  Whatever was
// read has finite values and non-negative sizes, its thumb stays on the
// control in every look and style, it draws without dividing by zero, and
// a record in a moderate range saves and reads back to the same bytes.
#include "CXControl.h"
#include "CXDC.h"
#include "CXGeometry.h"
#include "CXScrollbar.h"
#include "CXStack.h"
#include "CXStream.h"
#include "FuzzRecordSupport.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

const char *const versions[] = {"1.3", "2.0", "2.3"};

void checkValues(const CXScrollbar &bar) {
    const double values[] = {bar.getThumbPosition(), bar.getThumbSize(), bar.getLineInc(),
                             bar.getPageInc(),       bar.getStartValue(), bar.getEndValue()};
    for (double v : values)
        if (!std::isfinite(v)) __builtin_trap();
    if (bar.getThumbSize() < 0) __builtin_trap();
}

// Every look and style: the thumb of any area lies on the control (the
// focus border aside), and
// drawing finds nothing to divide by zero.
void checkGeometry(CXScrollbar &bar) {
    const uint16_t savedLook = lookAndFeel;
    const uint32_t savedFlags = bar.getFlags();
    CXDC dc;
    // A rect that reaches past the 16-bit coordinates has no place for all
    // of its thumb positions.
    const CXRect r = bar.getRect();
    const bool inCoordinates = r.width > 8 && r.height > 8 && int32_t(r.x) + r.width < INT16_MAX &&
                               int32_t(r.y) + r.height < INT16_MAX;
    for (uint32_t style : {0u, SF_SCALE, SF_PROGRESS}) {
        bar.setFlag(false, SF_SCALE | SF_PROGRESS);
        bar.setFlag(true, style);
        for (uint16_t look = 1; look <= 4; ++look) {
            lookAndFeel = look;
            bar.computeBarThickness();
            const CXRect thumb = bar.getThumbRect(bar.getThumbPosition());
            if (thumb.width && thumb.height && inCoordinates && !rectIsWithin(thumb, rectInset(r, -1)))
                __builtin_trap();
            bar.draw(dc, bar.getRect());
        }
    }
    lookAndFeel = savedLook;
    bar.setFlag(false, 0xffffffffu);
    bar.setFlag(true, savedFlags);
}

// Loads bar from a saved record (its tag dropped, another tag after it).
bool reread(CXScrollbar &bar, const std::string &saved) {
    const std::string bytes = saved.substr(1) + char(4);
    CXStream *stream = osStreamOpenMemory(CXTextSpan(bytes.data(), uint32_t(bytes.size())));
    const int status = bar.load(stream, "2.3");
    osStreamClose(stream);
    return status == 0;
}

bool moderate(const CXScrollbar &bar) {
    return std::fabs(bar.getStartValue()) < 1e9 && std::fabs(bar.getEndValue()) < 1e9 &&
           std::fabs(bar.getEndValue() - bar.getStartValue()) > 1e-6;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0 || size > (1u << 16)) return 0;
    const char *version = versions[data[0] % 3];
    CXStream *stream = osStreamOpenMemory(CXTextSpan(reinterpret_cast<const char *>(data + 1), uint32_t(size - 1)));
    if (!stream) return 0;
    CXStack stack;
    CXScrollbar bar;
    bar.setOwner(&stack);
    const int status = bar.load(stream, version);
    osStreamClose(stream);
    checkValues(bar);
    checkGeometry(bar);
    if (status != 0 || !moderate(bar)) return 0;

    // What was read saves and reads back to the same bytes (followed, as in
    // a file, by the tag of another record), custom property sets included.
    const std::string first = savedBytes(bar);
    if (first.size() < 1) __builtin_trap();
    CXScrollbar copy;
    copy.setOwner(&stack);
    if (!reread(copy, first)) __builtin_trap();
    if (savedBytes(copy) != first) __builtin_trap();
    return 0;
}
