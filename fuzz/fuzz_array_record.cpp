// Reads an array record (the custom property sets of stack files) from
// arbitrary bytes.  The first byte picks whether a scramble key is set;
// the rest is the record.  Checks the table's counts against its elements
// and moves bracketed keys into sets, as loading an old object does.
#include "CXEvalContext.h"
#include "CXStream.h"
#include "CXVarCell.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0 || size > UINT32_MAX) return 0;
    stringScrambleKey = (data[0] & 1) ? "fuzzkey!" : nullptr;
    CXStream *stream =
        osStreamOpenMemory(CXTextSpan(reinterpret_cast<const char *>(data + 1), uint32_t(size - 1)));
    if (!stream) return 0;
    CXVarCell cell(CXTextSpan("set"), false);
    cell.loadArray(stream);
    osStreamClose(stream);

    // The table describes its elements, and nothing claimed beyond the data
    // was allocated.
    uint32_t elements = 0, keyBytes = 0;
    cell.forEachElement([&](const CXArrayEntry &e) {
        ++elements;
        keyBytes += e.keyLength + 1;
        if (e.keyLength > 254 || e.value.text.length > size) __builtin_trap();
    });
    if (elements != cell.getElementCount() || keyBytes != cell.getKeyBytes()) __builtin_trap();
    if (cell.getBucketCount() > 8 && cell.getBucketCount() / 2 > size) __builtin_trap();

    CXEvalContext keys;
    cell.getKeys(keys);
    if (keys.text.length != keyBytes) __builtin_trap();

    cell.splitBracketKeys();
    while (CXVarCell *set = cell.next) {
        cell.next = set->next;
        delete set;
    }
    stringScrambleKey = nullptr;
    return 0;
}
