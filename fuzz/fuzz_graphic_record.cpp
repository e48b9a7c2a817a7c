// Reads a graphic record (what follows tag 18 in a stack file) from
// arbitrary bytes: the first byte picks the file version, the rest is the
// record.  What was read must draw, hit-test and rescale without fault, and
// saving it and reading it back must give the same bytes again.
#include "CXDC.h"
#include "CXGraphic.h"
#include "CXStack.h"
#include "CXStream.h"
#include "FuzzRecordSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

const char *const versions[] = {"1.3", "1.4", "2.3"};

// Drawing, a point probe at every corner and the centre, and a resize to
// twice the size and back.
void exercise(CXGraphic &graphic) {
    CXDC dc;
    const CXRect r = graphic.getRect();
    graphic.draw(dc, r);
    const int32_t xs[] = {r.x, int32_t(r.x) + r.width / 2, int32_t(r.x) + r.width - 1};
    const int32_t ys[] = {r.y, int32_t(r.y) + r.height / 2, int32_t(r.y) + r.height - 1};
    for (int32_t x : xs)
        for (int32_t y : ys) graphic.intersects(CXRect{int16_t(x), int16_t(y), 1, 1});
    graphic.setRect(CXRect{r.x, r.y, uint16_t(r.width / 2 + 1), uint16_t(r.height / 2 + 1)});
    graphic.flipHorizontal();
    graphic.flipVertical();
    graphic.setRect(r);
    graphic.fitRectToPoints();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0 || size > (1u << 20)) return 0;
    const char *version = versions[data[0] % 3];
    CXStream *stream = osStreamOpenMemory(CXTextSpan(reinterpret_cast<const char *>(data + 1), uint32_t(size - 1)));
    if (!stream) return 0;
    CXStack stack;
    CXGraphic graphic;
    graphic.setOwner(&stack);
    const int status = graphic.load(stream, version);
    osStreamClose(stream);
    if (status != 0) return 0;

    // What was read saves and reads back to the same bytes (followed, as in
    // a file, by the tag of another record).
    const std::string first = savedBytes(graphic);
    if (first.size() < 1) __builtin_trap();
    const std::string reread = first.substr(1) + char(4);
    CXStream *again = osStreamOpenMemory(CXTextSpan(reread.data(), uint32_t(reread.size())));
    CXGraphic copy;
    copy.setOwner(&stack);
    if (copy.load(again, "2.3") != 0) __builtin_trap();
    osStreamClose(again);
    if (savedBytes(copy) != first) __builtin_trap();
    exercise(graphic);
    return 0;
}
