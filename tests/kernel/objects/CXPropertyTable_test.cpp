// The property tables: each row's keyword names its code, each code has one
// row, and a new object answers each row's default.
#include "CXPropertyTable.h"

#include "CXEvalContext.h"
#include "CXKeywords.h"
#include "CXObject.h"
#include "CXStack.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Rows named by a single keyword (the others are forms without one).
bool isKeyword(const char *name) { return std::string(name).find_first_of(" ()") == std::string::npos; }

// Asks the table for each row's code and compares addresses, not contents: if two rows shared a
// code, find could return only one of them and the other row would fail here.
template <class T> void expectRowsFollowTheKeywords(const CXPropertyTable<T> &table) {
    for (const CXPropertyRow<T> &row : table) {
        EXPECT_EQ(table.find(row.code), &row) << row.name;
        // Names with a space or parentheses cannot be looked up as one keyword, so for them only
        // the find above is checked.
        if (!isKeyword(row.name)) continue;
        const CXKeywordEntry *entry = keywordFind(KT_FACTOR, row.name);
        // Fatal because entry is dereferenced next; it leaves only this helper, so the calling
        // test still goes on to its next table.
        ASSERT_NE(entry, nullptr) << row.name;
        EXPECT_EQ(entry->type, KW_PROPERTY) << row.name;
        EXPECT_EQ(entry->code, row.code) << row.name;
    }
}

// The object must be freshly constructed, since any property set beforehand would no longer match
// its row's default.
template <class T> void expectDefaults(const CXPropertyTable<T> &table, T &object) {
    for (const CXPropertyRow<T> &row : table) {
        // Without a default text there is nothing to compare, and without a getter nothing to
        // read.
        if (!row.defaultText || !row.get) continue;
        CXEvalContext value;
        // The context is new for each row, so no value carries over from the row before.
        ASSERT_EQ(object.getProperty(0, row.code, value, CXTextSpan(), false), 1) << row.name;
        // Defaults are written as text, so the text form has to exist before value.text is read.
        value.ensureText();
        EXPECT_EQ(value.text.view(), row.defaultText) << row.name;
    }
}

TEST(PropertyTable, RowsFollowTheKeywordTable) {
    expectRowsFollowTheKeywords(objectPropertyTable());
    expectRowsFollowTheKeywords(stackPropertyTable());
}

TEST(PropertyTable, NewObjectsAnswerTheDefaults) {
    CXObject object;
    expectDefaults(objectPropertyTable(), object);
    CXStack stack;
    expectDefaults(stackPropertyTable(), stack);
}

TEST(PropertyTable, TheFindIsByCode) {
    const auto &table = objectPropertyTable();
    EXPECT_EQ(table.find(P_HILITE), nullptr);
    // A code one past CX_LAST_PROPERTY must give null just like a valid code without a row.
    EXPECT_EQ(table.find(PropertyCode(CX_LAST_PROPERTY + 1)), nullptr);
    ASSERT_NE(table.find(P_RECTANGLE), nullptr);
    EXPECT_EQ(table.find(P_RECTANGLE)->type, PT_RECT);
}

TEST(PropertyTable, ArrayKeysNameTheirProperties) {
    for (ChunkType type : {CT_STACK, CT_CARD, CT_GROUP}) {
        size_t count = 0;
        const CXArrayProperty *list = propertiesArrayOf(type, count);
        ASSERT_NE(list, nullptr);
        for (size_t i = 0; i < count; ++i) {
            std::string lower(list[i].key);
            // The cast matters because tolower is undefined for negative char values.
            for (char &c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
            const CXKeywordEntry *entry = keywordFind(KT_FACTOR, lower);
            ASSERT_NE(entry, nullptr) << lower;
            // "name" reads the short name; "marked" is the mark property.
            if (list[i].code == P_SHORT_NAME || list[i].code == P_MARK) continue;
            EXPECT_EQ(entry->code, list[i].code) << lower;
        }
    }
}

}  // namespace
