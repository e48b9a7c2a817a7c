// Text style words both ways and the text property setter and getter.
#include "CXTextStyle.h"

#include "CXErrorLog.h"
#include "CXGlobals.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextStyle, StyleFromWords) {
    const struct {
        const char *text;
        bool ok;
        uint16_t style;
    } cases[] = {
        {"", true, 0x55},
        {"plain", true, 0x55},
        {"bold,italic", true, 0x157},
        {"Bold, Italic", true, 0x157},
        {"bold,  italic", true, 0x157},
        {"box,threedbox", true, 0x855},
        {"threedbox,box", true, 0x455},
        {"bold,plain,underline", true, 0x1055},
        {"bold,mixed", true, 0x55},
        {"undefined", true, 0x50},          // the weight word comes first
        {"expanded", true, 0x75},
        {"ultraexpanded,ultrabold", true, 0x99},
        {"condensed,oblique", true, 0x235},
        {"italic,oblique", true, 0x355},
        {"strikeout,group,underline", true, 0x7055},
        {"bolder", false, 0},
        {"bold,", false, 0},
        {"bold, ", false, 0},
        {"bold,,italic", false, 0},
        {"bold ,italic", false, 0},          // blanks are skipped only after commas
        {" bold", false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        uint16_t style = 0x1234;
        ASSERT_EQ(textStyleFromText(c.text, style), c.ok);
        EXPECT_EQ(style, c.ok ? c.style : 0x1234);
    }
}

TEST(TextStyle, StyleToWords) {
    const struct {
        uint16_t style;
        const char *text;
    } cases[] = {
        {0x55, "plain"},
        {0x157, "bold,italic"},
        {0x75, "expanded"},
        {0x357, "bold,italic"},   // italic wins over oblique
        {0x255, "oblique"},
        {0x1055, "underline"},
        {0x7F57, "bold,italic,box,threedbox,underline,strikeout,group"},
        {0x35, "condensed"},
        {0x50, "undefined"},
        {0x5C, "undefined"},      // weight field 12
        {0xA5, "undefined"},      // width field 10
        {0x8055, "plain"},        // the field's private bit alone
        {0x0099, "ultrabold,ultraexpanded"},
    };
    std::string out = "previous";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.style);
        textStyleToText(c.style, out);
        EXPECT_EQ(out, c.text);
    }
}

// Every style the words can express reads back as the same style.  A width
// of 0 cannot: its word "undefined" is read as the weight word.
TEST(TextStyle, WordsRoundTrip) {
    const uint16_t slants[] = {0, TS_ITALIC, TS_OBLIQUE};
    const uint16_t boxes[] = {0, TS_BOX, TS_THREED_BOX};
    std::string text;
    int checked = 0;
    for (uint16_t weight = 0; weight < 10; ++weight)
        for (uint16_t width = 1; width < 10; ++width)
            for (uint16_t slant : slants)
                for (uint16_t box : boxes)
                    for (uint16_t rest = 0; rest < 8; ++rest) {
                        uint16_t style = uint16_t(weight | width << 4 | slant | box | rest << 12);
                        textStyleToText(style, text);
                        uint16_t back = 0;
                        ASSERT_TRUE(textStyleFromText(std::string_view(text), back)) << text;
                        ASSERT_EQ(back, style) << text;
                        ++checked;
                    }
    EXPECT_EQ(checked, 10 * 9 * 3 * 3 * 8);
}

TEST(TextStyle, FieldNamesAndSlants) {
    const struct {
        uint16_t style;
        uint16_t weight, width;
        const char *weightName, *widthName, *letter, *slant;
    } cases[] = {
        {0x55, 5, 5, "medium", "normal", "r", ""},
        {0x157, 7, 5, "bold", "normal", "i", "italic"},
        {0x283, 3, 8, "light", "extraexpanded", "o", "oblique"},
        {0x3FF, 15, 15, "undefined", "undefined", "i", "italic"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.style);
        EXPECT_EQ(textStyleGetWeight(c.style), c.weight);
        EXPECT_EQ(textStyleGetWidth(c.style), c.width);
        EXPECT_STREQ(textStyleWeightName(c.style), c.weightName);
        EXPECT_STREQ(textStyleWidthName(c.style), c.widthName);
        EXPECT_STREQ(textStyleSlantLetter(c.style), c.letter);
        EXPECT_STREQ(textStyleSlantWord(c.style), c.slant);
    }
}

struct Attributes {
    uint32_t flags = 0x8;   // an unrelated flag that must survive
    CXTextSpan font = "helvetica";
    uint16_t height = 18;
    uint16_t size = 14;
    uint16_t style = TS_PLAIN;
};

// The property tests read what the setter records in an execution error log
// of their own.
class TextPropertyTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = execErrors;
        execErrors = &log;
    }
    void TearDown() override { execErrors = saved; }

    std::string logged() const {
        CXTextSpan text = log.getText();
        return std::string(text.text, text.length);
    }

    CXErrorLog log;
    CXErrorLog *saved = nullptr;
};

// The log line of an error without script position.
std::string errorLine(uint16_t code, const char *text) {
    std::string line = std::to_string(code) + ",0,0";
    if (*text) line += std::string(",") + text;
    return line;
}

TEST_F(TextPropertyTest, PropertySetAndGet) {
    const struct {
        uint16_t code;
        const char *text;
        bool ok;
        uint16_t error;
        const char *readBack;   // value after the set (the old value on failure)
    } cases[] = {
        {P_TEXT_ALIGN, "center", true, 0, "center"},
        {P_TEXT_ALIGN, "RIGHT", true, 0, "right"},
        {P_TEXT_ALIGN, "left", true, 0, "left"},
        {P_TEXT_ALIGN, "", true, 0, "left"},
        {P_TEXT_ALIGN, "middle", false, EE_TEXT_ALIGN, "right"},
        {P_TEXT_FONT, "Times", true, 0, "Times"},
        {P_TEXT_HEIGHT, "20", true, 0, "20"},
        {P_TEXT_HEIGHT, "abc", false, EE_TEXT_HEIGHT, "18"},
        {P_TEXT_HEIGHT, "-5", false, EE_TEXT_HEIGHT, "18"},
        {P_TEXT_HEIGHT, "40000", false, EE_TEXT_HEIGHT, "18"},
        {P_TEXT_SIZE, "12", true, 0, "12"},
        {P_TEXT_SIZE, "", true, 0, "0"},
        {P_TEXT_SIZE, "x", false, EE_TEXT_SIZE, "14"},
        {P_TEXT_STYLE, "bold,italic", true, 0, "bold,italic"},
        {P_TEXT_STYLE, "", true, 0, "plain"},
        {P_TEXT_STYLE, "bold,shiny", false, EE_TEXT_STYLE, "plain"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " \"" + c.text + "\"");
        Attributes a;
        a.flags |= TA_RIGHT;
        log.clear();
        ASSERT_EQ(textPropertySet(c.code, c.text, a.flags, a.font, a.height, a.size, a.style), c.ok);
        EXPECT_EQ(logged(), c.ok ? std::string() : errorLine(c.error, c.text));
        EXPECT_EQ(a.flags & ~uint32_t(TA_MASK), 0x8u);
        std::string value = "unset";
        ASSERT_TRUE(textPropertyGet(c.code, value, a.flags, a.font, a.height, a.size, a.style));
        EXPECT_EQ(value, c.readBack);
    }
}

TEST_F(TextPropertyTest, PropertyEdges) {
    Attributes a;
    std::string value = "kept";
    // Both alignment bits are no alignment: the value is left as it was.
    ASSERT_TRUE(textPropertyGet(P_TEXT_ALIGN, value, TA_CENTER | TA_RIGHT, a.font, a.height,
                                a.size, a.style));
    EXPECT_EQ(value, "kept");

    // Codes that are not text properties are refused both ways.
    EXPECT_FALSE(textPropertySet(207, "1", a.flags, a.font, a.height, a.size, a.style));
    EXPECT_FALSE(textPropertyGet(213, value, a.flags, a.font, a.height, a.size, a.style));

    // While errors are suppressed a failure is still a failure, but not recorded.
    log.clear();
    ++errorSuppressCount;
    EXPECT_FALSE(textPropertySet(P_TEXT_STYLE, "shiny", a.flags, a.font, a.height, a.size, a.style));
    --errorSuppressCount;
    EXPECT_EQ(logged(), "");
    EXPECT_EQ(a.style, TS_PLAIN);

    // Without an execution error log (before start-up) a bad value still fails.
    execErrors = nullptr;
    EXPECT_FALSE(textPropertySet(P_TEXT_SIZE, "big", a.flags, a.font, a.height, a.size, a.style));
    EXPECT_EQ(a.size, 14);
    execErrors = &log;
    EXPECT_EQ(logged(), "");
}

}  // namespace
