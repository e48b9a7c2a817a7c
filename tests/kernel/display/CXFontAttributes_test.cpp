// An object's effective font: found up its owners through the stack's font
// table, the default stack for an object without an owner, helvetica 14 at
// the top; the height from textHeight or the size; the record loaded once
// through the dispatcher's font list; the metrics of a loaded font, and a
// measure from the size without one.
#include <gtest/gtest.h>

#include "CXControl.h"
#include "CXDispatch.h"
#include "CXFontList.h"
#include "CXGlobals.h"
#include "CXStack.h"
#include "CXTextStyle.h"

#include <string>
#include <vector>

namespace {

constexpr uint16_t boldStyle = TS_WEIGHT_BOLD | (TS_WIDTH_NORMAL << 4);

class Plain : public CXControl {
public:
    ChunkType getType() const override { return CT_GRAPHIC; }
    const char *getTypeName() const override { return "graphic"; }
    CXControl *clone(bool, uint16_t) override { return new Plain(*this); }
};

// Every font the list loads is recorded; its ascent is the size less 3,
// its descent a fifth of the size, plus one for bold faces.
std::vector<std::string> loads;
void recordingLoad(const std::string &name, uint16_t &size, uint16_t style, CXFont &font) {
    loads.push_back(name + " " + std::to_string(size) + " " + std::to_string(style));
    font.ascent = int16_t(size - 3);
    font.descent = int16_t(size / 5 + (style == boldStyle ? 1 : 0));
}

class FontAttributes : public testing::Test {
protected:
    void SetUp() override {
        savedServer = fontServer;
        fontServer = CXFontServer{};
        fontServer.load = recordingLoad;
        loads.clear();
        dispatcher = new CXDispatch;
        stack = new CXStack;
        stack->setOwner(dispatcher);
        dispatcher->addStack(stack);
        group = new Plain;
        group->setOwner(stack);
        control = new Plain;
        control->setOwner(group);
    }
    void TearDown() override {
        delete control;
        delete group;
        delete dispatcher;
        dispatcher = nullptr;
        defaultStack = nullptr;
        fontServer = savedServer;
    }
    static void giveFont(CXObject *o, CXStack *table, const char *name, uint16_t size, uint16_t style) {
        o->setFontIndex(table->findOrAddFont(CXTextSpan(name), size, style));
        o->setFlag(true, OF_HAS_FONT);
    }
    CXFontServer savedServer;
    CXStack *stack = nullptr;
    Plain *group = nullptr;
    Plain *control = nullptr;
};

TEST_F(FontAttributes, TheFirstOwnerWithAFontOfItsOwnGivesIt) {
    struct Case {
        const char *what;
        bool stackFont, groupFont, controlFont;
        uint16_t textHeight;
        const char *name;
        uint16_t size, style, height;
    } const cases[] = {
        {"nobody: the top's", false, false, false, 0, "helvetica", 14, TS_PLAIN, 18},
        {"the stack's", true, false, false, 0, "times", 20, boldStyle, 26},
        {"the group's over the stack's", true, true, false, 0, "courier", 10, TS_PLAIN, 13},
        {"its own over all", true, true, true, 0, "lucida", 33, TS_PLAIN, 44},
        {"its own height", true, false, false, 30, "times", 20, boldStyle, 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        stack->setFlag(c.stackFont, OF_HAS_FONT);
        group->setFlag(c.groupFont, OF_HAS_FONT);
        control->setFlag(c.controlFont, OF_HAS_FONT);
        if (c.stackFont) giveFont(stack, stack, "times", 20, boldStyle);
        if (c.groupFont) giveFont(group, stack, "courier", 10, TS_PLAIN);
        if (c.controlFont) giveFont(control, stack, "lucida", 33, TS_PLAIN);
        control->setTextHeight(c.textHeight);
        CXTextSpan name;
        uint16_t height = 0, size = 0, style = 0;
        CXFont *font = nullptr;
        control->getFontAttributes(name, height, size, style, font);
        EXPECT_EQ(std::string(name.view()), c.name);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(style, c.style);
        EXPECT_EQ(height, c.height);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->ascent, c.size - 3) << "the record loaded for that name and size";
        EXPECT_EQ(control->getFont(), font);
    }
    // Each distinct font loaded once, however often it was asked for.
    EXPECT_EQ(loads, (std::vector<std::string>{"helvetica 14 85", "times 20 87", "courier 10 85", "lucida 33 85"}));
}

TEST_F(FontAttributes, AnObjectWithoutOwnerTakesTheDefaultStacksFont) {
    Plain lone;
    CXTextSpan name;
    uint16_t height = 0, size = 0, style = 0;
    CXFont *font = nullptr;
    lone.getFontAttributes(name, height, size, style, font);
    EXPECT_EQ(std::string(name.view()), "helvetica");
    giveFont(stack, stack, "times", 20, boldStyle);
    defaultStack = stack;
    lone.getFontAttributes(name, height, size, style, font);
    EXPECT_EQ(std::string(name.view()), "times");
    EXPECT_EQ(size, 20);
    // A stack without an owner that is itself the default stack ends at the
    // top instead of asking itself again.
    CXStack alone;
    defaultStack = &alone;
    alone.getFontAttributes(name, height, size, style, font);
    EXPECT_EQ(std::string(name.view()), "helvetica");
}

TEST_F(FontAttributes, MetricsComeFromTheLoadedFontOrFromTheSize) {
    giveFont(control, stack, "times", 20, boldStyle);
    int16_t ascent = 0, descent = 0;
    control->getFontMetrics(ascent, descent);
    EXPECT_EQ(ascent, 17);
    EXPECT_EQ(descent, 5);
    // Without a display nothing loads: the size gives the measure.
    fontServer.load = nullptr;
    struct Case {
        uint16_t size;
        int16_t ascent, descent;
    } const cases[] = {{14, 12, 3}, {7, 6, 1}, {1, 1, 0}, {60000, 28086, 8191}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        giveFont(control, stack, "unloaded", c.size, TS_PLAIN);
        control->getFontMetrics(ascent, descent);
        EXPECT_EQ(ascent, c.ascent);
        EXPECT_EQ(descent, c.descent);
    }
}

}  // namespace
