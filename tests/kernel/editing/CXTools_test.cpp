// Tool names, the tool a text names, and what a change of tool sets off.
#include "CXTools.h"

#include "CXGlobals.h"
#include "CXNames.h"
#include "CXObject.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The recording hooks capture nothing and write to these two variables instead, so a test has to
// reset them before each choice it checks.
std::vector<std::string> calls;
CXObject *cursorTarget = nullptr;

// Each hook adds one word when it runs, so comparing the list checks which hooks ran, how often
// and in what order.
CXToolChangeHooks recordingHooks() {
    CXToolChangeHooks h;
    h.clearUndo = [] { calls.push_back("undo"); };
    h.clearSelection = [] { calls.push_back("selection"); };
    h.dropPaintSelection = [] { calls.push_back("paint"); };
    h.readBackPaintPixmaps = [] { calls.push_back("readback"); };
    h.dropTextFocus = [] { calls.push_back("focus"); };
    h.resetCursor = [](CXObject *target) {
        cursorTarget = target;
        calls.push_back("cursor");
    };
    h.restartIdleTimers = [] { calls.push_back("idle"); };
    // The name is recorded along with the call, which shows that the message carries the name of
    // the new tool and not that of the old one.
    h.sendNewTool = [](CXObject *, const char *name) {
        calls.push_back(std::string("newTool ") + name);
        return ES_NORMAL;
    };
    return h;
}

TEST(CXTools, Names) {
    struct {
        uint32_t tool;
        const char *name;
    } cases[] = {{T_UNDEFINED, "undefined"}, {T_BROWSE, "browse"},          {T_REGULAR_POLYGON, "regular polygon"},
                 {T_TEXT, "text"},           {T_TEXT + 1, "undefined"},     {0xFFFFFFFF, "undefined"}};
    // Numbers beyond the last tool must give "undefined" and not read past the table, up to the
    // largest 32-bit value.
    for (auto &c : cases) EXPECT_STREQ(toolName(c.tool), c.name) << c.tool;
    // The names are the name table's own entries: the newTool parameter can
    // be compared by pointer with the table.
    for (uint32_t t = T_UNDEFINED; t <= T_LAST; ++t) EXPECT_EQ(toolName(t), nameText(uint16_t(t))) << t;
    // EXPECT_EQ on two char pointers compares addresses, unlike EXPECT_STREQ above, so an equal
    // copy of the text would fail here.
    EXPECT_EQ(toolName(T_LAST + 1), nameText(NE_UNDEFINED));
}

TEST(CXTools, ToolNamedByText) {
    // Every tool's own name chooses it.
    for (uint32_t t = T_BROWSE; t <= T_LAST; ++t) EXPECT_EQ(toolFromText(CXTextSpan(toolName(t))), t) << toolName(t);
    // Three letters are enough to tell the tools apart, as with "rec", "reg" and "rou", and what
    // follows is not checked: "browsing" still means browse. Two letters are too few, capitals do
    // not match, and "und" does not choose the undefined tool. Bytes above 127 must also be
    // handled without a match.
    struct {
        const char *text;
        uint32_t tool;
    } cases[] = {
        {"rec", T_RECTANGLE}, {"reg", T_REGULAR_POLYGON}, {"rou", T_ROUNDED_RECTANGLE},
        {"poi", T_POINTER},   {"pol", T_POLYGON},         {"browsing", T_BROWSE},
        {"ro", T_UNDEFINED},  {"", T_UNDEFINED},          {"und", T_UNDEFINED},
        {"Browse", T_UNDEFINED}, {"xyz", T_UNDEFINED},    {"\xff\xff\xff", T_UNDEFINED},
    };
    for (auto &c : cases) EXPECT_EQ(toolFromText(CXTextSpan(c.text)), c.tool) << c.text;
}

TEST(CXTools, ChoosingSetsOffTheToolChange) {
    CXObject target;
    toolChangeHooks = recordingHooks();
    // A tool of 0 means that the name decides. The pointer tool leaves out "selection", the select
    // tool leaves out "paint", and browse adds "idle" just before the message. The cursor is reset
    // before newTool is sent.
    struct Case {
        uint32_t from;
        uint32_t tool;
        const char *name;
        bool ok;
        uint32_t current;
        std::vector<std::string> calls;
    } cases[] = {
        {T_BROWSE, T_POINTER, "", true, T_POINTER,
         {"undo", "paint", "readback", "focus", "cursor", "newTool pointer"}},
        {T_BROWSE, T_SELECT, "", true, T_SELECT,
         {"undo", "selection", "readback", "focus", "cursor", "newTool select"}},
        {T_POINTER, T_BROWSE, "", true, T_BROWSE,
         {"undo", "selection", "paint", "readback", "focus", "cursor", "idle", "newTool browse"}},
        {T_BROWSE, 0, "rec", true, T_RECTANGLE,
         {"undo", "selection", "paint", "readback", "focus", "cursor", "newTool rectangle"}},
        {T_FIELD, T_FIELD, "", true, T_FIELD, {}},  // already in use: nothing happens
        {T_FIELD, 0, "field", true, T_FIELD, {}},
        {T_FIELD, 0, "ro", false, T_FIELD, {}},
        {T_FIELD, 0, "undefined", false, T_FIELD, {}},
        {T_FIELD, T_TEXT + 1, "", false, T_FIELD, {}},
    };
    for (const Case &c : cases) {
        currentTool = c.from;
        // A value that no case expects, so the check below proves that previousTool is written on
        // each call, even when the choice is refused or the tool is already in use.
        previousTool = T_HELP;
        calls.clear();
        cursorTarget = nullptr;
        EXPECT_EQ(toolChoose(&target, c.tool, CXTextSpan(c.name)), c.ok) << c.tool << c.name;
        EXPECT_EQ(currentTool, c.current) << c.tool << c.name;
        EXPECT_EQ(previousTool, c.from) << c.tool << c.name;
        EXPECT_EQ(calls, c.calls) << c.tool << c.name;
        if (!c.calls.empty()) {
            EXPECT_EQ(cursorTarget, &target);
        }
    }
    // Hooks and tools are globals and would carry over into the tests that run after this one.
    toolChangeHooks = CXToolChangeHooks{};
    currentTool = previousTool = T_BROWSE;
}

TEST(CXTools, ChoosingWithoutObjectWorld) {
    CXObject target;
    // Empty hooks must be skipped, not called: the tool still changes and the choice succeeds.
    toolChangeHooks = CXToolChangeHooks{};
    currentTool = T_BROWSE;
    EXPECT_TRUE(toolChoose(&target, T_PENCIL, CXTextSpan()));
    // A null target is accepted as well. The two choices go from browse to pencil to spray, so the
    // previous tool is pencil at the end.
    EXPECT_TRUE(toolChoose(nullptr, 0, CXTextSpan("spray")));
    EXPECT_EQ(currentTool, T_SPRAY);
    EXPECT_EQ(previousTool, T_PENCIL);
    currentTool = previousTool = T_BROWSE;
}

}  // namespace
