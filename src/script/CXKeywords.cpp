// Lookups in the keyword tables and the built-in constants.  The tables
// themselves are generated into CXKeywords_tables.cpp.
#include "CXKeywords.h"

#include <cfloat>
#include <cstddef>

namespace {

// Byte-order comparison of a NUL-terminated table name with a token span,
// the order strcmp gives when the token holds no NUL.  A token that runs on
// after the name sorts after it, NUL bytes included, so a stray NUL in the
// token never reads past the name.
int compareName(const char *name, std::string_view token) {
    for (size_t i = 0; i < token.size(); ++i) {
        unsigned char a = static_cast<unsigned char>(name[i]);
        unsigned char b = static_cast<unsigned char>(token[i]);
        if (a == 0) return -1;
        if (a != b) return a < b ? -1 : 1;
    }
    return name[token.size()] == '\0' ? 0 : 1;
}

// The search shared by both kinds of table: entries sorted by `name`.
template <typename Entry>
const Entry *binaryFind(const Entry *entries, size_t count, std::string_view token) {
    size_t lo = 0;
    size_t hi = count;
    while (lo < hi) {
        size_t mid = lo + (hi - lo) / 2;
        int order = compareName(entries[mid].name, token);
        if (order == 0) return &entries[mid];
        if (order < 0) lo = mid + 1;
        else hi = mid;
    }
    return nullptr;
}

constexpr double TEXT_ONLY = DBL_MAX;

} // namespace

const CXKeywordEntry *keywordFind(int table, std::string_view lowercaseToken) {
    if (table < 0 || table >= KT_COUNT) return nullptr;
    return binaryFind(keywordTables[table], keywordCounts[table], lowercaseToken);
}

// Sorted by name (byte order); the declaration in CXKeywords.h fixes their
// number, so a missing or extra row does not compile.  The numbers of "colon" and "comma" are their byte codes.
// "null" keeps an empty text here: builtinConstantFind's callers give it its
// one NUL byte.
const CXBuiltinConstant builtinConstants[] = {
    {"arrow", "1", 1},
    {"backslash", "\\", TEXT_ONLY},
    {"busy", "6", 6},
    {"clock", "14", 14},
    {"colon", ":", 58},
    {"comma", ",", 44},
    {"cr", "\n", TEXT_ONLY},
    {"crlf", "\r\n", TEXT_ONLY},
    {"cross", "7", 7},
    {"date", "date", 3},
    {"done", "done", TEXT_ONLY},
    {"down", "down", TEXT_ONLY},
    {"eight", "8", 8},
    {"empty", "", TEXT_ONLY},
    {"end", "\004", TEXT_ONLY},
    {"endoffile", "\004", TEXT_ONLY},
    {"eof", "\004", TEXT_ONLY},
    {"false", "false", TEXT_ONLY},
    {"five", "5", 5},
    {"formfeed", "\014", TEXT_ONLY},
    {"four", "4", 4},
    {"hand", "8", 8},
    {"help", "15", 15},
    {"hidden", "0", 0},
    {"ibeam", "9", 9},
    {"integer", "integer", 4},
    {"left", "left", TEXT_ONLY},
    {"linefeed", "\n", TEXT_ONLY},
    {"logical", "logical", 5},
    {"nine", "9", 9},
    {"none", "0", 0},
    {"null", "", 0},
    {"number", "number", 6},
    {"one", "1", 1},
    {"pi", "3.14159265358979323846", 3.14159265358979323846},
    {"plus", "13", 13},
    {"point", "point", 7},
    {"quote", "\"", TEXT_ONLY},
    {"rect", "rect", 8},
    {"rectangle", "rect", 8},
    {"return", "\n", TEXT_ONLY},
    {"right", "right", TEXT_ONLY},
    {"scrollbarfactor", "65535", 65535},
    {"seven", "7", 7},
    {"six", "6", 6},
    {"space", " ", TEXT_ONLY},
    {"tab", "\t", TEXT_ONLY},
    {"ten", "10", 10},
    {"three", "3", 3},
    {"true", "true", TEXT_ONLY},
    {"two", "2", 2},
    {"up", "up", TEXT_ONLY},
    {"watch", "14", 14},
    {"zero", "0", 0},
};

const CXBuiltinConstant *builtinConstantFind(std::string_view lowercaseName) {
    return binaryFind(builtinConstants, BUILTIN_CONSTANT_COUNT, lowercaseName);
}
