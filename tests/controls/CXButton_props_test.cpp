// The button's property table: each row named by its keyword, a new button
// answering each default; and the sizes a button's contents need.
#include "CXButton.h"

#include "CXButtonCardTest.h"

#include "CXEvalContext.h"
#include "CXKeywords.h"
#include "CXPropertyCodes.h"
#include "CXPropertyTable.h"
#include "CXRecordingDC.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string get(CXButton &button, PropertyCode code) {
    CXEvalContext value;
    if (button.getProperty(0, code, value, CXTextSpan(), false) != 1) return "failed";
    value.ensureText();
    return std::string(value.text.view());
}

int set(CXButton &button, PropertyCode code, const char *text) {
    CXEvalContext value;
    value.setText(CXTextSpan(text));
    return button.setProperty(0, code, value, CXTextSpan(), CXTextSpan());
}

TEST(ButtonProperties, TheRowsFollowTheKeywordsAndANewButtonAnswersTheirDefaults) {
    const CXPropertyTable<CXButton> &table = buttonPropertyTable();
    CXButton button;
    for (const CXPropertyRow<CXButton> &row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(table.find(row.code), &row);
        const CXKeywordEntry *entry = keywordFind(KT_FACTOR, row.name);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->type, KW_PROPERTY);
        EXPECT_EQ(entry->code, row.code);
        if (row.defaultText) {
            EXPECT_EQ(get(button, row.code), row.defaultText);
        }
    }
}

TEST(ButtonProperties, IconsTurnShowIconOnAndOff) {
    CXButton button;
    const struct Step {
        PropertyCode code;
        const char *value;
        const char *showIcon;
        bool hiliteIconStored;
    } steps[] = {
        {P_ICON, "2001", "true", false},
        {P_HILITEICON, "2002", "true", true},
        {P_ICON, "0", "true", true},
        {P_HILITEICON, "no such image", "false", false},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.value);
        ASSERT_EQ(set(button, s.code, s.value), 1);
        EXPECT_EQ(get(button, P_SHOWICON), s.showIcon);
        EXPECT_EQ(button.getFlag(BF_HAS_HILITE_ICON), s.hiliteIconStored);
    }
}

// The recording device measures a character as one pixel; the stand-in
// font is 12 up and 3 down.
TEST(ButtonProperties, FormattedSizesAddTheMarginsAndTheMarks) {
    CXRecordingDC dc;
    CXButton::measuringDC = &dc;
    const struct Case {
        const char *style;
        const char *mode;
        const char *label;
        const char *width, *height;
    } cases[] = {
        {"standard", "", "", "10", "23"},          // "Go": 2 + 4 + 4
        {"checkbox", "", "", "27", "23"},          // and the left margin and 13
        {"radiobutton", "", "Longer", "31", "23"},
        {"menu", "option", "", "28", "23"},        // and the 18 of the indicator
        {"menu", "cascade", "", "30", "23"},       // and its own height
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.style) + " " + c.mode);
        CXButton button;
        button.setName("Go");
        button.setRect(CXRect{0, 0, 100, 20});
        ASSERT_EQ(set(button, P_STYLE, c.style), 1);
        ASSERT_EQ(set(button, P_MENUMODE, c.mode), 1);
        ASSERT_EQ(set(button, P_LABEL, c.label), 1);
        EXPECT_EQ(get(button, P_FORMATTEDWIDTH), c.width);
        EXPECT_EQ(get(button, P_FORMATTEDHEIGHT), c.height);
    }
    CXButton::measuringDC = nullptr;
}

// The width a combobox needs is that of what its field shows now, typed
// since the label was last read.
class ComboWidth : public ButtonCardTest {};

TEST_F(ComboWidth, FollowsTheFieldsText) {
    CXRecordingDC dc;
    CXButton::measuringDC = &dc;
    CXButton *b = addMenuButton<CXButton>("combobox", "One\nTwo", CXRect{10, 10, 120, 22});
    ASSERT_NE(b->getComboField(), nullptr);
    EXPECT_EQ(get(*b, P_FORMATTEDWIDTH), "11") << "the first line: 3 + 4 + 4";
    b->showComboText("Typed words");
    EXPECT_EQ(get(*b, P_FORMATTEDWIDTH), "19");
    CXButton::measuringDC = nullptr;
    discard(b);
}

}  // namespace
