// The embedded scrollbars of groups and fields through the control's shared
// steps: their properties, the pointer on their arrows, page areas and
// thumbs, offsets past the 16 bits, and slots emptied under a held mouse
// or left empty by a record.
#include "CXScrollbar.h"

#include "CXButton.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXField.h"
#include "CXGlobals.h"
#include "CXGroup.h"
#include "CXPropertyCodes.h"
#include "CXStack.h"
#include "CXStream.h"
#include "CXTools.h"
#include "../fields/OpenField.h"
#include "../stacks/StackFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

int set(CXObject &o, PropertyCode code, const char *value) {
    CXEvalContext context;
    context.setText(CXTextSpan(value));
    return o.setProperty(0, code, context, CXTextSpan(), CXTextSpan());
}

// One owner of embedded scrollbars, open, with content 'length' pixels
// tall in a 100-pixel-high view.
struct Owner {
    virtual ~Owner() = default;
    virtual CXControl &control() = 0;
    virtual CXScrollbar *vBar() = 0;
    virtual CXScrollbar *hBar() = 0;
    virtual int32_t vScroll() = 0;
    virtual int32_t maxVScroll() = 0;
    virtual uint16_t width() = 0;
};

// A locked group 100 x 100 without a border over one button 100 wide (not
// a scrollbar: a record would take that for an embedded one).
template <class Group = CXGroup>
struct GroupOwner : Owner {
    CXStack stack;
    Group group;
    explicit GroupOwner(uint16_t length) {
        group.setOwner(&stack);
        auto *child = new CXButton;
        child->setRect(CXRect{0, 0, 100, length});
        group.appendControl(child);
        set(group, P_LOCKLOCATION, "true");
        set(group, P_SHOWBORDER, "false");
        group.setRect(CXRect{0, 0, 100, 100});
        group.open();
    }
    ~GroupOwner() override {
        if (group.getOpenCount()) group.close();
    }
    CXControl &control() override { return group; }
    CXScrollbar *vBar() override { return group.getVScrollbar(); }
    CXScrollbar *hBar() override { return group.getHScrollbar(); }
    int32_t vScroll() override { return group.getVScroll(); }
    int32_t maxVScroll() override { return int32_t(group.getFormattedRect().height) - group.contentRect().height; }
    uint16_t width() override { return group.getScrollbarWidth(); }
};

// A field of lines 20 high; length / 20 lines.
struct FieldOwner : Owner {
    CXStack stack;
    std::unique_ptr<OpenField> f;
    explicit FieldOwner(uint16_t length) {
        std::string text;
        for (int i = 1; i <= length / 20; ++i) text += "l" + std::to_string(i) + "\n";
        f = std::make_unique<OpenField>(text.c_str());
        f->field.setOwner(&stack);
    }
    CXControl &control() override { return f->field; }
    CXScrollbar *vBar() override { return f->field.getVScrollbar(); }
    CXScrollbar *hBar() override { return f->field.getHScrollbar(); }
    int32_t vScroll() override { return f->field.getVScroll(); }
    int32_t maxVScroll() override { return f->field.getMaxVScroll(); }
    uint16_t width() override { return uint16_t(std::stoi(f->get(P_SCROLLBARWIDTH))); }
};

// A group that hides its vertical scrollbar as it follows it, as a
// scrollbarDrag handler may: the scrollbar is still inside its own press
// or move then.
struct HidingGroup : CXGroup {
    bool hideNext = false;
    void readScrollbars() override {
        CXGroup::readScrollbars();
        if (!hideNext) return;
        hideNext = false;
        set(*this, P_VSCROLLBAR, "false");
    }
};


enum class Kind { Group, Field };

std::unique_ptr<Owner> make(Kind kind, uint16_t length) {
    if (kind == Kind::Group) return std::make_unique<GroupOwner<>>(length);
    return std::make_unique<FieldOwner>(length);
}

const char *name(Kind kind) { return kind == Kind::Group ? "group" : "field"; }

struct Browse : ::testing::Test {
    uint32_t savedTool = currentTool;
    CXErrorLog exec;
    CXErrorLog *savedLog = execErrors;
    void SetUp() override {
        currentTool = T_BROWSE;
        execErrors = &exec;
    }
    void TearDown() override {
        currentTool = savedTool;
        execErrors = savedLog;
        scrollbarMode = SP_NONE;
    }
    std::string error() { return std::string(exec.getText().view()).substr(0, 3); }
};

// A point inside the bar, 'along' pixels from its top (negative: from its
// bottom).
void pointAt(CXControl &owner, CXScrollbar &bar, int along) {
    const CXRect r = bar.getRect();
    const int y = along >= 0 ? r.y + along : r.y + r.height + along;
    owner.onMouseMove(int16_t(r.x + r.width / 2), int16_t(y));
}

}  // namespace

// Each step of a sequence of settings, run on both owners: the result, the
// error recorded, and whether the slot is filled afterwards.
TEST_F(Browse, ScrollbarPropertiesShowHideAndSize) {
    struct Step {
        PropertyCode code;
        const char *value;
        int result;
        const char *error;
        bool vShown, hShown;
        int width;  // -1: unchanged from the step before
    };
    const Step steps[] = {
        {P_VSCROLLBAR, "true", 1, "", true, false, -1},
        {P_VSCROLLBAR, "true", 1, "", true, false, -1},
        {P_VSCROLLBAR, "sometimes", 0, "318", true, false, -1},
        {P_HSCROLLBAR, "1", 0, "318", true, false, -1},
        {P_HSCROLLBAR, "true", 1, "", true, true, -1},
        {P_SCROLLBARWIDTH, "17", 1, "", true, true, 17},
        {P_SCROLLBARWIDTH, "70000", 0, "183", true, true, 17},
        {P_SCROLLBARWIDTH, "-1", 0, "183", true, true, 17},
        {P_SCROLLBARWIDTH, "wide", 0, "183", true, true, 17},
        {P_HSCROLLBAR, "false", 1, "", true, false, 17},
        {P_VSCROLLBAR, "false", 1, "", false, false, 17},
    };
    for (Kind kind : {Kind::Group, Kind::Field}) {
        auto o = make(kind, 400);
        CXScrollbar *firstV = nullptr;
        int step = 0;
        for (const Step &s : steps) {
            SCOPED_TRACE(std::string(name(kind)) + " step " + std::to_string(step++));
            exec.clear();
            const uint16_t before = o->width();
            EXPECT_EQ(set(o->control(), s.code, s.value), s.result);
            EXPECT_EQ(error(), s.error);
            EXPECT_EQ(o->vBar() != nullptr, s.vShown);
            EXPECT_EQ(o->hBar() != nullptr, s.hShown);
            EXPECT_EQ(o->width(), s.width < 0 ? before : s.width);
            if (o->vBar()) {
                if (!firstV) firstV = o->vBar();
                EXPECT_EQ(o->vBar(), firstV) << "one scrollbar, however often shown";
                EXPECT_TRUE(o->vBar()->getStateBit(OS_NO_MESSAGES));
                EXPECT_EQ(o->vBar()->getOwner(), &o->control());
                EXPECT_EQ(o->vBar()->getRect().width, o->width()) << "laid out to the width";
            }
        }
    }
}

// Clicks on the arrows and page areas, then a thumb drag to the far end,
// on both owners; offsets as the scrollbar's line and page say.
TEST_F(Browse, ArrowsPageAreasAndThumbScrollTheOwner) {
    for (Kind kind : {Kind::Group, Kind::Field}) {
        SCOPED_TRACE(name(kind));
        auto o = make(kind, 1000);
        CXControl &c = o->control();
        ASSERT_EQ(set(c, P_VSCROLLBAR, "true"), 1);
        CXScrollbar *bar = o->vBar();
        ASSERT_NE(bar, nullptr);
        const int32_t line = int32_t(bar->getLineInc());
        const int32_t page = int32_t(bar->getPageInc());
        ASSERT_GT(line, 0);
        ASSERT_GT(page, line);
        struct Click {
            int along;
            int32_t expected;
        };
        const int arrow = 5;
        const Click clicks[] = {
            {-arrow, line},      // down arrow
            {-arrow, 2 * line},  // again
            {arrow, line},       // up arrow
            {-30, page},         // page area below the thumb: a page less the line it keeps
        };
        int n = 0;
        for (const Click &k : clicks) {
            SCOPED_TRACE(n++);
            pointAt(c, *bar, k.along);
            EXPECT_TRUE(c.onMouseDown(1));
            EXPECT_TRUE(c.getStateBit(CS_VSCROLL_MOUSE)) << "the scrollbar holds the mouse";
            EXPECT_TRUE(c.onMouseUp(1));
            EXPECT_FALSE(c.getStateBit(CS_VSCROLL_MOUSE));
            EXPECT_EQ(o->vScroll(), k.expected);
            EXPECT_EQ(int32_t(bar->getThumbPosition()), k.expected);
        }
        // The thumb dragged past the bottom ends at the last offset.
        const CXRect thumb = bar->getThumbRect(bar->getThumbPosition());
        const int16_t x = int16_t(bar->getRect().x + bar->getRect().width / 2);
        c.onMouseMove(x, int16_t(thumb.y + 2));
        EXPECT_TRUE(c.onMouseDown(1));
        c.onMouseMove(x, int16_t(bar->getRect().y + bar->getRect().height + 200));
        EXPECT_TRUE(c.onMouseUp(1));
        EXPECT_EQ(o->vScroll(), o->maxVScroll());
    }
}

// Offsets and deltas are 32-bit: neither the property nor the control's
// scrolling cuts them to 16 bits (70000 is 4464 in 16).
TEST_F(Browse, OffsetsBeyondSixteenBits) {
    struct Case {
        Kind kind;
        uint16_t length;
        const char *value;
        int32_t expected;  // -1: the last offset
    };
    const Case cases[] = {
        {Kind::Group, 5000, "70000", -1},  // 4900, not 4464
        {Kind::Group, 5000, "-70000", 0},
        {Kind::Group, 5000, "4464", 4464},
        {Kind::Field, 65000, "70000", -1},
        {Kind::Field, 65000, "4464", 4464},
        {Kind::Field, 65000, "-1", 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(std::string(name(k.kind)) + " " + k.value);
        auto o = make(k.kind, k.length);
        ASSERT_EQ(set(o->control(), P_VSCROLLBAR, "true"), 1);
        const int32_t last = o->maxVScroll();
        ASSERT_GT(last, 4464);
        const int32_t expected = k.expected < 0 ? last : k.expected;
        EXPECT_EQ(set(o->control(), P_VSCROLL, k.value), 1);
        EXPECT_EQ(o->vScroll(), expected);
        EXPECT_EQ(int32_t(o->vBar()->getThumbPosition()), expected);
        EXPECT_EQ(set(o->control(), P_VSCROLL, "ten"), 0) << "a bad offset is refused";
        EXPECT_EQ(o->vScroll(), expected);
        // The control's own scrolling, by a delta past 16 bits.
        set(o->control(), P_VSCROLL, "0");
        o->control().scrollVertically(70000, true);
        EXPECT_EQ(o->vScroll(), std::min<int32_t>(70000, last));
        o->control().scrollVertically(-70000, true);
        EXPECT_EQ(o->vScroll(), 0);
    }
}

// A scrollbar hidden while it holds the mouse: the moves and the release
// that follow find no scrollbar and let go.
TEST_F(Browse, HidingTheScrollbarThatHoldsTheMouse) {
    for (Kind kind : {Kind::Group, Kind::Field}) {
        SCOPED_TRACE(name(kind));
        auto o = make(kind, 1000);
        CXControl &c = o->control();
        ASSERT_EQ(set(c, P_VSCROLLBAR, "true"), 1);
        CXScrollbar *bar = o->vBar();
        const CXRect r = bar->getRect();
        const CXRect thumb = bar->getThumbRect(bar->getThumbPosition());
        c.onMouseMove(int16_t(r.x + r.width / 2), int16_t(thumb.y + 2));
        ASSERT_TRUE(c.onMouseDown(1));
        ASSERT_TRUE(c.getStateBit(CS_VSCROLL_MOUSE));
        const int32_t held = o->vScroll();
        ASSERT_EQ(set(c, P_VSCROLLBAR, "false"), 1);
        EXPECT_EQ(o->vBar(), nullptr);
        EXPECT_FALSE(c.getStateBit(CS_VSCROLL_MOUSE));
        c.onMouseMove(int16_t(r.x + r.width / 2), int16_t(thumb.y + 40));
        c.onMouseUp(1);
        EXPECT_EQ(o->vScroll(), held) << "nothing scrolls without the scrollbar";
        EXPECT_FALSE(c.getStateBit(CS_VSCROLL_MOUSE));
    }
}

// A group record whose vScrollbar flag is set but that carries no
// scrollbar: the slot stays empty and nothing reaches for it, until the
// flag is set again, which fills it.
TEST_F(Browse, ARecordWithTheFlagButNoScrollbar) {
    GroupOwner<> g(1000);
    g.group.close();
    WrittenBytes out;
    ASSERT_EQ(g.group.save(&out.stream), 0);
    std::vector<uint8_t> bytes = out.bytes();
    // The flags word, big-endian, patched to carry the vScrollbar bit.
    const uint32_t flags = g.group.getFlags();
    std::vector<size_t> at;
    for (size_t i = 1; i + 4 <= bytes.size(); ++i)
        if (bytes[i] == uint8_t(flags >> 24) && bytes[i + 1] == uint8_t(flags >> 16) &&
            bytes[i + 2] == uint8_t(flags >> 8) && bytes[i + 3] == uint8_t(flags))
            at.push_back(i);
    ASSERT_EQ(at.size(), 1u) << "the flags word appears once";
    bytes[at[0] + 1] |= uint8_t(GF_VSCROLLBAR >> 16);
    bytes.push_back(4);
    CXStream *stream =
        osStreamOpenMemory(CXTextSpan(reinterpret_cast<const char *>(bytes.data() + 1), uint32_t(bytes.size() - 1)));
    CXGroup back;
    back.setOwner(&g.stack);
    ASSERT_EQ(back.load(stream, "2.3"), 0);
    osStreamClose(stream);
    ASSERT_TRUE(back.getFlag(GF_VSCROLLBAR));
    ASSERT_EQ(back.getVScrollbar(), nullptr);
    back.open();
    // Where the scrollbar would be: moves, presses, releases and double
    // clicks, the offset property, the width and a save.
    back.onMouseMove(90, 95);
    back.onMouseDown(1);
    back.onMouseUp(1);
    back.onDoubleDown(1);
    back.onDoubleUp(1);
    EXPECT_FALSE(back.getStateBit(CS_VSCROLL_MOUSE));
    EXPECT_EQ(set(back, P_VSCROLL, "50"), 1);
    EXPECT_EQ(back.getVScroll(), 50);
    EXPECT_EQ(set(back, P_SCROLLBARWIDTH, "18"), 1);
    WrittenBytes again;
    EXPECT_EQ(back.save(&again.stream), 0);
    // Set again, the flag (unchanged) fills the slot.
    EXPECT_EQ(set(back, P_VSCROLLBAR, "true"), 1);
    ASSERT_NE(back.getVScrollbar(), nullptr);
    // An open group takes the new scrollbar's thickness for its width.
    EXPECT_EQ(back.getScrollbarWidth(), back.getVScrollbar()->getThickness());
    EXPECT_EQ(back.getVScrollbar()->getRect().width, back.getScrollbarWidth());
    back.close();
}


TEST_F(Browse, HiddenByTheOwnerInsideTheScrollbarsOwnEvent) {
    enum Event { ArrowPress, PagePress, ThumbMove };
    for (Event event : {ArrowPress, PagePress, ThumbMove}) {
        SCOPED_TRACE(int(event));
        GroupOwner<HidingGroup> owner(1000);
        HidingGroup &group = owner.group;
        ASSERT_EQ(set(group, P_VSCROLLBAR, "true"), 1);
        CXScrollbar *bar = group.getVScrollbar();
        const CXRect r = bar->getRect();
        const CXRect thumb = bar->getThumbRect(bar->getThumbPosition());
        const int16_t x = int16_t(r.x + r.width / 2);
        const int16_t y = int16_t(event == ArrowPress ? r.y + r.height - 5
                                  : event == PagePress ? r.y + r.height - 30
                                                       : thumb.y + 2);
        group.onMouseMove(x, y);
        if (event != ThumbMove) group.hideNext = true;
        EXPECT_TRUE(group.onMouseDown(1));
        if (event == ThumbMove) {
            group.hideNext = true;
            group.onMouseMove(x, int16_t(y + 20));
        }
        EXPECT_FALSE(group.hideNext) << "the owner followed the scrollbar";
        EXPECT_EQ(group.getVScrollbar(), nullptr);
        EXPECT_FALSE(group.getStateBit(CS_VSCROLL_MOUSE));
        const int32_t after = group.getVScroll();
        EXPECT_GT(after, 0);
        group.onMouseMove(x, int16_t(y + 40));
        group.onMouseUp(1);
        EXPECT_EQ(group.getVScroll(), after);
    }
}
