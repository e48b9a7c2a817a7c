// Reads a button record (what follows tag 8 in a stack file) from arbitrary
// bytes: the first byte picks the file version and whether the file is in
// the Macintosh character set, the rest is the record.  The family and the
// menu mouse button must fit their nibbles, and saving what was read and
// reading it back must give the same bytes again (records of older versions
// are converted as they are read, and save as current ones).
#include "CXButton.h"
#include "CXStack.h"
#include "CXStream.h"
#include "FuzzRecordSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

const char *const versions[] = {"1.3", "2.0", "2.3"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0 || size > (1u << 20)) return 0;
    const char *version = versions[data[0] % 3];
    macCharsetInput = (data[0] & 0x80) != 0;
    CXStream *stream = osStreamOpenMemory(CXTextSpan(reinterpret_cast<const char *>(data + 1), uint32_t(size - 1)));
    if (!stream) return 0;
    CXStack stack;
    CXButton button;
    button.setOwner(&stack);
    const int status = button.load(stream, version);
    osStreamClose(stream);
    macCharsetInput = false;
    if (button.getFamily() > BUTTON_FAMILY_MAX || button.getMenuMouseButton() > BUTTON_MENU_MOUSE_MAX)
        __builtin_trap();
    if (status != 0) return 0;

    // What was read saves and reads back to the same bytes (followed, as in
    // a file, by the tag of another record).
    const std::string first = savedBytes(button);
    if (first.size() < 1) __builtin_trap();
    const std::string reread = first.substr(1) + char(4);
    CXStream *again = osStreamOpenMemory(CXTextSpan(reread.data(), uint32_t(reread.size())));
    CXButton copy;
    copy.setOwner(&stack);
    if (copy.load(again, "2.3") != 0) __builtin_trap();
    osStreamClose(again);
    if (savedBytes(copy) != first) __builtin_trap();
    return 0;
}
