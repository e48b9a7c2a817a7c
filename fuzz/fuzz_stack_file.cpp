// Reads a stack file from arbitrary bytes through the dispatcher's reader,
// with a main stack already loaded (so a file that is no stack file goes to
// the HyperCard import rather than running as a script).  Whatever the
// bytes, the read ends with one main stack more or none, the scramble key
// cleared on failure and the Mac character-set mode as it was.
#include "CXDispatch.h"

#include "CXGlobals.h"
#include "CXStack.h"
#include "CXStream.h"
#include "CXUIDC.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > UINT32_MAX) return 0;
    noUiMode = true;
    if (!screen) screen = new CXUIDC;
    CXDispatch reader;
    CXStack *first = new CXStack;
    first->setName("First");
    first->setOwner(&reader);
    reader.addStack(first);

    CXStream *stream = osStreamOpenMemory(CXTextSpan(reinterpret_cast<const char *>(data), uint32_t(size)));
    if (!stream) return 0;
    CXStack *stack = nullptr;
    const int status = reader.readStackFile("fuzz.cx", "fuzz.cx", stream, stack);
    osStreamClose(stream);

    const uint32_t count = listCount(reader.getStacks());
    if (status == 0 && count > 2) __builtin_trap();
    if (status != 0 && (count != 1 || stack || stringScrambleKey)) __builtin_trap();
    if (macCharsetInput) __builtin_trap();
    return 0;
}
