// The scrollbars groups and fields embed: made and deleted with their
// hScrollbar and vScrollbar, laid out along their edges, sending no
// messages, scrolling their owner when clicked, and stored inside the
// group's record (not as children).
#include "CXScrollbar.h"

#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXField.h"
#include "CXGroup.h"
#include "CXPropertyCodes.h"
#include "CXStack.h"
#include "CXStream.h"
#include "CXTools.h"
#include "../fields/OpenField.h"
#include "../stacks/StackFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

int set(CXObject &o, PropertyCode code, const char *value) {
    CXEvalContext context;
    context.setText(CXTextSpan(value));
    return o.setProperty(0, code, context, CXTextSpan(), CXTextSpan());
}

// A locked group 100 x 100 at 0,0 (no border) over one child 100 x 400:
// 300 pixels to scroll vertically.
struct ScrollingGroup {
    CXStack stack;
    CXGroup group;
    uint32_t savedTool = currentTool;
    ScrollingGroup() {
        currentTool = T_BROWSE;
        group.setOwner(&stack);
        auto *child = new CXScrollbar;
        child->setRect(CXRect{0, 0, 100, 400});
        group.appendControl(child);
        set(group, P_LOCKLOCATION, "true");
        set(group, P_SHOWBORDER, "false");
        group.setRect(CXRect{0, 0, 100, 100});
    }
    ~ScrollingGroup() {
        if (group.getOpenCount()) group.close();
        currentTool = savedTool;
        scrollbarMode = SP_NONE;
    }
};

}  // namespace

TEST(EmbeddedScrollbars, TheGroupsFlagsMakeAndDeleteThem) {
    ScrollingGroup g;
    EXPECT_EQ(g.group.getVScrollbar(), nullptr);
    ASSERT_EQ(set(g.group, P_VSCROLLBAR, "true"), 1);
    CXScrollbar *bar = g.group.getVScrollbar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->getStateBit(OS_NO_MESSAGES));
    EXPECT_FALSE(bar->getFlag(OF_TRAVERSAL));
    EXPECT_EQ(bar->getOwner(), &g.group);
    EXPECT_EQ(bar->getRect(), (CXRect{80, 0, 20, 100}));
    set(g.group, P_VSCROLLBAR, "true");
    EXPECT_EQ(g.group.getVScrollbar(), bar) << "set twice, still one";
    set(g.group, P_HSCROLLBAR, "true");
    ASSERT_NE(g.group.getHScrollbar(), nullptr);
    // They meet in the corner.
    EXPECT_EQ(g.group.getHScrollbar()->getRect(), (CXRect{0, 80, 81, 20}));
    EXPECT_EQ(g.group.getVScrollbar()->getRect(), (CXRect{80, 0, 20, 81}));
    set(g.group, P_HSCROLLBAR, "false");
    EXPECT_EQ(g.group.getHScrollbar(), nullptr);
    EXPECT_EQ(g.group.countChildren(), 1u);
}

TEST(EmbeddedScrollbars, ClicksAndDragsScrollTheGroup) {
    ScrollingGroup g;
    set(g.group, P_VSCROLLBAR, "true");
    g.group.open();
    CXScrollbar *bar = g.group.getVScrollbar();
    ASSERT_NE(bar, nullptr);
    // The thumb is the 100 pixels the content shows.
    EXPECT_EQ(bar->getThumbSize(), 100);
    // A click on the down arrow scrolls by a line (8 without a textHeight).
    g.group.onMouseMove(90, 95);
    EXPECT_TRUE(g.group.onMouseDown(1));
    EXPECT_TRUE(g.group.onMouseUp(1));
    EXPECT_EQ(g.group.getVScroll(), 8);
    EXPECT_EQ(bar->getThumbPosition(), 8);
    // The vScroll property moves the thumb along.
    set(g.group, P_VSCROLL, "100");
    EXPECT_EQ(bar->getThumbPosition(), 100);
    // A drag of the thumb by 10 pixels of the 61-pixel track (100 less both
    // arrows, plus one) scrolls by that share of the range (the child and
    // the group's margins).
    const double range = bar->getEndValue() - bar->getStartValue();
    EXPECT_GE(range, 400);
    const CXRect thumb = bar->getThumbRect(bar->getThumbPosition());
    g.group.onMouseMove(90, int16_t(thumb.y + 2));
    g.group.onMouseDown(1);
    g.group.onMouseMove(90, int16_t(thumb.y + 12));
    g.group.onMouseUp(1);
    EXPECT_EQ(g.group.getVScroll(), int32_t(100 + range * 10 / 61));
    EXPECT_FALSE(g.group.getStateBit(CS_VSCROLL_MOUSE));
}

TEST(EmbeddedScrollbars, TheGroupRecordKeepsThemOutsideTheChildren) {
    ScrollingGroup g;
    set(g.group, P_VSCROLLBAR, "true");
    set(g.group, P_HSCROLLBAR, "true");
    WrittenBytes out;
    ASSERT_EQ(g.group.save(&out.stream), 0);
    Bytes bytes = out.bytes();
    ASSERT_FALSE(bytes.empty());
    bytes.push_back(4);
    CXStream *stream = osStreamOpenMemory(CXTextSpan(reinterpret_cast<const char *>(bytes.data() + 1),
                                                     uint32_t(bytes.size() - 1)));
    CXGroup back;
    back.setOwner(&g.stack);
    ASSERT_EQ(back.load(stream, "2.3"), 0);
    osStreamClose(stream);
    EXPECT_EQ(back.countChildren(), 1u);
    ASSERT_NE(back.getVScrollbar(), nullptr);
    ASSERT_NE(back.getHScrollbar(), nullptr);
    EXPECT_TRUE(back.getVScrollbar()->getStateBit(OS_NO_MESSAGES));
    EXPECT_EQ(back.getScrollbarWidth(), 20);
    WrittenBytes again;
    ASSERT_EQ(back.save(&again.stream), 0);
    EXPECT_EQ(again.bytes(), out.bytes());
    // A copy of the group copies them too.
    CXGroup copy(back);
    ASSERT_NE(copy.getVScrollbar(), nullptr);
    EXPECT_NE(copy.getVScrollbar(), back.getVScrollbar());
    EXPECT_EQ(copy.getVScrollbar()->getOwner(), &copy);
}

TEST(EmbeddedScrollbars, AFieldScrollsByItsScrollbar) {
    CXStack stack;
    const uint32_t savedTool = currentTool;
    currentTool = T_BROWSE;
    std::string text;
    for (int i = 1; i <= 30; ++i) text += "line " + std::to_string(i) + "\n";
    OpenField f(text.c_str());
    f.field.setOwner(&stack);
    ASSERT_EQ(f.set(P_VSCROLLBAR, "true"), 1);
    CXScrollbar *bar = f.field.getVScrollbar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->getStateBit(OS_NO_MESSAGES));
    const CXRect textRect = f.field.getTextRect();
    EXPECT_EQ(bar->getRect().x, int32_t(textRect.x) + textRect.width);
    EXPECT_EQ(bar->getThumbSize(), textRect.height);
    // The down arrow's press steps by a line: the field's textHeight.
    const CXRect barRect = bar->getRect();
    const int16_t x = int16_t(barRect.x + 10), y = int16_t(barRect.y + barRect.height - 5);
    f.field.onMouseMove(x, y);
    EXPECT_TRUE(f.field.onMouseDown(1));
    EXPECT_TRUE(f.field.onMouseUp(1));
    EXPECT_EQ(f.field.getVScroll(), 20);
    // Scrolling the field moves the thumb.
    f.field.setScroll(true, 100);
    EXPECT_EQ(bar->getThumbPosition(), 100);
    ASSERT_EQ(f.set(P_VSCROLLBAR, "false"), 1);
    EXPECT_EQ(f.field.getVScrollbar(), nullptr);
    currentTool = savedTool;
    scrollbarMode = SP_NONE;
}
