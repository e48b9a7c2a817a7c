// The keyword tables and built-in constants: order and counts, what each
// table holds, the codes words map to, and the lookups.
// fcntl.h, unistd.h and sys/wait.h come first: their F_ and P_ macros must
// not collide with the code enumerators.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CXCodes.h"
#include "CXKeywords.h"
#include "CXTypes.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <set>
#include <string>

namespace {

// Checks the keyword tables and the built-in constants against numbers and words written out by
// hand. Some tests read keywordTables directly, with keywordCounts as the bound, so order, sizes
// and code coverage are judged without the lookup. Others go through keywordFind and
// builtinConstantFind and compare the entry they return, or expect null. The tests change no
// shared data, so they can run in any order. A word added to a table usually means a new number in
// more than one test here.
int countOfType(int table, uint32_t type) {
    int n = 0;
    // The comparison yields 0 or 1, so adding it counts the matching entries.
    for (int i = 0; i < keywordCounts[table]; ++i) n += keywordTables[table][i].type == type;
    return n;
}

// A set folds synonyms together: "clear" and "delete" both carry code 22 and leave one element.
// The result therefore tells which codes have a word, not how many words there are.
std::set<int> codesOfType(int table, uint32_t type) {
    std::set<int> codes;
    for (int i = 0; i < keywordCounts[table]; ++i)
        if (keywordTables[table][i].type == type) codes.insert(keywordTables[table][i].code);
    return codes;
}

// Rejects only the ASCII letters A to Z. Operator signs and bytes such as "\xB2" pass, which they
// must, since the factor table holds them as words.
bool isLowercase(const char *name) {
    for (; *name; ++name)
        if (*name >= 'A' && *name <= 'Z') return false;
    return true;
}

// Comparing neighbours is enough, because strcmp order is transitive. strcmp compares bytes as
// unsigned, so the one-byte operators such as "\xAD" belong after the letters, whatever the sign
// of char.
TEST(CXKeywords, TablesAreSortedByteOrderWithoutDuplicates) {
    for (int t = 0; t < KT_COUNT; ++t) {
        const CXKeywordEntry *table = keywordTables[t];
        for (int i = 0; i < keywordCounts[t]; ++i) {
            EXPECT_GT(std::strlen(table[i].name), 0u) << "table " << t << " entry " << i;
            EXPECT_TRUE(isLowercase(table[i].name)) << table[i].name;
            // The first entry has no predecessor; without this the next check would read
            // table[-1].
            if (i == 0) continue;
            // Strictly less: two equal names give 0 and fail, which is how duplicates are caught.
            EXPECT_LT(std::strcmp(table[i - 1].name, table[i].name), 0)
                << "table " << t << ": " << table[i - 1].name << " before " << table[i].name;
        }
    }
}

TEST(CXKeywords, TableSizes) {
    // The factor table has 857 words: its 226 function words leave codes 80,
    // 81 and 198 without a word.
    const uint16_t expected[KT_COUNT] = {5,  7,  16, 119, 11, 7,  16, 857, 7,  9,
                                         9,  2,  10, 6,   11, 2,  13, 14,  7,  14,
                                         21, 13, 7,  6,   4,  32, 32, 11,  42};
    // The position in the list is the table number, so a table inserted in the middle shifts the
    // counts after it. If KT_COUNT grows without a new number here, the missing element is 0 and a
    // table with entries fails.
    for (int t = 0; t < KT_COUNT; ++t) EXPECT_EQ(keywordCounts[t], expected[t]) << "table " << t;
}

TEST(CXKeywords, FactorTableHoldsEachKindOfWord) {
    const struct {
        uint32_t type;
        int count;
    } kinds[] = {
        {KW_FUNCTION, 226},    {KW_PROPERTY, 491},  {KW_CHUNK, 61},     {KW_PLURAL_CHUNK, 33},
        {KW_BINARY_OP, 23},    {KW_MIXED_OP, 2},    {KW_UNARY_OP, 4},   {KW_LPAREN, 1},
        {KW_RPAREN, 1},        {KW_THE, 1},         {KW_PREP, 7},       {KW_PREP_OF, 2},
        {KW_PREP_IN, 1},       {KW_PREP_TO, 3},     {KW_PREP_FROM, 1},
    };
    // An entry has one type, so the counts add up to the table size only if no entry has a type
    // absent from the list. Here 226 + 491 + 61 + 33 + 23 and the smaller kinds make 857.
    int total = 0;
    for (const auto &kind : kinds) {
        EXPECT_EQ(countOfType(KT_FACTOR, kind.type), kind.count) << "type " << kind.type;
        total += kind.count;
    }
    EXPECT_EQ(total, keywordCounts[KT_FACTOR]) << "a word of another type is in the table";

    // With the seven structure words below, the 112 command words make up the 119 entries of the
    // command table.
    EXPECT_EQ(countOfType(KT_COMMAND, KW_COMMAND), 112);
    for (uint32_t structure : {KW_CASE, KW_CATCH, KW_DEFAULT, KW_THEN, KW_ELSE, KW_END, KW_FINALLY})
        EXPECT_EQ(countOfType(KT_COMMAND, structure), 1) << "type " << structure;
}

// Every code of a numbering that should have a word has one, and no word
// carries a code outside the numbering.
TEST(CXKeywords, NumberingsAreCoveredByWords) {
    // withoutWord lists the codes inside first to last that must have no word. It works both ways:
    // giving one of them a word fails the test just as taking the last word from another code
    // does.
    const struct {
        const char *what;
        int table;
        uint32_t type;
        int first, last;
        std::set<int> withoutWord;
    } numberings[] = {
        {"commands", KT_COMMAND, KW_COMMAND, 1, MAX_COMMAND_CODE, {75}},
        {"functions", KT_FACTOR, KW_FUNCTION, 1, MAX_FUNCTION_CODE, {80, 81, 198}},
        {"properties", KT_FACTOR, KW_PROPERTY, 1, MAX_PROPERTY_CODE,
         {128, 129, 130, 133, 134, 135, 218, 262, 263}},
    };
    for (const auto &n : numberings) {
        std::set<int> codes = codesOfType(n.table, n.type);
        // Each code is expected exactly 0 or 1 times. For the functions, code 79 must be present,
        // though "len" and "length" share it, and code 80 must be absent.
        for (int code = n.first; code <= n.last; ++code)
            EXPECT_EQ(codes.count(code), n.withoutWord.count(code) ? 0u : 1u)
                << n.what << " code " << code;
        // A std::set is ordered, so its first and last elements are the lowest and highest code.
        // This needs a non-empty set, that is, at least one word of the type.
        EXPECT_GE(*codes.begin(), n.first) << n.what;
        EXPECT_LE(*codes.rbegin(), n.last) << n.what;
    }
    // Object words carry ChunkType numbers; plurals only those of objects and
    // text chunks.
    std::set<int> chunks = codesOfType(KT_FACTOR, KW_CHUNK);
    // Only the ends of the range are checked for chunk words; a gap in between goes unreported
    // here, unlike in the loop above.
    EXPECT_GE(*chunks.begin(), CT_RECENT);
    EXPECT_LE(*chunks.rbegin(), CT_CHARACTER);
    std::set<int> plurals = codesOfType(KT_FACTOR, KW_PLURAL_CHUNK);
    EXPECT_GE(*plurals.begin(), CT_AUDIO_CLIP);
    EXPECT_LE(*plurals.rbegin(), CT_CHARACTER);
}

// The table is part of the question, because one spelling can stand in several: "cds" is a plural
// chunk with code 42 in KT_FACTOR but a plain word with code 3 in KT_MARK, and "templatestack" is
// function 182 in one table and word 14 in another.
TEST(CXKeywords, WordsHaveTheirTypeAndCode) {
    const struct {
        int table;
        const char *word;
        uint32_t type;
        int code;
    } cases[] = {
        // commands, synonyms sharing one code, structure words
        {KT_COMMAND, "accept", KW_COMMAND, 1},
        {KT_COMMAND, "put", KW_COMMAND, 71},
        {KT_COMMAND, "clear", KW_COMMAND, 22},
        {KT_COMMAND, "delete", KW_COMMAND, 22},
        {KT_COMMAND, "create", KW_COMMAND, 18},
        {KT_COMMAND, "new", KW_COMMAND, 18},
        {KT_COMMAND, "release", KW_COMMAND, 93},
        {KT_COMMAND, "stop", KW_COMMAND, 93},
        {KT_COMMAND, "dehilite", KW_COMMAND, 103},
        {KT_COMMAND, "unhilite", KW_COMMAND, 103},
        {KT_COMMAND, "write", KW_COMMAND, 109},
        {KT_COMMAND, "end", KW_END, 0},
        {KT_COMMAND, "finally", KW_FINALLY, 0},
        {KT_COMMAND, "default", KW_DEFAULT, 0},
        // functions
        {KT_FACTOR, "abs", KW_FUNCTION, 1},
        {KT_FACTOR, "len", KW_FUNCTION, 79},
        {KT_FACTOR, "length", KW_FUNCTION, 79},
        {KT_FACTOR, "lineoffset", KW_FUNCTION, 82},
        {KT_FACTOR, "hilitedtext", KW_FUNCTION, 154},
        {KT_FACTOR, "selection", KW_FUNCTION, 154},
        {KT_FACTOR, "selobjs", KW_FUNCTION, 155},
        {KT_FACTOR, "millisecs", KW_FUNCTION, 100},
        {KT_FACTOR, "ctrlkey", KW_FUNCTION, 30},
        {KT_FACTOR, "templatebutton", KW_FUNCTION, 171},
        {KT_FACTOR, "templatestack", KW_FUNCTION, 182},
        {KT_FACTOR, "wordoffset", KW_FUNCTION, 200},
        // properties: modifiers, globals, object properties and synonyms
        {KT_FACTOR, "abbrev", KW_PROPERTY, 3},
        {KT_FACTOR, "effective", KW_PROPERTY, 5},
        {KT_FACTOR, "itemdel", KW_PROPERTY, 9},
        {KT_FACTOR, "printcardborders", KW_PROPERTY, 68},
        {KT_FACTOR, "printtextheight", KW_PROPERTY, 80},
        {KT_FACTOR, "printtextstyle", KW_PROPERTY, 82},
        {KT_FACTOR, "stacksinuse", KW_PROPERTY, 126},
        {KT_FACTOR, "name", KW_PROPERTY, 127},
        {KT_FACTOR, "num", KW_PROPERTY, 136},
        {KT_FACTOR, "thumbcolor", KW_PROPERTY, 150},
        {KT_FACTOR, "linesize", KW_PROPERTY, 197},
        {KT_FACTOR, "cantabort", KW_PROPERTY, 217},
        {KT_FACTOR, "cantdelete", KW_PROPERTY, 219},
        {KT_FACTOR, "mark", KW_PROPERTY, 281},
        {KT_FACTOR, "highlight", KW_PROPERTY, 326},
        {KT_FACTOR, "hilite", KW_PROPERTY, 326},
        {KT_FACTOR, "textdata", KW_PROPERTY, 407},
        {KT_FACTOR, "selectedcolor", KW_PROPERTY, 422},
        // operators, the bytes that stand for them, "the" and prepositions
        {KT_FACTOR, "(", KW_LPAREN, 1},
        {KT_FACTOR, ")", KW_RPAREN, 0},
        {KT_FACTOR, "no", KW_UNARY_OP, 2},
        {KT_FACTOR, "there", KW_UNARY_OP, 5},
        {KT_FACTOR, "+", KW_MIXED_OP, 10},
        {KT_FACTOR, "-", KW_MIXED_OP, 11},
        {KT_FACTOR, "&&", KW_BINARY_OP, 13},
        {KT_FACTOR, "<=", KW_BINARY_OP, 15},
        {KT_FACTOR, "\xB2", KW_BINARY_OP, 15},
        {KT_FACTOR, "\xB3", KW_BINARY_OP, 16},
        {KT_FACTOR, "<>", KW_BINARY_OP, 19},
        {KT_FACTOR, "\xAD", KW_BINARY_OP, 19},
        {KT_FACTOR, "or", KW_BINARY_OP, 26},
        {KT_FACTOR, "the", KW_THE, 0},
        {KT_FACTOR, "onto", KW_PREP, 7},
        {KT_FACTOR, "by", KW_PREP, 13},
        {KT_FACTOR, "on", KW_PREP_OF, 9},
        {KT_FACTOR, "in", KW_PREP_IN, 6},
        {KT_FACTOR, "rel", KW_PREP_TO, 10},
        {KT_FACTOR, "from", KW_PREP_FROM, 5},
        // chunk and object words, plurals
        {KT_FACTOR, "second", KW_CHUNK, 11},
        {KT_FACTOR, "ninth", KW_CHUNK, 18},
        {KT_FACTOR, "wd", KW_CHUNK, 38},
        {KT_FACTOR, "cd", KW_CHUNK, 42},
        {KT_FACTOR, "menuitem", KW_CHUNK, 56},
        {KT_FACTOR, "cds", KW_PLURAL_CHUNK, 42},
        {KT_FACTOR, "marked", KW_PLURAL_CHUNK, 43},
        {KT_FACTOR, "layers", KW_PLURAL_CHUNK, 45},
        // the small tables
        {KT_ACCEPT, "datagrams", KW_WORD, 1},
        {KT_ASK, "program", KW_WORD, 8},
        {KT_CONVERT, "abbrev", KW_CHUNK, 3},
        {KT_CONVERT, "date", KW_CHUNK, 11},
        {KT_EXIT, "corvenax", KW_WORD, 1},
        {KT_EXPORT, "pnm", KW_WORD, 6},
        {KT_FIND, "chars", KW_CHUNK, 4},
        {KT_GO, "recent", KW_CHUNK, 8},
        {KT_HANDLER, "getprop", KW_HANDLER, 3},
        {KT_HANDLER, "constant", KW_DECLARATION, 15},
        {KT_HANDLER, "global", KW_DECLARATION, 36},
        {KT_HANDLER, "var", KW_DECLARATION, 48},
        {KT_INSERT, "front", KW_WORD, 1},
        {KT_LOCK, "dialogs", KW_WORD, 3},
        {KT_MARK, "cds", KW_WORD, 3},
        {KT_OPEN, "binary", KW_WORD, 7},
        {KT_MOVE, "waiting", KW_WORD, 2},
        {KT_OPEN_KIND, "stdout", KW_WORD, 10},
        {KT_PLAY, "vc", KW_WORD, 12},
        {KT_REPEAT, "with", KW_WORD, 7},
        {KT_RESET, "templatestack", KW_WORD, 14},
        {KT_SHOW, "titlebar", KW_WORD, 12},
        {KT_SORT, "descending", KW_WORD, 12},
        {KT_START, "using", KW_WORD, 6},
        {KT_MESSAGE, "callback", KW_CHUNK, 0},
        {KT_MESSAGE, "without", KW_PREP, 12},
        {KT_THERE, "process", KW_WORD, 3},
        {KT_TOOL, "can", KW_TOOL, 0},
        {KT_TOOL, "polygon", KW_TOOL, 17},
        {KT_TOOL, "text", KW_TOOL, 25},
        {KT_TOOL, "tool", KW_END, 0},
        {KT_UNIT, "uint8s", KW_WORD, 15},
        {KT_IS_TYPE, "logical", KW_WORD, 5},
        {KT_VISUAL, "grey", KW_VISUAL, 38},
        {KT_VISUAL, "slowly", KW_VISUAL, 30},
        {KT_VISUAL, "sound", KW_VISUAL, 42},
    };
    for (const auto &c : cases) {
        const CXKeywordEntry *entry = keywordFind(c.table, c.word);
        // Stops the test before the null entry would be read below; the cases after a missing word
        // are then not run.
        ASSERT_NE(entry, nullptr) << "table " << c.table << ": " << c.word;
        // A code means something only together with its type: "cd" and "cds" both have 42 and
        // differ in type alone, and code 1 belongs to "accept", "abs" and "(" alike.
        EXPECT_EQ(entry->type, c.type) << c.word;
        EXPECT_EQ(entry->code, c.code) << c.word;
    }
}

// Ties the enumerator names to the numbers that the tables are tested for: "put" has code 71 above
// and CMD_PUT must be 71 too. It also pins codes that have no word, such as CMD_UNNAMED, F_UNNAMED
// and P_CUSTOM, which no lookup would reach.
TEST(CXKeywords, EnumeratorsKeepTheirNumbers) {
    const struct {
        int value, expected;
    } cases[] = {
        {CMD_ACCEPT, 1},      {CMD_UNNAMED, 75},      {CMD_PUT, 71},         {CMD_DELETE, 22},
        {CMD_WRITE, 109},     {F_ABS, 1},             {F_LENGTH, 79},        {F_LINEOFFSET, 82},
        {F_UNNAMED, 198},     {F_WORDOFFSET, 200},    {OP_GROUPING, 1},      {OP_NOT_EQUAL, 19},
        {OP_OR, 26},          {P_LONG, 1},            {P_EFFECTIVE, 5},      {P_CASESENSITIVE, 6},
        {P_LIBRARIES, 126},     {P_NAME, 127},         {P_ABBREV_NAME, 128},  {P_LONG_NAME, 130},
        {P_ABBREV_ID, 133},   {P_LONG_ID, 135},       {P_CUSTOM, 262},       {P_CUSTOM_VAR, 263},
        {P_SELECTEDCOLOR, 422}, {PREP_AFTER, 1},      {PREP_FROM, 5},        {PREP_WITHOUT, 12},
        {PREP_BY, 13},
    };
    for (const auto &c : cases) EXPECT_EQ(c.value, c.expected);
}

// Compares addresses, not names, so the lookup has to land on that very slot. This covers the
// first and last entry of each table, and would fail for one of two entries sharing a name.
TEST(CXKeywords, EveryEntryFindsItself) {
    for (int t = 0; t < KT_COUNT; ++t)
        for (int i = 0; i < keywordCounts[t]; ++i)
            EXPECT_EQ(keywordFind(t, keywordTables[t][i].name), &keywordTables[t][i])
                << "table " << t << ": " << keywordTables[t][i].name;
}

TEST(CXKeywords, LookupMisses) {
    // The token is a std::string because two cases hold a NUL byte. "put\0" with length 4 must
    // miss, although a comparison that stops at the NUL would take it for "put". The table numbers
    // -1 and KT_COUNT lie just outside the valid range and must give null as well.
    const struct {
        int table;
        std::string token;
    } cases[] = {
        {KT_COMMAND, ""},
        {KT_COMMAND, "Put"},            // tokens arrive lowercased
        {KT_COMMAND, "pu"},             // a prefix of an entry
        {KT_COMMAND, "puts"},           // an entry plus more
        {KT_COMMAND, std::string("put\0", 4)},
        {KT_COMMAND, std::string("\0put", 4)},
        {KT_FACTOR, "=<"},              // an operator run no table holds
        {KT_FACTOR, "\xFF"},
        {KT_FACTOR, "aaa"},             // before the first word
        {KT_FACTOR, "zzzz"},            // after the last word
        {KT_FACTOR, "put"},             // a command is no factor
        {-1, "put"},
        {KT_COUNT, "put"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(keywordFind(c.table, c.token), nullptr) << "table " << c.table << ": " << c.token;
}

TEST(CXKeywords, BuiltinConstantsSortedAndFound) {
    // Starts at 1, since each name is compared with the one before it.
    for (int i = 1; i < BUILTIN_CONSTANT_COUNT; ++i)
        EXPECT_LT(std::strcmp(builtinConstants[i - 1].name, builtinConstants[i].name), 0)
            << builtinConstants[i].name;
    // The loop variable has to be a reference: the lookup result is compared with &c, and a copy
    // would have another address than the table's entry.
    for (const CXBuiltinConstant &c : builtinConstants)
        EXPECT_EQ(builtinConstantFind(c.name), &c) << c.name;
}

TEST(CXKeywords, BuiltinConstantValues) {
    // The number is kept beside the text and need not be its numeric reading: "colon" has the text
    // ":" and the number 58, "date" has the number 3, while "tab" and "quote" carry DBL_MAX.
    const struct {
        const char *name;
        std::string text;
        double number;
    } cases[] = {
        {"arrow", "1", 1},
        {"backslash", "\\", DBL_MAX},
        {"colon", ":", 58},
        {"cr", "\n", DBL_MAX},
        {"crlf", "\r\n", DBL_MAX},
        {"date", "date", 3},
        {"empty", "", DBL_MAX},
        {"eof", "\x04", DBL_MAX},
        {"endoffile", "\x04", DBL_MAX},
        {"formfeed", "\x0C", DBL_MAX},
        {"null", "", 0},  // the table's text; lookups give null its NUL byte
        {"pi", "3.14159265358979323846", 3.14159265358979323846},
        {"quote", "\"", DBL_MAX},
        {"rectangle", "rect", 8},
        {"scrollbarfactor", "65535", 65535},
        {"tab", "\t", DBL_MAX},
        {"watch", "14", 14},
        {"zero", "0", 0},
    };
    for (const auto &c : cases) {
        const CXBuiltinConstant *constant = builtinConstantFind(c.name);
        ASSERT_NE(constant, nullptr) << c.name;
        EXPECT_EQ(constant->text, c.text) << c.name;
        // An exact comparison of doubles: "pi" passes only if the table holds the same double that
        // the literal above rounds to.
        EXPECT_EQ(constant->number, c.number) << c.name;
    }
    // Near misses: another case of "pi", a word cut short ("nul"), and words with a letter too
    // many ("pie", "zeros").
    for (const char *missing : {"", "Pi", "nul", "pie", "zeros", "a"})
        EXPECT_EQ(builtinConstantFind(missing), nullptr) << missing;
}

} // namespace
