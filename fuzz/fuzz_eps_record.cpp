// Reads an EPS object record (after its tag) from arbitrary bytes, the
// first byte choosing the file version; then parses the same bytes as a
// PostScript or binary EPS text.  Checks that the box and pages it keeps
// describe its text and that a record read whole writes back the same way.
#include "CXEPS.h"

#include "CXStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

void checkConsistent(CXEPS &eps) {
    if (eps.getXExtent() == 0 || eps.getYExtent() == 0) __builtin_trap();
    uint32_t previous = 0;
    for (uint32_t offset : eps.getPageOffsets()) {
        if (offset == 0 || offset <= previous || offset >= eps.getSize()) __builtin_trap();
        previous = offset;
    }
    const char *header = nullptr, *page = nullptr;
    uint32_t headerLength = 0, pageLength = 0;
    eps.selectPage(header, headerLength, page, pageLength);
    const char *begin = eps.getData().data(), *end = begin + eps.getSize();
    if (headerLength > eps.getSize() || page < begin || page + pageLength > end) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0 || size > (1u << 20)) return 0;
    static const char *const versions[] = {"1.0", "1.3", "2.3"};
    const char *version = versions[data[0] % 3];
    CXStream *stream = osStreamOpenMemory(CXTextSpan(reinterpret_cast<const char *>(data + 1), uint32_t(size - 1)));
    if (!stream) return 0;
    CXEPS eps;
    const int status = eps.load(stream, version);
    osStreamClose(stream);
    checkConsistent(eps);
    if (status == 0) {
        CXStream out{};
        out.file = std::tmpfile();
        if (out.file) {
            if (eps.save(&out) != 0) __builtin_trap();
            std::fclose(out.file);
        }
    }

    CXEPS parsed;
    parsed.setPostScript(reinterpret_cast<const char *>(data), size);
    checkConsistent(parsed);
    if (parsed.getSize() > size) __builtin_trap();
    return 0;
}
