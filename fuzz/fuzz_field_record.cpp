// Reads a field record (what follows tag 10 in a stack file) from arbitrary
// bytes: the first byte picks the file version, the rest is the record.
// Every paragraph read must have blocks covering its text exactly, the tab
// stops must increase within 1 to 32767, the text must lay out, and saving
// what was read and reading it back must give the same bytes again.
#include "CXCdata.h"
#include "CXDC.h"
#include "CXField.h"
#include "CXParagraph.h"
#include "CXStack.h"
#include "CXStream.h"
#include "FuzzRecordSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

const char *const versions[] = {"1.3", "2.0", "2.3"};

void checkParagraphs(CXField &field) {
    for (CXCdata *d : ringOf(field.getCardTexts())) {
        for (CXParagraph *p : ringOf(d->getParagraphs())) {
            uint32_t at = 0;
            for (CXBlock *b : ringOf(p->getBlocks())) {
                if (b->getIndex() != at) __builtin_trap();
                at = b->getEnd();
            }
            if (at != p->getLength()) __builtin_trap();
            CXDC dc;
            CXLayoutContext context;
            context.dc = &dc;
            context.tabStops = {32};
            context.contentWidth = 40;
            p->layout(context);
            uint32_t covered = 0;
            for (const CXLine &line : p->getLines()) {
                if (line.start != covered) __builtin_trap();
                covered = line.end();
            }
            if (covered != p->getLength()) __builtin_trap();
        }
    }
    int32_t last = 0;
    for (int16_t stop : field.getTabStops()) {
        if (stop <= last) __builtin_trap();
        last = stop;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0 || size > (1u << 20)) return 0;
    const char *version = versions[data[0] % 3];
    CXStream *stream = osStreamOpenMemory(CXTextSpan(reinterpret_cast<const char *>(data + 1), uint32_t(size - 1)));
    if (!stream) return 0;
    CXStack stack;
    CXField field;
    field.setOwner(&stack);
    const int status = field.load(stream, version);
    osStreamClose(stream);
    checkParagraphs(field);
    if (status != 0) return 0;

    // What was read saves and reads back to the same bytes (followed, as in
    // a file, by the tag of another record).
    const std::string first = savedBytes(field);
    if (first.size() < 1) __builtin_trap();
    const std::string reread = first.substr(1) + char(4);
    CXStream *again = osStreamOpenMemory(CXTextSpan(reread.data(), uint32_t(reread.size())));
    CXField copy;
    copy.setOwner(&stack);
    if (copy.load(again, "2.3") != 0) __builtin_trap();
    osStreamClose(again);
    if (savedBytes(copy) != first) __builtin_trap();
    return 0;
}
