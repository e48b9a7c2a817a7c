// The graphic's property table: every row is the keyword of its code, a new
// graphic answers each row's default, and the keys of its properties array
// name their properties; a change redraws it.
#include "CXGraphic.h"

#include "CXEvalContext.h"
#include "CXGeometry.h"
#include "CXGlobals.h"
#include "CXKeywords.h"
#include "CXPropertyTable.h"
#include "CXStack.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

TEST(GraphicProperties, RowsAreTheKeywordsOfTheirCodesAndANewGraphicAnswersTheDefaults) {
    const CXPropertyTable<CXGraphic> &table = graphicPropertyTable();
    CXGraphic graphic;
    for (const CXPropertyRow<CXGraphic> &row : table) {
        SCOPED_TRACE(row.name);
        // Compares addresses, not contents: the lookup must return this very row. If two rows
        // shared a code, the lookup could give back just one of them and the other would fail
        // here.
        EXPECT_EQ(table.find(row.code), &row);
        const CXKeywordEntry *entry = keywordFind(KT_FACTOR, row.name);
        // Stops the test on a missing keyword, since the next two checks read through the pointer.
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->type, KW_PROPERTY);
        EXPECT_EQ(entry->code, row.code);
        // A row without a default text has its keyword checked but not its value.
        if (!row.defaultText) continue;
        CXEvalContext value;
        ASSERT_EQ(graphic.getProperty(0, row.code, value, CXTextSpan(), false), 1);
        // Defaults are listed as text, so the answer is brought into text form before the two are
        // compared.
        value.ensureText();
        EXPECT_EQ(value.text.view(), row.defaultText);
    }
}

TEST(GraphicProperties, ArrayKeysNameTheirProperties) {
    size_t count = 0;
    const CXArrayProperty *list = propertiesArrayOf(CT_GRAPHIC, count);
    ASSERT_NE(list, nullptr);
    // The exact count is pinned, so adding or removing a key means changing this number too.
    ASSERT_EQ(count, 42u);
    for (size_t i = 0; i < count; ++i) {
        std::string lower(list[i].key);
        // The cast keeps a negative char from reaching tolower, where it would be undefined
        // behaviour.
        for (char &c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
        const CXKeywordEntry *entry = keywordFind(KT_FACTOR, lower);
        ASSERT_NE(entry, nullptr) << lower;
        // "name" reads the short name.
        if (list[i].code == P_SHORT_NAME) continue;
        EXPECT_EQ(entry->code, list[i].code) << lower;
    }
}

// A setting that changes what the graphic shows redraws it, in its old and
// its new rect with what lies behind (under a locked screen that area joins
// the stack's pending area); one that changes nothing redraws nothing.
TEST(GraphicProperties, ASettingThatChangesTheGraphicRedrawsIt) {
    struct Case {
        const char *what;
        std::vector<std::pair<PropertyCode, const char *>> before;
        PropertyCode code;
        const char *value;
        bool redrawn;
    };
    // The rows expecting no redraw set a value the graphic already has, either from their own
    // before list, like the label "Hi", or from the start, like line size 1.
    const std::vector<Case> cases = {
        {"text style on a graphic without a line shows its name", {{P_LINESIZE, "0"}}, P_STYLE, "text", true},
        {"text style on a graphic with a line", {}, P_STYLE, "text", true},
        {"text style again", {{P_STYLE, "text"}}, P_STYLE, "text", false},
        {"the same style", {}, P_STYLE, "rectangle", false},
        {"showName set", {}, P_SHOWNAME, "true", true},
        {"showName left as it was", {}, P_SHOWNAME, "false", false},
        {"a new label", {}, P_LABEL, "Hi", true},
        {"the same label", {{P_LABEL, "Hi"}}, P_LABEL, "Hi", false},
        {"the same line size", {}, P_LINESIZE, "1", false},
        {"a filled polygon made smaller",
         {{P_STYLE, "polygon"}, {P_FILLED, "true"}, {P_POINTS, "10,20\n110,20\n110,60"}},
         P_POINTS, "10,20\n30,20\n30,40", true},
        {"a filled polygon's line made thinner",
         {{P_STYLE, "polygon"}, {P_FILLED, "true"}, {P_POINTS, "10,20\n110,20\n110,60"}, {P_LINESIZE, "12"}},
         P_LINESIZE, "1", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CXStack stack;
        stack.setRect(CXRect{0, 0, 400, 300});
        stack.open();
        CXGraphic g;
        g.setName("Shape");
        g.setOwner(&stack);
        g.setRect(CXRect{10, 20, 100, 40});
        g.open();
        // Applied in list order, and before the pending area is cleared below, so that only the
        // setting under test can leave an area behind.
        for (const auto &[code, value] : c.before) {
            CXEvalContext context;
            context.setText(CXTextSpan(value));
            ASSERT_EQ(g.setProperty(0, code, context, CXTextSpan(), CXTextSpan()), 1);
        }
        // Set after the last ASSERT in the loop: a failed ASSERT returns at once and would leave
        // this global locked for later tests. The checks from here on are EXPECTs, so the reset
        // below is reached.
        lockScreenCount = 1;
        stack.clearPendingRect();
        // Copied before the change, because the setting may move or resize the rect. Where it
        // shrinks within its old bounds, the expected union is the whole old rect.
        const CXRect old = g.getRect();
        CXEvalContext context;
        context.setText(CXTextSpan(c.value));
        EXPECT_EQ(g.setProperty(0, c.code, context, CXTextSpan(), CXTextSpan()), 1);
        CXRect area{};
        EXPECT_EQ(stack.getPendingRect(area), c.redrawn);
        if (c.redrawn) {
            EXPECT_EQ(area, rectUnion(old, g.getRect())) << "the old and the new rect";
        }
        lockScreenCount = 0;
        // The graphic closes before the stack that owns it.
        g.close();
        stack.clearPendingRect();
        stack.close();
    }
}
