// The wildcard matcher: one pass over the line that, on a mismatch, goes back
// to the last star and lets it take one byte more.  Going back to the last
// star only is enough, since an earlier star could take nothing the last one
// cannot; so no position pair is tried twice and the cost never grows with
// the number of stars.
#include "CXWildcard.h"

#include "CXEvalContext.h"

#include <cstdint>

namespace {

// The class that opens at pattern[start] ("["): whether the byte is in it,
// and where the pattern goes on after its "]".  False with end 0 when the
// class has no closing "]".
bool classMatch(CXTextSpan pattern, uint32_t start, uint8_t byte, bool &inClass, uint32_t &end) {
    uint32_t p = start + 1;
    const bool negated = p < pattern.length && pattern.text[p] == '!';
    if (negated) ++p;
    bool found = false;
    bool first = true;
    while (p < pattern.length && (first || pattern.text[p] != ']')) {
        first = false;
        const uint8_t low = uint8_t(pattern.text[p]);
        uint8_t high = low;
        if (p + 2 < pattern.length && pattern.text[p + 1] == '-' && pattern.text[p + 2] != ']') {
            high = uint8_t(pattern.text[p + 2]);
            p += 3;
        } else {
            ++p;
        }
        if (byte >= low && byte <= high) found = true;
    }
    if (p >= pattern.length) {
        end = 0;
        return false;
    }
    inClass = found != negated;
    end = p + 1;
    return true;
}

// Whether the element at pattern[p] (not a star) takes the byte; next is
// where the pattern goes on.
bool elementMatch(CXTextSpan pattern, uint32_t p, uint8_t byte, bool caseSensitive,
                  uint32_t &next) {
    const uint8_t element = uint8_t(pattern.text[p]);
    if (element == '[') {
        bool inClass = false;
        return classMatch(pattern, p, byte, inClass, next) && inClass;
    }
    next = p + 1;
    if (element == '?' || element == byte) return true;
    return !caseSensitive && scriptLower(element) == scriptLower(byte);
}

}  // namespace

bool wildcardMatch(CXTextSpan line, CXTextSpan pattern, bool caseSensitive) {
    uint32_t s = 0;
    uint32_t p = 0;
    // After the last star seen: where its pattern goes on, and the line
    // position it will take up to on the next mismatch.
    bool haveStar = false;
    uint32_t afterStar = 0;
    uint32_t starLine = 0;
    while (s < line.length) {
        if (p < pattern.length && pattern.text[p] == '*') {
            while (p < pattern.length && pattern.text[p] == '*') ++p;
            if (p == pattern.length) return true;  // a final star takes the rest
            haveStar = true;
            afterStar = p;
            starLine = s;
            continue;
        }
        uint32_t next = 0;
        if (p < pattern.length && elementMatch(pattern, p, uint8_t(line.text[s]), caseSensitive, next)) {
            p = next;
            ++s;
            continue;
        }
        if (!haveStar) return false;
        p = afterStar;
        s = ++starLine;
    }
    while (p < pattern.length && pattern.text[p] == '*') ++p;
    return p == pattern.length;
}
