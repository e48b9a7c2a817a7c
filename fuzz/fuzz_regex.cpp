// Fuzzes the regular-expression compiler and matcher.  The input is a
// pattern, a zero byte and a subject; each is copied into a heap block of
// exactly its size plus the terminating NUL, so AddressSanitizer catches any
// read past either end.  A match must lie inside the subject with every group
// inside it, and the work limits must stop every match.
#include "CXRegex.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

[[noreturn]] void fail(const char *what) {
    std::fprintf(stderr, "regex: %s\n", what);
    std::abort();
}

std::unique_ptr<char[]> terminatedCopy(const uint8_t *bytes, size_t size) {
    std::unique_ptr<char[]> copy(new char[size + 1]);
    std::memcpy(copy.get(), bytes, size);
    copy[size] = '\0';
    return copy;
}

void checkGroups(const CXRegex &regex, size_t subjectLength) {
    size_t start, end;
    if (!regex.group(0, start, end)) fail("a match without its range");
    if (start > end || end > subjectLength) fail("the match lies outside the subject");
    for (int n = 1; n < REGEX_GROUPS; ++n) {
        if (!regex.group(n, start, end)) continue;
        if (start > end || end > subjectLength) fail("a group lies outside the subject");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 8192) return 0;
    const uint8_t *split = static_cast<const uint8_t *>(std::memchr(data, 0, size));
    const size_t patternSize = split ? size_t(split - data) : size;
    const size_t subjectStart = split ? patternSize + 1 : size;
    std::unique_ptr<char[]> pattern = terminatedCopy(data, patternSize);
    std::unique_ptr<char[]> subject = terminatedCopy(data + subjectStart, size - subjectStart);

    std::unique_ptr<CXRegex> regex = regexCompile(pattern.get());
    if (!regex) {
        if (!*regexErrorText()) fail("a compile failure without a message");
        return 0;
    }
    // Small limits keep each run short; what they cut off must be reported.
    CXRegexLimits limits;
    limits.baseSteps = 20000;
    limits.stepsPerByte = 16;
    limits.maxBacktrack = 4096;
    const size_t length = std::strlen(subject.get());
    const RegexResult result = regexMatch(regex.get(), subject.get(), limits);
    if (result == RX_MATCH) checkGroups(*regex, length);
    if (result == RX_FAILED && !*regexErrorText()) fail("a match failure without a message");
    // Each search of a replace starts a new subject further on.
    if (length > 1 && regexMatch(regex.get(), subject.get() + length / 2, limits) == RX_MATCH)
        checkGroups(*regex, length - length / 2);
    return 0;
}
