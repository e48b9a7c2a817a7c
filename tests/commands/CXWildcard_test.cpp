// The wildcard matcher of filter: its answers against python3's fnmatchcase
// (the same glob language where both define it), against a direct
// transcription of the star-by-star search it replaces, in both case modes,
// and its cost on patterns with many stars.
#include "CXWildcard.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The matcher's yes or no answers are compared with three sources: python's answers for a fixed
// table, expectations written by hand, and a slow recursive search over random texts. A last test
// uses lines on which that slow search would explode. All of them reach wildcardMatch through
// matches, which passes each text as pointer and length.
bool matches(const std::string &line, const std::string &pattern, bool caseSensitive = true) {
    return wildcardMatch(CXTextSpan(line.data(), uint32_t(line.size())),
                         CXTextSpan(pattern.data(), uint32_t(pattern.size())), caseSensitive);
}

// The pattern comes first here, while matches takes the line first.
struct Pair {
    const char *pattern;
    const char *line;
};

// Closed classes only: python reads an unclosed "[" as a literal.
const Pair fnmatchTable[] = {
    {"*.txt", "notes.txt"},   {"*.txt", "notes.txt.bak"}, {"*.txt", ".txt"},
    {"*.txt", "txt"},         {"a*", "a"},                {"a*", "ba"},
    {"*", ""},                {"", ""},                   {"", "x"},
    {"?", ""},                {"?", "x"},                 {"??", "x"},
    {"a?c", "abc"},           {"a?c", "ac"},              {"**a**", "bab"},
    {"*a*a*b", "aaab"},       {"*a*a*b", "abab"},         {"*a*a*b", "aab"},
    {"*a*a*b", "ab"},         {"a*b*c", "abxbc"},         {"a*b*c", "acb"},
    {"*ab", "aab"},           {"*ab*", "xaxabx"},         {"[abc]", "b"},
    {"[abc]", "d"},           {"[a-c]x", "bx"},           {"[a-c]x", "dx"},
    {"[!a-c]", "d"},          {"[!a-c]", "a"},            {"[]a]", "]"},
    {"[]a]", "a"},            {"[!]a]", "]"},             {"[!]a]", "b"},
    {"[-a]", "-"},            {"[a-]", "-"},              {"[a-]", "b"},
    {"[[]", "["},             {"[^a]", "^"},              {"[^a]", "b"},
    {"[z-a]", "m"},           {"[!z-a]", "m"},            {"[]-a]", "_"},
    {"*[0-9]", "abc7"},       {"*[0-9]", "abc"},          {"[a-z]*[0-9]", "x1"},
    {"#*", "#comment"},       {"[!#]*", "#comment"},      {"[!#]*", "code"},
    {"A*", "apple"},          {"a*e", "apple"},           {"*?*?*", "ab"},
    {"*?*?*", "a"},           {"\\*", "\\x"},             {"*\\", "a\\"},
    {"[\\]", "\\"},           {"x[*]y", "x*y"},           {"x[?]y", "xay"},
};

// python3's fnmatchcase for each pair: "1" or "0" per line, or empty when
// python3 cannot be run.
std::string fnmatchAnswers(const Pair *pairs, size_t count) {
    // mkstemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char path[] = "/tmp/cxwildcardXXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return "";
    std::string input;
    // The byte 0x1f occurs in no table entry, so one split recovers both texts even when one is
    // empty: {"*", ""} becomes "*", 0x1f, newline.
    for (size_t i = 0; i < count; ++i)
        input += std::string(pairs[i].pattern) + '\x1f' + pairs[i].line + '\n';
    // A short write counts as a failure: python is then not started and the answers stay empty.
    const bool written = write(fd, input.data(), input.size()) == ssize_t(input.size());
    close(fd);
    std::string answers;
    // The script sits in the shell's single quotes, so its own strings use double quotes. With the
    // error stream dropped, a missing python3 just yields no output.
    const std::string command =
        std::string("python3 -c 'import sys, fnmatch\n"
                    "for l in open(sys.argv[1], encoding=\"latin-1\"):\n"
                    "  p, s = l.rstrip(\"\\n\").split(\"\\x1f\")\n"
                    "  print(int(fnmatch.fnmatchcase(s, p)))' ") +
        path + " 2>/dev/null";
    if (FILE *pipe = written ? popen(command.c_str(), "r") : nullptr) {
        // Each answer is one digit and a newline, so a single fgets takes the whole line and its
        // first byte is the answer.
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) answers += buffer[0];
        pclose(pipe);
    }
    // python opens the file by name, so it may go only after pclose has waited for the process to
    // end.
    unlink(path);
    return answers;
}

TEST(Wildcard, AgreesWithPythonFnmatch) {
    const size_t count = sizeof fnmatchTable / sizeof fnmatchTable[0];
    const std::string answers = fnmatchAnswers(fnmatchTable, count);
    // A script that stopped halfway also gives too few answers and skips the test, so the index
    // below stays in range.
    if (answers.size() != count) GTEST_SKIP() << "python3 is not available";
    for (size_t i = 0; i < count; ++i) {
        const Pair &c = fnmatchTable[i];
        EXPECT_EQ(matches(c.line, c.pattern), answers[i] == '1')
            << "pattern \"" << c.pattern << "\" line \"" << c.line << "\"";
    }
}

TEST(Wildcard, UnclosedClassesNeverMatch) {
    // In "[]" and "[!]" the bracket right after the opening is a member, so those classes are
    // still open. A leading star does not help: "*[a" fails at every position of "xa".
    for (const Pair &c : {Pair{"[", "["}, Pair{"[abc", "a"}, Pair{"*[a", "xa"}, Pair{"[!", "x"},
                          Pair{"[]", "]"}, Pair{"[!]", "x"}, Pair{"a*[b", "ab"}})
        EXPECT_FALSE(matches(c.line, c.pattern)) << c.pattern << " " << c.line;
}

TEST(Wildcard, CaseIsIgnoredOutsideClassesUnlessCaseSensitive) {
    const struct Case {
        const char *pattern;
        const char *line;
        bool ignoringCase;
        bool withCase;
    } cases[] = {
        {"A*", "apple", true, false},   {"a*", "Apple", true, false},
        {"*.TXT", "x.txt", true, false}, {"*A", "xa", true, false},
        {"[A-Z]*", "apple", false, false}, {"[A-Z]*", "Apple", true, true},
        {"[!a]x", "AX", true, false},   {"?B", "ab", true, false},
    };
    // Each pair runs in both modes. For "[!a]x" on "AX" the class accepts 'A' either way, as it
    // compares exact bytes, and the 'x' against 'X' alone decides.
    for (const Case &c : cases) {
        EXPECT_EQ(matches(c.line, c.pattern, false), c.ignoringCase) << c.pattern << " " << c.line;
        EXPECT_EQ(matches(c.line, c.pattern, true), c.withCase) << c.pattern << " " << c.line;
    }
}

// --- The search as first described: every star tries each later position
// whose byte could start the rest of the pattern, recursively.  Exponential,
// so only for short texts.

bool sameByte(char a, char b, bool caseSensitive) {
    // The folding below casts to unsigned char because tolower is undefined for negative values
    // other than EOF, which a plain char above 127 could become.
    if (caseSensitive) return a == b;
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// The class at pattern[p] == '[': 1 matches, 0 does not, -1 unclosed.
int referenceClass(const std::string &pattern, size_t &p, char c) {
    size_t i = p + 1;
    bool negate = false;
    if (i < pattern.size() && pattern[i] == '!') {
        negate = true;
        ++i;
    }
    std::vector<std::pair<unsigned char, unsigned char>> members;
    // first lets a ']' directly after "[" or "[!" be a member instead of the end: "[]a]" holds ']'
    // and 'a'.
    for (bool first = true; i < pattern.size() && (first || pattern[i] != ']'); first = false) {
        // A '-' makes a range only with a member after it: "[a-c]" is one range, "[a-]" holds 'a'
        // and '-'. The size test comes first and keeps both lookaheads inside the pattern.
        const bool range = i + 2 < pattern.size() && pattern[i + 1] == '-' && pattern[i + 2] != ']';
        members.push_back({static_cast<unsigned char>(pattern[i]),
                           static_cast<unsigned char>(pattern[range ? i + 2 : i])});
        i += range ? 3 : 1;
    }
    // Running off the end means no closing bracket was seen; p is left where it was.
    if (i >= pattern.size()) return -1;
    p = i + 1;
    bool in = false;
    // A single member is stored as a range of one byte. A reversed range such as z-a contains no
    // byte, so "[z-a]" matches nothing and "[!z-a]" matches any byte.
    for (const auto &m : members)
        in = in || (static_cast<unsigned char>(c) >= m.first && static_cast<unsigned char>(c) <= m.second);
    return in != negate ? 1 : 0;
}

// Matches the line from s against the pattern from p; each round uses up one byte and one element,
// and only a star recurses. For "*ab" on "aab" the star tries t = 0, where 'b' meets the second
// 'a' and fails, then t = 1, which matches.
bool reference(const std::string &line, size_t s, const std::string &pattern, size_t p, bool cs) {
    for (;;) {
        if (p == pattern.size()) return s == line.size();
        // With the line used up, only stars can still match, since every other element needs a
        // byte.
        if (s == line.size()) {
            while (p < pattern.size() && pattern[p] == '*') ++p;
            return p == pattern.size();
        }
        const char element = pattern[p];
        if (element == '*') {
            while (p < pattern.size() && pattern[p] == '*') ++p;
            if (p == pattern.size()) return true;
            // Starting at s lets the star take nothing. The end of the line need not be tried,
            // because the element after the stars needs a byte.
            for (size_t t = s; t < line.size(); ++t) {
                const char next = pattern[p];
                if ((next == '?' || next == '[' || sameByte(line[t], next, cs)) &&
                    reference(line, t, pattern, p, cs))
                    return true;
            }
            return false;
        }
        if (element == '[') {
            // A closed class has already moved p past its ']', so p is not advanced here as it is
            // for a single byte. The -1 of an unclosed class counts as no match.
            if (referenceClass(pattern, p, line[s]) != 1) return false;
        } else if (element == '?' || sameByte(element, line[s], cs)) {
            ++p;
        } else {
            return false;
        }
        ++s;
    }
}

TEST(Wildcard, AgreesWithTheStarByStarSearch) {
    const char alphabet[] = "aAb*?[]!-";
    // The fixed seed repeats the same texts in every run, so a failure can be reproduced and the
    // counts checked at the end do not vary.
    std::mt19937 random(12345);
    auto text = [&](size_t most) {
        // Lengths run from 0 to most inclusive, so empty patterns and empty lines occur too.
        std::string t(random() % (most + 1), ' ');
        // The - 1 leaves out the terminating zero of the alphabet.
        for (char &c : t) c = alphabet[random() % (sizeof alphabet - 1)];
        return t;
    };
    int matched = 0;
    for (int round = 0; round < 30000; ++round) {
        const std::string pattern = text(8);
        std::string line = text(9);
        for (char &c : line)
            if (c == '*' || c == '[') c = 'b';  // lines of letters and a few marks
        const bool cs = round % 2 == 0;
        const bool expected = reference(line, 0, pattern, 0, cs);
        // ASSERT ends the test at the first disagreement instead of reporting thousands.
        ASSERT_EQ(matches(line, pattern, cs), expected)
            << "pattern \"" << pattern << "\" line \"" << line << "\" caseSensitive " << cs;
        matched += expected;
    }
    // Enough of both answers for the comparison to mean something.
    EXPECT_GT(matched, 1000);
    // At most 28499 matches leaves at least 1501 of the 30000 rounds without one.
    EXPECT_LT(matched, 28500);
}

// Exponential search would not finish these in the life of the test.
TEST(Wildcard, ManyStarsOnLongLinesStayLinear) {
    const std::string line160(160, 'a');
    // There is no 'b' to find, so trying every placement of the four a's among 160 would take
    // about 26 million attempts before failing.
    EXPECT_FALSE(matches(line160, "*a*a*a*a*b"));
    EXPECT_TRUE(matches(line160 + "b", "*a*a*a*a*b"));
    const std::string longLine(20000, 'a');
    std::string stars;
    for (int i = 0; i < 40; ++i) stars += "*a";
    EXPECT_FALSE(matches(longLine, stars + "*b"));
    EXPECT_TRUE(matches(longLine, stars + "*"));
    // No byte of the line satisfies the class, so the first star has to be carried over all 20000
    // positions before the answer is no.
    EXPECT_FALSE(matches(longLine, "*[!a]*?"));
}

}  // namespace
