// The script language's vocabulary: the 29 sorted keyword tables the
// tokenizer searches, and the built-in constants.  The tables are sorted by
// byte order of their lowercase names (a test checks it), so lookups are
// binary searches.
#pragma once

#include <cstdint>
#include <string_view>

// What a keyword is, stored with each table entry.
enum KeywordType : uint32_t {
    KW_WORD = 0,          // plain word; the code is its meaning
    KW_HANDLER = 3,       // on, function, getprop, setprop
    KW_COMMAND = 4,       // code = command code
    KW_CASE = 5,
    KW_CATCH = 6,
    KW_DEFAULT = 7,
    KW_THEN = 8,
    KW_ELSE = 9,
    KW_END = 10,          // in the tool table: the word "tool"
    KW_THE = 12,
    KW_CHUNK = 13,        // chunk or object word, code = ChunkType
    KW_FINALLY = 14,
    KW_FUNCTION = 15,     // code = function code
    KW_TOOL = 16,
    KW_UNARY_OP = 17,     // prefix operator, code = operator code
    KW_BINARY_OP = 18,
    KW_MIXED_OP = 19,     // + and -: binary or prefix
    KW_LPAREN = 20,
    KW_RPAREN = 21,
    KW_PROPERTY = 22,     // code = PropertyCode
    KW_PREP = 23,         // prepositions (types 23 to 27), code = Preposition
    KW_PREP_OF = 24,
    KW_PREP_IN = 25,
    KW_PREP_TO = 26,
    KW_PREP_FROM = 27,
    KW_PLURAL_CHUNK = 28, // plural chunk word, code = ChunkType
    KW_DECLARATION = 29,  // constant, global, local, var, variable
    KW_VISUAL = 30,       // visual-effect word
};

// Table selectors, in the order of the table of tables.
enum KeywordTable : int {
    KT_ACCEPT = 0,
    KT_APPLEEVENT = 1,
    KT_ASK = 2,
    KT_COMMAND = 3,
    KT_CONVERT = 4,
    KT_EXIT = 5,
    KT_EXPORT = 6,
    KT_FACTOR = 7,
    KT_FIND = 8,
    KT_GO = 9,
    KT_HANDLER = 10,
    KT_INSERT = 11,
    KT_LOCK = 12,
    KT_MARK = 13,
    KT_OPEN = 14,
    KT_MOVE = 15,
    KT_OPEN_KIND = 16,
    KT_PLAY = 17,
    KT_REPEAT = 18,
    KT_RESET = 19,
    KT_SHOW = 20,
    KT_SORT = 21,
    KT_START = 22,
    KT_MESSAGE = 23,
    KT_THERE = 24,
    KT_TOOL = 25,
    KT_UNIT = 26,
    KT_IS_TYPE = 27,
    KT_VISUAL = 28,
    KT_COUNT = 29,
};

struct CXKeywordEntry {
    const char *name; // lowercase
    uint32_t type;    // KeywordType
    uint16_t code;
};

// The tables and their entry counts, indexed by KeywordTable.
extern const CXKeywordEntry *const keywordTables[KT_COUNT];
extern const uint16_t keywordCounts[KT_COUNT];

// Binary search of one table for a lowercase token; null when absent.
const CXKeywordEntry *keywordFind(int table, std::string_view lowercaseToken);

// One built-in constant; a number of DBL_MAX means text only.
struct CXBuiltinConstant {
    const char *name;
    const char *text;
    double number;
};
constexpr int BUILTIN_CONSTANT_COUNT = 54;
extern const CXBuiltinConstant builtinConstants[BUILTIN_CONSTANT_COUNT];

// Binary search of the built-in constants for a lowercase name; null when
// absent.  The caller gives "null" its one-byte text.
const CXBuiltinConstant *builtinConstantFind(std::string_view lowercaseName);
