// The regular-expression engine: match positions and groups checked against
// Python's re module over a table and over generated patterns, the compile
// errors, the group limit, long subjects, the work limits and bytes above 127.
#include "CXRegex.h"

#include "CXTestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Both strings are handed to the engine through c_str(), so a zero byte in either would end it
// there.
struct Case {
    std::string pattern;
    std::string subject;
};

// Two hex digits per byte keep spaces, newlines and bytes above 127 out of the case file. An empty
// string becomes "-", so that a line still has two fields.
std::string hex(const std::string &bytes) {
    if (bytes.empty()) return "-";
    std::string out;
    char two[3];
    // Read as unsigned char, the byte e9 prints as "e9"; a negative char would be widened to an
    // int with its sign and print wrongly.
    for (unsigned char c : bytes) {
        std::snprintf(two, sizeof two, "%02x", c);
        out += two;
    }
    return out;
}

// The engine's answer in the reference's form for groups 0 to lastGroup.
std::string answer(const Case &c, int lastGroup) {
    std::unique_ptr<CXRegex> regex = regexCompile(c.pattern.c_str());
    // Errors come back as words that equal no reference line, so a pattern refused or given up by
    // the engine shows as a mismatch together with its message.
    if (!regex) return std::string("compile: ") + regexErrorText();
    const RegexResult result = regexMatch(regex.get(), c.subject.c_str());
    if (result == RX_FAILED) return std::string("failed: ") + regexErrorText();
    if (result == RX_NOMATCH) return "N";
    std::string out = "M";
    // A group that took no part in the match is written as -1 -1. "(a)|(b)|(c)" on "c" gives "M 0
    // 1 -1 -1 -1 -1 0 1".
    for (int g = 0; g <= lastGroup; ++g) {
        size_t start, end;
        if (regex->group(g, start, end))
            out += " " + std::to_string(start) + " " + std::to_string(end);
        else
            out += " -1 -1";
    }
    // Groups beyond the reference's last must be unset. One that is set adds words to the answer
    // and so makes the comparison fail.
    for (int g = lastGroup + 1; g < REGEX_GROUPS; ++g) {
        size_t start, end;
        if (regex->group(g, start, end)) out += " extra group " + std::to_string(g);
    }
    return out;
}

// Python's answers, one line per case; empty when Python cannot be run.
std::vector<std::string> referenceAnswers(const std::vector<Case> &cases) {
    // mkdtemp writes the final name over the X's, so this must be an array that can be changed,
    // not a pointer to a literal.
    char dirTemplate[] = "/tmp/cxregexXXXXXX";
    const char *dir = mkdtemp(dirTemplate);
    if (!dir) return {};
    {
        // The inner block ends the stream's life, which writes out and closes the file before the
        // script reads it.
        std::ofstream out(std::string(dir) + "/cases");
        for (const Case &c : cases) out << hex(c.pattern) << ' ' << hex(c.subject) << '\n';
    }
    const std::string script = std::string(CX_SOURCE_DIR) + "/tests/functions/regex_reference.py";
    const int status = runCommandIn(dir, "python3 '" + script + "' cases answers");
    std::vector<std::string> lines;
    // A script that fails is reported with its error output, and the empty list returned then
    // fails the size check in compareWithReference as well.
    if (status == 0) {
        std::istringstream in(readFile(std::string(dir) + "/answers"));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    } else {
        ADD_FAILURE() << "the reference failed: " << readFile(std::string(dir) + "/err");
    }
    // The directory goes only after the answers or the error output have been read from it.
    std::system(("rm -rf '" + std::string(dir) + "'").c_str());
    return lines;
}

void compareWithReference(const std::vector<Case> &cases) {
    // A machine without Python skips, while a script that fails counts as a failure. The skip
    // returns from this helper only; the caller goes on with whatever follows its call.
    if (std::system("python3 -c '' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
    const std::vector<std::string> expected = referenceAnswers(cases);
    // One answer per case is needed before the two lists can be walked by the same index.
    ASSERT_EQ(expected.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        // "M" and two numbers per group from 0.
        const int fields = int(std::count(expected[i].begin(), expected[i].end(), ' '));
        // The reference line tells how many groups to print: "M 0 2 0 1 1 2" has six spaces, hence
        // three pairs and last group 2. "N" has none and gives -1; if the engine matches all the
        // same, its group 0 is then reported as extra.
        EXPECT_EQ(answer(cases[i], fields / 2 - 1), expected[i])
            << "pattern \"" << cases[i].pattern << "\" subject \"" << cases[i].subject << "\"";
    }
}

// The rows pick out choices where engines may differ. "(a|ab)(c|bcd)(d*)" on "abcd" must take the
// first alternative that leads to a match: a, then bcd, then nothing. In sets, a bracket placed
// first and a hyphen placed last are plain members.
TEST(Regex, AgreesWithPythonOnTheTable) {
    // One subject is written as two adjacent literals because a hex escape takes in every hex
    // digit after it: the letters a and b would otherwise become part of the byte before them.
    const std::vector<Case> cases = {
        {"a|b", "b"},          {"(a)(b)", "ab"},        {"(a)*", "aaa"},
        {"^a", "ba"},          {"^a", "ab"},            {"x$", "xx"},
        {"a$b", "a$b"},        {"[]a]+", "x]a]"},       {"[a-]+", "x-a-"},
        {"[^a-c]+", "abcdef"}, {"[a-c-e]+", "xbde"},    {"", "abc"},
        {"", ""},              {"ab*", "abbbc"},        {"ab+c", "ac abbc"},
        {"ab?c", "ac"},        {"(ab)*c", "ababc"},     {"(ab)+", "xabab"},
        {"(a|ab)(c|bcd)(d*)", "abcd"},                  {"(a*)b", "aaab"},
        {"(a*)?b", "b"},       {"((a)|b)+", "ab"},      {"(a|(b))+", "ba"},
        {"(a|b)*abb", "babaabb"},                       {".*x", "axbxc"},
        {"a.c", "a\nc"},       {"\\.\\*\\[", "a.*["},   {"\\^\\$", "^$"},
        {"a\\\\", "a\\"},      {"[\\]+", "a\\\\b"},     {"a{2}", "aa{2}"},
        {"(((a)))", "a"},      {"(a)|(b)|(c)", "c"},    {"(^a|b)", "ab"},
        {"([ab]*)(b+)", "aabbb"},                       {"x*", "abc"},
        {"(x*)(y)?", "z"},     {"(a+)+b", "aab"},       {"[.]", "a.b"},
        {"\xe9t\xe9", "caf\xe9t\xe9"},                  {"[\x80-\xff]+", "ab\xe9\xff\x80 c"},
        {"[^\x80-\xff]+", "\xe9\xe9" "ab\xff"},            {"[a-\xe9]+", "A\xe8z\xea"},
        {"[\xc0-\xcf\xe0]+", "x\xc5\xe0\xd0"},          {"\xff*", "\xff\xff"},
    };
    compareWithReference(cases);
}

// Random patterns of a small dialect (most of them legal) and short subjects.
class PatternMaker {
public:
    // The seed fixes the whole sequence, so a failing pattern comes up again in the next run.
    explicit PatternMaker(uint32_t seed) : state(seed) {}

    // expression, branch and piece call one another as the grammar nests: alternatives hold
    // pieces, and a piece may hold an expression one level deeper. After the first branch, each
    // further one has a chance of 1 in 5.
    std::string expression(int depth) {
        std::string out = branch(depth);
        while (roll(5) == 0) out += "|" + branch(depth);
        return out;
    }
    // Gives 0 to 8 letters from a, b and c, the same letters the patterns use, so that matches are
    // frequent.
    std::string subject() {
        std::string out;
        for (uint32_t n = roll(9); n; --n) out += "abc"[roll(3)];
        return out;
    }

private:
    // Joins 0 to 3 pieces. With none the branch is empty, which produces alternatives such as
    // "(a|)".
    std::string branch(int depth) {
        std::string out;
        for (uint32_t n = roll(4); n; --n) out += piece(depth);
        return out;
    }
    // Out of 16 rolls, one each gives ^ and $, six a letter, two a dot, two a set and four a
    // group. The anchors return at once and so get no repetition sign. From depth 3 on an escaped
    // b replaces the group, which ends the recursion: groups nest at most three deep.
    std::string piece(int depth) {
        const uint32_t kind = roll(16);
        if (kind == 0) return "^";
        if (kind == 1) return "$";
        std::string out;
        if (kind < 8)
            out = std::string(1, "abc"[roll(3)]);
        else if (kind < 10)
            out = ".";
        else if (kind < 12)
            out = sets[roll(sizeof sets / sizeof sets[0])];
        else if (depth < 3)
            out = "(" + expression(depth + 1) + ")";
        else
            out = "\\b";
        // Half of the rolls add a repetition sign. On a group that can be empty, * or + makes a
        // pattern the compiler refuses, and the test that uses this class leaves such patterns
        // out.
        const uint32_t repeat = roll(6);
        if (repeat < 3) out += "*+?"[repeat];
        return out;
    }
    // A linear congruential generator in unsigned arithmetic, which wraps in a defined way and so
    // gives the same numbers on every platform. The upper 16 bits are used because the low bits of
    // such a generator repeat after short periods. n must not be zero.
    uint32_t roll(uint32_t n) {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % n;
    }

    uint32_t state;
    static constexpr const char *sets[] = {"[ab]", "[^a]", "[a-c]", "[]a]", "[b-]", "[^bc]"};
};

TEST(Regex, AgreesWithPythonOnGeneratedPatterns) {
    PatternMaker maker(20240611);
    std::vector<Case> cases;
    int rejected = 0;
    // Each accepted pattern adds six subjects, so 500 accepted patterns fill the list. With fewer
    // than 500 refused, more than half of those generated were legal.
    while (cases.size() < 3000) {
        const std::string pattern = maker.expression(0);
        // Compiled here only to see whether it is legal; the comparison compiles it anew for each
        // subject.
        if (!regexCompile(pattern.c_str())) {
            ++rejected;
            continue;
        }
        for (int s = 0; s < 6; ++s) cases.push_back({pattern, maker.subject()});
    }
    compareWithReference(cases);
    // The generator must mostly make legal patterns for the run to mean much.
    EXPECT_LT(rejected, 500);
}

// Some refusals follow from the dialect. "a*?" is a nested repetition because there are no lazy
// forms, and "[]" lacks its end because a bracket placed first is a member of the set. A group
// that can match nothing must not be repeated by * or +, since its passes could go on without
// moving ahead.
TEST(Regex, CompileErrors) {
    const struct {
        const char *pattern;
        const char *message;
    } cases[] = {
        {"a**", "nested *?+"},           {"a*?", "nested *?+"},
        {"*a", "?+* follows nothing"},   {"a|+", "?+* follows nothing"},
        {"(a", "unmatched ()"},          {"a)", "unmatched ()"},
        {"(a))", "unmatched ()"},        {"[b-a]", "invalid [] range"},
        {"[\xff-\x80]", "invalid [] range"},
        {"[ab", "unmatched []"},         {"[]", "unmatched []"},
        {"(a*)*", "*+ operand could be empty"},
        {"(a|)+", "*+ operand could be empty"},
        {"^*", "*+ operand could be empty"},
        {"a\\", "trailing \\"},
    };
    for (const auto &c : cases) {
        // Failure is a null pointer, with the reason left in regexErrorText(); it is read right
        // after the call it belongs to.
        EXPECT_EQ(regexCompile(c.pattern), nullptr) << c.pattern;
        EXPECT_STREQ(regexErrorText(), c.message) << c.pattern;
    }
    // A null pattern is an ordinary compile error with its own message.
    EXPECT_EQ(regexCompile(nullptr), nullptr);
    EXPECT_STREQ(regexErrorText(), "NULL argument");
    // Programs of 32767 bytes or more are refused; each byte range of a set
    // costs a byte per member.
    std::string big;
    while (big.size() < 700) big += "[\x01-\xff]";
    // Each set takes 5 bytes in the pattern, so 700 bytes hold 140 sets of 255 members: 35700
    // bytes of program, above the limit.
    EXPECT_EQ(regexCompile(big.c_str()), nullptr);
    EXPECT_STREQ(regexErrorText(), "regexp too big");
}

// Each group matches one digit, so group g must span g-1 to g: group 10 matches the 0 at 9 to 10.
// An index off by one or a slot shared by two groups would show at once.
TEST(Regex, FortyNineGroupsAndNoMore) {
    std::string pattern, subject;
    for (int g = 1; g <= 49; ++g) {
        pattern += "(" + std::string(1, char('0' + g % 10)) + ")";
        subject += char('0' + g % 10);
    }
    std::unique_ptr<CXRegex> regex = regexCompile(pattern.c_str());
    ASSERT_NE(regex, nullptr);
    ASSERT_EQ(regexMatch(regex.get(), subject.c_str()), RX_MATCH);
    for (int g = 1; g <= 49; ++g) {
        size_t start = 0, end = 0;
        ASSERT_TRUE(regex->group(g, start, end)) << g;
        EXPECT_EQ(start, size_t(g - 1));
        EXPECT_EQ(end, size_t(g));
    }
    // The same pattern with a fiftieth group is refused when compiled, not when matched.
    EXPECT_EQ(regexCompile((pattern + "(x)").c_str()), nullptr);
    EXPECT_STREQ(regexErrorText(), "too many ()");
    // Nesting counts the same way, and deep nesting stops there.
    EXPECT_EQ(regexCompile((std::string(5000, '(') + "a" + std::string(5000, ')')).c_str()),
              nullptr);
    EXPECT_STREQ(regexErrorText(), "too many ()");
}

TEST(Regex, NulEndsTheSubject) {
    std::unique_ptr<CXRegex> regex = regexCompile("b");
    // The b lies behind the zero byte, where a subject passed as a C string cannot reach it; the a
    // stands directly before that byte, so $ matches after it.
    const char subject[] = "a\0b";
    EXPECT_EQ(regexMatch(regex.get(), subject), RX_NOMATCH);
    regex = regexCompile("a$");
    EXPECT_EQ(regexMatch(regex.get(), subject), RX_MATCH);
}

// Repetition of a group over a long subject: every pass keeps choice points,
// none of them on the C stack.
TEST(Regex, LongSubjects) {
    // The subject grows to 89088 bytes, which makes 44544 passes of (ab).
    std::string subject;
    while (subject.size() < 87 * 1024) subject += "ab";
    // The third pattern first takes the whole subject with (a|b)*, finds no c, has to give back
    // every pass and only then matches by its second alternative.
    for (const char *pattern : {"(ab)*", "^(ab)*$", "(a|b)*c|(ab)+$", "(a(b))+"}) {
        std::unique_ptr<CXRegex> regex = regexCompile(pattern);
        ASSERT_EQ(regexMatch(regex.get(), subject.c_str()), RX_MATCH) << pattern << " "
                                                                      << regexErrorText();
        size_t start, end;
        ASSERT_TRUE(regex->group(0, start, end));
        EXPECT_EQ(start, 0u) << pattern;
        EXPECT_EQ(end, subject.size()) << pattern;
    }
    // The last pass of the group stands.
    std::unique_ptr<CXRegex> regex = regexCompile("(ab)*");
    ASSERT_EQ(regexMatch(regex.get(), subject.c_str()), RX_MATCH);
    size_t start, end;
    ASSERT_TRUE(regex->group(1, start, end));
    // Group 1 keeps the place of the final ab, 89086 to 89088, not that of the first pass or of
    // the whole run.
    EXPECT_EQ(start, subject.size() - 2);
    EXPECT_EQ(end, subject.size());
}

// A run of n letters can be divided among the passes of (a+)+ in 2 to the power n-1 ways, about
// 537 million for 30, and without a b each would have to be tried. The engine must give up and say
// so: RX_FAILED, not RX_NOMATCH, because the search was not finished.
TEST(Regex, NestedRepetitionStopsWithAnError) {
    for (size_t n : {30, 5000, 100000}) {
        const std::string subject(n, 'a');
        // One compiled regex serves both matches, so a match that was given up must leave it fit
        // for use.
        std::unique_ptr<CXRegex> regex = regexCompile("(a+)+b");
        ASSERT_NE(regex, nullptr);
        EXPECT_EQ(regexMatch(regex.get(), subject.c_str()), RX_FAILED) << n;
        EXPECT_STREQ(regexErrorText(), "too much backtracking");
        // With the b it is found at once.
        EXPECT_EQ(regexMatch(regex.get(), (subject + "b").c_str()), RX_MATCH) << n;
    }
}

// Limits are passed with each call and are not kept in the regex, so the one object here fails and
// matches by turns.
TEST(Regex, LimitsAreWhatTheCallerGives) {
    std::string subject;
    while (subject.size() < 10000) subject += "ab";
    std::unique_ptr<CXRegex> regex = regexCompile("(ab)*");
    CXRegexLimits shallow;
    // 10000 bytes make 5000 passes, each keeping a choice point, which is far more than 100. The
    // 60 bytes tried afterwards make 30 passes and stay below it.
    shallow.maxBacktrack = 100;
    EXPECT_EQ(regexMatch(regex.get(), subject.c_str(), shallow), RX_FAILED);
    EXPECT_STREQ(regexErrorText(), "too much backtracking");
    EXPECT_EQ(regexMatch(regex.get(), subject.substr(0, 60).c_str(), shallow), RX_MATCH);

    CXRegexLimits brief;
    // With nothing granted per byte the 1000 steps are all there is, too few for 5000 passes. At
    // 16 per byte the same subject is granted 160000 more.
    brief.baseSteps = 1000;
    brief.stepsPerByte = 0;
    EXPECT_EQ(regexMatch(regex.get(), subject.c_str(), brief), RX_FAILED);
    // Work in proportion to the subject is always allowed.
    brief.stepsPerByte = 16;
    EXPECT_EQ(regexMatch(regex.get(), subject.c_str(), brief), RX_MATCH);
}

// Where char is signed, the bytes 80 to ff are negative and would sort below the letters. Compared
// as unsigned, the match starts after 7f, at 4, and ends before the dot, at 7.
TEST(Regex, HighBytesCompareUnsigned) {
    std::unique_ptr<CXRegex> regex = regexCompile("[\x80-\xff]+");
    ASSERT_NE(regex, nullptr);
    ASSERT_EQ(regexMatch(regex.get(), "abc\x7f\x80\xe9\xff."), RX_MATCH);
    size_t start, end;
    ASSERT_TRUE(regex->group(0, start, end));
    EXPECT_EQ(start, 4u);
    EXPECT_EQ(end, 7u);
    // Every byte from 1 to 255 in a range that spans the sign boundary.
    regex = regexCompile("^[\x01-\xff]*$");
    // Starts at 1 because a zero byte would end the subject. With signed comparison the range
    // would run from 1 down to -1 and be refused as invalid.
    std::string all;
    for (int b = 1; b < 256; ++b) all += char(b);
    EXPECT_EQ(regexMatch(regex.get(), all.c_str()), RX_MATCH);
}

}  // namespace
