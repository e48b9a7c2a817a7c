// The engine's own regular expressions: a compiler that turns a pattern into a
// compact byte program, and a backtracking matcher that runs it over texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Entry 0 is the whole match, 1 to 49 the parenthesised groups.
constexpr int REGEX_GROUPS = 50;

// How much work one call of regexMatch may do before it gives up with "too
// much backtracking": baseSteps plus stepsPerByte for every byte of the
// subject the match has reached, so linear matches over long texts always
// finish while nested repetitions on short ones stop early.  The backtrack
// stack holds at most maxBacktrack entries.
struct CXRegexLimits {
    uint64_t baseSteps = 4000000;
    uint32_t stepsPerByte = 64;
    size_t maxBacktrack = size_t(1) << 22;
};

enum RegexResult : int {
    RX_FAILED = -1,  // the match could not be decided; regexErrorText says why
    RX_NOMATCH = 0,
    RX_MATCH = 1,
};

// A compiled pattern.  The program is read-only after compiling; every match
// overwrites the group positions.
class CXRegex {
public:
    CXRegex() = default;
    CXRegex(const CXRegex &) = delete;
    CXRegex &operator=(const CXRegex &) = delete;

    // Group n's byte range in the subject of the last successful match, end
    // exclusive; false when the group took no part in it.
    bool group(int n, size_t &start, size_t &end) const {
        if (n < 0 || n >= REGEX_GROUPS || !startp[n] || !endp[n]) return false;
        start = size_t(startp[n] - subject);
        end = size_t(endp[n] - subject);
        return true;
    }

    // Filled by the matcher: where each group began and ended, null when it
    // took no part; subject is the text they point into.
    const char *startp[REGEX_GROUPS] = {};
    const char *endp[REGEX_GROUPS] = {};
    const char *subject = nullptr;

    // Filled by the compiler, to skip hopeless starting positions.
    uint8_t startChar = 0;           // every match begins with it; 0: none
    bool anchored = false;           // every match begins at the subject's start
    const char *mustText = nullptr;  // a literal every match contains (in program)
    size_t mustLength = 0;

    // The magic byte 0234 followed by the nodes.
    std::unique_ptr<uint8_t[]> program;
    size_t programSize = 0;
};

// Compiles a NUL-terminated pattern; null after setting the error text.
std::unique_ptr<CXRegex> regexCompile(const char *pattern);

// Searches the NUL-terminated subject for the leftmost match and fills the
// group positions.  RX_FAILED when the limits cut the search off ("too much
// backtracking") or memory runs out; a missing regex or subject sets "NULL
// parameter" and is no match.
RegexResult regexMatch(CXRegex *regex, const char *subject,
                       const CXRegexLimits &limits = CXRegexLimits());

// The message of the last compile or match failure ("" before any).
const char *regexErrorText();
