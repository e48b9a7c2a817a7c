// Fuzzes the readers of typed dates and times over arbitrary bytes: the
// whole conversion a script's convert command makes, and each part reader on
// its own.  The input is copied into a heap block of exactly its size, so any
// read past a span's end is caught by AddressSanitizer.  In UTC a date read
// back from its own dateItems must give the same seconds.
#include "CXDateTime.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

namespace {

[[noreturn]] void fail(const char *what, const char *text, size_t size) {
    std::fprintf(stderr, "date parse: %s on \"%.*s\"\n", what, int(size), text);
    std::abort();
}

void checkConversions(const char *text, size_t size) {
    CXTextSpan span(text, uint32_t(size));
    int64_t seconds = 0;
    if (!dateTextToSeconds(span, DATE_DEFAULT_CENTURY_CUTOFF, seconds)) return;

    std::string items;
    if (!dateSecondsToForm(seconds, DF_DATE_ITEMS, DF_NONE, items)) return;
    int64_t again = 0;
    if (!dateTextToSeconds(CXTextSpan(items.data(), uint32_t(items.size())), 0, again) ||
        again != seconds)
        fail("dateItems do not read back", text, size);

    std::string out;
    const int forms[] = {DF_SECONDS, DF_TIME + DF_LONG, DF_DATE + DF_SHORT, DF_DATE + DF_ABBREVIATED};
    for (int form : forms) dateSecondsToForm(seconds, form, DF_TIME + DF_SHORT, out);
}

// Each reader must leave the cursor inside the text, where it started when
// it fails.
void checkReaders(const char *text, size_t size) {
    const char *const end = text + size;
    for (int reader = 0; reader < 5; ++reader) {
        const char *p = text;
        uint32_t n = uint32_t(size);
        struct tm fields {};
        fields.tm_year = 99;
        int index = 0;
        bool ok = false;
        switch (reader) {
        case 0: ok = dateParseLong(p, n, fields, DATE_DEFAULT_CENTURY_CUTOFF); break;
        case 1: ok = dateParseShort(p, n, fields, DATE_DEFAULT_CENTURY_CUTOFF); break;
        case 2: ok = timeParse(p, n, fields); break;
        case 3: ok = dateParseItems(p, n, fields); break;
        case 4: ok = dateMatchName(p, n, dateMonthAbbrevs, 12, index); break;
        }
        if (p < text || p + n != end) fail("cursor out of step", text, size);
        if (!ok && p != text) fail("failed read moved the cursor", text, size);
        if (ok && reader == 4 && (index < 0 || index > 11)) fail("name index out of range", text, size);
        int64_t seconds = 0;
        if (ok) dateLocalFieldsToSeconds(fields, seconds);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    setenv("TZ", "UTC0", 1);
    tzset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 4096) return 0;
    std::unique_ptr<char[]> exact(new char[size ? size : 1]);
    std::memcpy(exact.get(), data, size);
    checkConversions(exact.get(), size);
    checkReaders(exact.get(), size);
    return 0;
}
