// Minimal stand-in for the keyword tables until the real ones land: a few
// entries of the command, factor, handler-start and repeat tables (sorted
// by byte order, with their real types and codes) and the 54 built-in
// constants.  The other tables are empty.  Delete this file then.
#include "CXKeywords.h"

#include <cfloat>
#include <cstring>

namespace {

// keywordFind halves this table, so a new row must go in at its byte-order place; a misplaced one
// can be missed and can hide its neighbours.
const CXKeywordEntry commandTable[] = {
    {"answer", KW_COMMAND, 3}, {"case", KW_CASE, 0}, {"else", KW_ELSE, 0},
    {"end", KW_END, 0},        {"get", KW_COMMAND, 35}, {"go", KW_COMMAND, 37},
    {"put", KW_COMMAND, 71},   {"set", KW_COMMAND, 89}, {"then", KW_THEN, 0},
};

// Punctuation sorts before letters, and a word that begins another comes first: "<" before "<=",
// "len" before "length", "line" before "lines". Synonyms share a code, as "len" and "length" do
// with 79, while "line" and "lines" share 56 and differ by type. A word's meaning depends on the
// table searched: "on" is a preposition here and starts a handler in handlerTable.
const CXKeywordEntry factorTable[] = {
    {"&", KW_BINARY_OP, 12},   {"&&", KW_BINARY_OP, 13},   {"(", KW_LPAREN, 1},
    {")", KW_RPAREN, 0},       {"*", KW_BINARY_OP, 6},     {"+", KW_MIXED_OP, 10},
    {"-", KW_MIXED_OP, 11},    {"/", KW_BINARY_OP, 7},     {"<", KW_BINARY_OP, 14},
    {"<=", KW_BINARY_OP, 15},  {"<>", KW_BINARY_OP, 19},   {"=", KW_BINARY_OP, 20},
    {">", KW_BINARY_OP, 17},   {">=", KW_BINARY_OP, 16},   {"^", KW_BINARY_OP, 4},
    {"abs", KW_FUNCTION, 1},   {"and", KW_BINARY_OP, 25},  {"char", KW_CHUNK, 60},
    {"contains", KW_BINARY_OP, 18}, {"date", KW_FUNCTION, 37}, {"div", KW_BINARY_OP, 8},
    {"in", KW_PREP_IN, 6},     {"into", KW_PREP, 7},       {"is", KW_BINARY_OP, 21},
    {"len", KW_FUNCTION, 79},  {"length", KW_FUNCTION, 79}, {"line", KW_CHUNK, 56},
    {"lines", KW_PLURAL_CHUNK, 56}, {"mod", KW_BINARY_OP, 9}, {"name", KW_PROPERTY, 127},
    {"not", KW_UNARY_OP, 2},   {"of", KW_PREP_OF, 8},      {"on", KW_PREP_OF, 9},
    {"or", KW_BINARY_OP, 26},  {"the", KW_THE, 0},
};

// "local", "var" and "variable" carry the same type and code, so a caller that goes by the entry's
// type and code treats them alike.
const CXKeywordEntry handlerTable[] = {
    {"constant", KW_DECLARATION, 15}, {"function", KW_HANDLER, 2}, {"getprop", KW_HANDLER, 3},
    {"global", KW_DECLARATION, 36},   {"local", KW_DECLARATION, 48}, {"on", KW_HANDLER, 1},
    {"setprop", KW_HANDLER, 4},       {"var", KW_DECLARATION, 48},
    {"variable", KW_DECLARATION, 48},
};

const CXKeywordEntry repeatTable[] = {
    {"each", KW_WORD, 1},  {"for", KW_WORD, 2},   {"forever", KW_WORD, 3}, {"step", KW_WORD, 4},
    {"until", KW_WORD, 5}, {"while", KW_WORD, 6}, {"with", KW_WORD, 7},
};

// The size comes from the array's type, so a count follows its table when rows are added, and
// passing a pointer does not compile.
template <class T, size_t N>
constexpr uint16_t countOf(const T (&)[N]) {
    return uint16_t(N);
}

}  // namespace

// Position is the selector: commandTable sits at 3 (KT_COMMAND), factorTable at 7 (KT_FACTOR),
// handlerTable at 10 (KT_HANDLER) and repeatTable at 18 (KT_REPEAT).
const CXKeywordEntry *const keywordTables[KT_COUNT] = {
    nullptr, nullptr, nullptr, commandTable, nullptr, nullptr, nullptr, factorTable,
    nullptr, nullptr, handlerTable, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, repeatTable, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr,
};

// Must line up with keywordTables slot by slot. A null table needs the count 0, since that alone
// keeps keywordFind from reading through the null pointer.
const uint16_t keywordCounts[KT_COUNT] = {
    0, 0, 0, countOf(commandTable), 0, 0, 0, countOf(factorTable),
    0, 0, countOf(handlerTable), 0, 0, 0, 0, 0,
    0, 0, countOf(repeatTable), 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0,
};

// Searches the half-open range from lo to hi. For "go" among the nine commands it probes "get"
// (4), "set" (7), "put" (6) and then "go" (5).
const CXKeywordEntry *keywordFind(int table, std::string_view token) {
    if (table < 0 || table >= KT_COUNT) return nullptr;
    const CXKeywordEntry *entries = keywordTables[table];
    uint32_t lo = 0, hi = keywordCounts[table];
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        const int c = token.compare(entries[mid].name);
        if (c == 0) return &entries[mid];
        // The token is on the left of the comparison, so a negative result means it sorts before
        // the entry and the upper half goes.
        if (c < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    return nullptr;
}

// The bound is written out, so one row too many does not compile, but one too few does and leaves
// a last entry with a null name for the search to trip on. Change BUILTIN_CONSTANT_COUNT together
// with the rows. The text need not be the name: "rectangle" gives "rect", and "hand" gives "8".
const CXBuiltinConstant builtinConstants[BUILTIN_CONSTANT_COUNT] = {
    {"arrow", "1", 1},         {"backslash", "\\", DBL_MAX}, {"busy", "6", 6},
    {"clock", "14", 14},       {"colon", ":", 58},           {"comma", ",", 44},
    {"cr", "\n", DBL_MAX},     {"crlf", "\r\n", DBL_MAX},    {"cross", "7", 7},
    {"date", "date", 3},       {"done", "done", DBL_MAX},    {"down", "down", DBL_MAX},
    {"eight", "8", 8},         {"empty", "", DBL_MAX},       {"end", "\x04", DBL_MAX},
    {"endoffile", "\x04", DBL_MAX}, {"eof", "\x04", DBL_MAX}, {"false", "false", DBL_MAX},
    {"five", "5", 5},          {"formfeed", "\x0c", DBL_MAX}, {"four", "4", 4},
    {"hand", "8", 8},          {"help", "15", 15},           {"hidden", "0", 0},
    {"ibeam", "9", 9},         {"integer", "integer", 4},    {"left", "left", DBL_MAX},
    {"linefeed", "\n", DBL_MAX}, {"logical", "logical", 5},  {"nine", "9", 9},
    {"none", "0", 0},          {"null", "", 0},              {"number", "number", 6},
    {"one", "1", 1},           {"pi", "3.14159265358979323846", 3.14159265358979323846},
    {"plus", "13", 13},        {"point", "point", 7},        {"quote", "\"", DBL_MAX},
    {"rect", "rect", 8},       {"rectangle", "rect", 8},     {"return", "\n", DBL_MAX},
    {"right", "right", DBL_MAX}, {"scrollbarfactor", "65535", 65535}, {"seven", "7", 7},
    {"six", "6", 6},           {"space", " ", DBL_MAX},      {"tab", "\t", DBL_MAX},
    {"ten", "10", 10},         {"three", "3", 3},            {"true", "true", DBL_MAX},
    {"two", "2", 2},           {"up", "up", DBL_MAX},        {"watch", "14", 14},
    {"zero", "0", 0},
};

// Case counts: "PI" sorts before every name here and is not found, while "pi" is reached in three
// probes, after "linefeed" (27) and "right" (41), at 34.
const CXBuiltinConstant *builtinConstantFind(std::string_view name) {
    uint32_t lo = 0, hi = BUILTIN_CONSTANT_COUNT;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        const int c = name.compare(builtinConstants[mid].name);
        if (c == 0) return &builtinConstants[mid];
        if (c < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    return nullptr;
}
