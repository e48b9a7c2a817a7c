// The graphic's property table: every row is the keyword of its code, a new
// graphic answers each row's default, and the keys of its properties array
// name their properties.
#include "CXGraphic.h"

#include "CXEvalContext.h"
#include "CXKeywords.h"
#include "CXPropertyTable.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

TEST(GraphicProperties, RowsAreTheKeywordsOfTheirCodesAndANewGraphicAnswersTheDefaults) {
    const CXPropertyTable<CXGraphic> &table = graphicPropertyTable();
    CXGraphic graphic;
    for (const CXPropertyRow<CXGraphic> &row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(table.find(row.code), &row);
        const CXKeywordEntry *entry = keywordFind(KT_FACTOR, row.name);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->type, KW_PROPERTY);
        EXPECT_EQ(entry->code, row.code);
        if (!row.defaultText) continue;
        CXEvalContext value;
        ASSERT_EQ(graphic.getProperty(0, row.code, value, CXTextSpan(), false), 1);
        value.ensureText();
        EXPECT_EQ(value.text.view(), row.defaultText);
    }
}

TEST(GraphicProperties, ArrayKeysNameTheirProperties) {
    size_t count = 0;
    const CXArrayProperty *list = propertiesArrayOf(CT_GRAPHIC, count);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(count, 42u);
    for (size_t i = 0; i < count; ++i) {
        std::string lower(list[i].key);
        for (char &c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
        const CXKeywordEntry *entry = keywordFind(KT_FACTOR, lower);
        ASSERT_NE(entry, nullptr) << lower;
        // "name" reads the short name.
        if (list[i].code == P_SHORT_NAME) continue;
        EXPECT_EQ(entry->code, list[i].code) << lower;
    }
}
