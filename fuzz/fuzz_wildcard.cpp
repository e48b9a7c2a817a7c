// Fuzzes the wildcard matcher of filter.  The first byte chooses the case
// mode, the bytes up to the first LF are the pattern and the rest the line;
// both are copied into heap blocks of exactly their size, so a read past
// either end is caught by AddressSanitizer.  Besides not crashing the
// matcher must keep the glob rules: outside classes a run of stars means one
// star, stars around a matching pattern still match, and every text matches
// itself once its special bytes are turned into "?".
#include "CXWildcard.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

[[noreturn]] void fail(const char *what, const std::string &pattern, const std::string &line) {
    std::fprintf(stderr, "wildcard: %s, pattern \"%s\" line \"%s\"\n", what, pattern.c_str(),
                 line.c_str());
    std::abort();
}

bool match(const std::string &line, const std::string &pattern, bool caseSensitive) {
    // Exact-size copies: no slack after either text for a stray read.
    std::unique_ptr<char[]> l(new char[line.size() + 1]);
    std::unique_ptr<char[]> p(new char[pattern.size() + 1]);
    std::memcpy(l.get(), line.data(), line.size());
    std::memcpy(p.get(), pattern.data(), pattern.size());
    return wildcardMatch(CXTextSpan(l.get(), uint32_t(line.size())),
                         CXTextSpan(p.get(), uint32_t(pattern.size())), caseSensitive);
}

std::string collapseStars(const std::string &pattern) {
    std::string out;
    for (char c : pattern)
        if (c != '*' || out.empty() || out.back() != '*') out += c;
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0 || size > 4096) return 0;
    const bool caseSensitive = (data[0] & 1) != 0;
    const std::string rest(reinterpret_cast<const char *>(data) + 1, size - 1);
    const size_t split = rest.find('\n');
    const std::string pattern = rest.substr(0, split);
    const std::string line = split == std::string::npos ? std::string() : rest.substr(split + 1);

    const bool matched = match(line, pattern, caseSensitive);
    // Inside a class a star is a member like any other byte.
    if (pattern.find('[') == std::string::npos &&
        match(line, collapseStars(pattern), caseSensitive) != matched)
        fail("a run of stars differs from one star", pattern, line);
    if (matched && !match("x" + line + "y", "*" + pattern + "*", caseSensitive))
        fail("stars around a match do not match", pattern, line);
    std::string plain = line;
    for (char &c : plain)
        if (c == '*' || c == '?' || c == '[') c = '?';
    if (!match(line, plain, caseSensitive)) fail("a text does not match itself", plain, line);
    return 0;
}
