// matchText, matchChunk and replaceText over the regular-expression engine,
// and the cache of compiled patterns they share.  Every argument is
// evaluated before the compiled pattern is looked up: an argument can run a
// handler that fills the cache with other patterns and frees this one.
#include "CXMatchFunctions.h"

#include "CXArgNode.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXRegex.h"
#include "CXScriptPoint.h"
#include "CXVarCell.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint16_t MATCH_PARSE_ERROR = 221;
constexpr uint16_t MATCH_NOT_VARIABLE = 276;
constexpr uint16_t MATCH_PATTERN_ERROR = 278;
constexpr uint16_t MATCH_TEXT_ERROR = 279;
constexpr uint16_t REPLACE_PARSE_ERROR = 322;
constexpr uint16_t REPLACE_PATTERN_ERROR = 465;
constexpr uint16_t REPLACE_TEXT_ERROR = 466;

const CXTextSpan TRUE_TEXT("true", 4);
const CXTextSpan FALSE_TEXT("false", 5);

// --- The pattern cache: slot 0 the newest.  A slot whose compile failed
// keeps its text and no program, and is never used.

constexpr int CACHE_SLOTS = 20;

struct CacheSlot {
    std::string pattern;
    std::unique_ptr<CXRegex> regex;
};

CacheSlot patternCache[CACHE_SLOTS];

// The compiled form of pattern, compiled into a new slot 0 when no slot
// holds it; null when it does not compile (regexErrorText says why).
CXRegex *compiledPattern(std::string &&pattern) {
    for (CacheSlot &slot : patternCache)
        if (slot.regex && slot.pattern == pattern) return slot.regex.get();
    std::rotate(patternCache, patternCache + CACHE_SLOTS - 1, patternCache + CACHE_SLOTS);
    CacheSlot &fresh = patternCache[0];
    fresh.pattern = std::move(pattern);
    fresh.regex = regexCompile(fresh.pattern.c_str());
    return fresh.regex.get();
}

void lowerInPlace(std::string &text) {
    const uint8_t *lower = scriptLowerMap();
    for (char &c : text) c = char(lower[uint8_t(c)]);
}

// The context's value as an owned text: a number formatted, an array empty.
std::string valueText(CXEvalContext &context) {
    if (context.kind == VK_ARRAY) return std::string();
    context.ensureText();
    return std::string(context.text.text, context.text.length);
}

// The text up to its first NUL byte.
std::string upToNul(std::string text) {
    const size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
    return text;
}

// The pattern as the cache knows it: up to its first NUL, lower-cased when
// matching ignores case.
std::string patternKey(CXEvalContext &context) {
    std::string key = upToNul(valueText(context));
    if (!context.caseSensitive) lowerInPlace(key);
    return key;
}

// What the matcher runs over: the text, lower-cased when matching ignores
// case; the matched positions are the same in the text itself.
std::string subjectOf(const std::string &text, const CXEvalContext &context) {
    std::string subject = text;
    if (!context.caseSensitive) lowerInPlace(subject);
    return subject;
}

// A pattern without any of the characters the matcher gives a meaning to
// matches exactly its own bytes.
bool isLiteral(const std::string &pattern) {
    return !pattern.empty() && pattern.find_first_of("^$.[()|?+*\\") == std::string::npos;
}

// Every match of a literal pattern, leftmost first and not overlapping, as
// the matcher finds them: it reads the subject as a C string, so nothing
// after a NUL byte matches.
void findLiteral(const std::string &subject, const std::string &needle,
                 std::vector<std::pair<size_t, size_t>> &matches) {
    const size_t limit = strnlen(subject.c_str(), subject.size());
    for (size_t at = 0; at + needle.size() <= limit;) {
        const void *found = memmem(subject.data() + at, limit - at, needle.data(), needle.size());
        if (!found) break;
        const size_t start = size_t(static_cast<const char *>(found) - subject.data());
        matches.emplace_back(start, start + needle.size());
        at = start + needle.size();
    }
}

// The groups of a match, copied out of the compiled pattern before any
// variable is set (setting one can run the debugger's scripts).
struct Groups {
    size_t start[REGEX_GROUPS];
    size_t end[REGEX_GROUPS];
    bool took[REGEX_GROUPS];

    Groups(const CXRegex *regex, bool matched) {
        for (int n = 0; n < REGEX_GROUPS; ++n)
            took[n] = matched && regex->group(n, start[n], end[n]);
    }
};

// Assigns the context's value to the variable; 0 after its own error.
int assign(CXVarCell *variable, CXEvalContext &context) {
    return variable->set(context, CXTextSpan(), false, true, false);
}

}  // namespace

// --- matchText and matchChunk

CXMatch::~CXMatch() { CXArgNode::deleteChain(arguments); }

// match ::= "(" expr "," expr { "," variable } ")"
int CXMatch::parse(CXScriptPoint &point, bool) {
    recordPosition(point);
    const bool escapes = point.escapes;
    point.escapes = true;
    const int parsed = parseArgumentList(point, arguments);
    point.escapes = escapes;
    if (parsed && CXArgNode::chainLength(arguments) >= 2) return 1;
    return parseFailedAt(MATCH_PARSE_ERROR, line, column);
}

int CXMatch::eval(CXEvalContext &context) {
    CXArgNode *textArgument = arguments;
    CXArgNode *patternArgument = textArgument ? textArgument->getNext() : nullptr;
    if (!patternArgument || !patternArgument->eval(context)) {
        execError(MATCH_PATTERN_ERROR);
        return 0;
    }
    std::string key = patternKey(context);
    if (!textArgument->eval(context)) {
        execError(MATCH_TEXT_ERROR);
        return 0;
    }
    // The text as evaluated: the groups' texts come from it, and setting a
    // variable may change what the context's value lies in.
    const std::string text = valueText(context);
    const std::string subject = subjectOf(text, context);

    CXRegex *regex = compiledPattern(std::move(key));
    const RegexResult result = regex ? regexMatch(regex, subject.c_str()) : RX_FAILED;
    if (result == RX_FAILED) {
        execError(MATCH_PATTERN_ERROR, CXTextSpan(regexErrorText()));
        return 0;
    }
    const bool matched = result == RX_MATCH;
    const Groups groups(regex, matched);

    int n = 1;
    for (CXArgNode *argument = patternArgument->getNext(); argument;
         argument = argument->getNext(), n = (n + 1) % REGEX_GROUPS) {
        CXVarCell *first = argument->getVar();
        CXVarCell *second = nullptr;
        if (positions) {
            CXArgNode *pair = argument->getNext();
            if (!pair) break;  // a lone last variable is left alone
            second = pair->getVar();
            argument = pair;
        }
        if (!first || (positions && !second)) {
            execError(MATCH_NOT_VARIABLE);
            return 0;
        }
        if (!groups.took[n]) {
            context.clear();
            if (!assign(first, context) || (second && !assign(second, context))) return 0;
        } else if (positions) {
            // Counted from 1; an empty group ends one before it starts.
            setCountResult(context, uint32_t(groups.start[n] + 1));
            if (!assign(first, context)) return 0;
            setCountResult(context, uint32_t(groups.end[n]));
            if (!assign(second, context)) return 0;
        } else {
            const size_t length = groups.end[n] - groups.start[n];
            if (!context.copyText(text.data() + groups.start[n], uint32_t(length))) {
                execError(MATCH_TEXT_ERROR);
                return 0;
            }
            if (!assign(first, context)) return 0;
        }
    }
    context.setText(matched ? TRUE_TEXT : FALSE_TEXT);
    return 1;
}

// --- replaceText

CXReplaceText::~CXReplaceText() {
    delete text;
    delete pattern;
    delete replacement;
}

// replace ::= "(" expr "," expr "," expr ")"
int CXReplaceText::parse(CXScriptPoint &point, bool theForm) {
    recordPosition(point);
    if (parseTwoOrThreeArguments(point, theForm, text, pattern, replacement) && replacement)
        return 1;
    delete text;
    delete pattern;
    text = pattern = nullptr;
    return parseFailed(REPLACE_PARSE_ERROR, point);
}

int CXReplaceText::eval(CXEvalContext &context) {
    if (!evalOperand(replacement, context, REPLACE_TEXT_ERROR)) return 0;
    const std::string with = upToNul(valueText(context));
    if (!evalOperand(pattern, context, REPLACE_PATTERN_ERROR)) return 0;
    std::string key = patternKey(context);
    const bool literal = isLiteral(key);
    const std::string needle = literal ? key : std::string();
    if (context.kind != VK_ARRAY && context.text.length == 0) {
        context.clear();
        return 1;
    }
    if (!evalOperand(text, context, REPLACE_TEXT_ERROR)) return 0;
    const std::string original = valueText(context);
    const std::string subject = subjectOf(original, context);

    CXRegex *regex = compiledPattern(std::move(key));
    if (!regex) {
        execError(REPLACE_PATTERN_ERROR, CXTextSpan(regexErrorText()));
        return 0;
    }
    if (original.empty()) {
        context.clear();
        return 1;
    }

    // Every search starts a new subject at the end of the last match (so
    // "^" matches there); an empty match moves on by one character.
    std::vector<std::pair<size_t, size_t>> matches;
    if (literal) {
        findLiteral(subject, needle, matches);
    } else {
        for (size_t at = 0; at <= subject.size();) {
            const RegexResult result = regexMatch(regex, subject.c_str() + at);
            if (result == RX_FAILED) {
                execError(REPLACE_PATTERN_ERROR, CXTextSpan(regexErrorText()));
                return 0;
            }
            if (result == RX_NOMATCH) break;
            size_t start = 0, end = 0;
            regex->group(0, start, end);
            matches.emplace_back(at + start, at + end);
            at = start == end ? at + end + 1 : at + end;
        }
    }

    // The result is built once, at its final size.
    size_t removed = 0;
    for (const auto &[start, end] : matches) removed += end - start;
    const uint64_t limit = UINT32_MAX - 256;
    const bool fits = with.empty() || matches.size() <= limit / with.size();
    const uint64_t total = fits ? original.size() - removed + uint64_t(matches.size()) * with.size()
                                : limit + 1;
    char *out = total <= limit ? context.getBuffer(uint32_t(total)) : nullptr;
    if (!out) {
        execError(REPLACE_TEXT_ERROR);
        return 0;
    }
    char *p = out;
    size_t copied = 0;
    for (const auto &[start, end] : matches) {
        std::memcpy(p, original.data() + copied, start - copied);
        p += start - copied;
        std::memcpy(p, with.data(), with.size());
        p += with.size();
        copied = end;
    }
    std::memcpy(p, original.data() + copied, original.size() - copied);
    context.setText(CXTextSpan(out, uint32_t(total)));
    return 1;
}
