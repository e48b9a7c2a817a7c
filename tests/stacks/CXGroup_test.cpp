// The group: its stored record (round trip with a nested group, truncation,
// records it cannot read yet, nesting depth, old-file borders), the
// rectangle fitted around its children, radio behaviour and the hilited
// button, layer order and lookups among the children, the keyboard focus
// cycling inside it, and its flag properties.
#include "CXGroup.h"

#include "CXCard.h"
#include "CXButton.h"
#include "CXCodes.h"
#include "CXDispatch.h"
#include "CXFontList.h"
#include "CXStack.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXGeometry.h"
#include "CXGlobals.h"
#include "CXKeywords.h"
#include "CXPropertyTable.h"
#include "CXTools.h"
#include "CXStream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::string;

// The helpers build records by appending strings, which may hold zero bytes. A value above 127
// keeps its bit pattern through the cast to char.
Bytes u8(uint8_t v) { return Bytes(1, char(v)); }
// The high byte goes first whatever the byte order of the machine, so u16(0x1234) gives the bytes
// 12 34. The 32-bit helper puts its high half first in the same way.
Bytes u16(uint16_t v) { return u8(uint8_t(v >> 8)) + u8(uint8_t(v)); }
Bytes u32(uint32_t v) { return u16(uint16_t(v >> 16)) + u16(uint16_t(v)); }
// The length in front counts the closing zero byte as well: "Tools" becomes 00 06, five letters
// and 00, eight bytes in all. An empty string still takes three bytes.
Bytes str2(const char *s) { return u16(uint16_t(std::strlen(s) + 1)) + s + Bytes(1, '\0'); }

// A common object record without font, script, colours or extras.
Bytes objectRecord(uint32_t id, const char *name, uint32_t flags, int16_t x, int16_t y, uint16_t w, uint16_t h) {
    // The record takes 4 + (3 + name length) + 4 + 6 + 8 bytes, so 30 for a five-letter name. With
    // the mask, colour count and extras at zero, the rectangle follows them at once. The signed x
    // and y are cast so that negative positions keep their two's complement bits.
    return u32(id) + str2(name) + u32(flags)                   // id, name, flag word
           + u16(0) + u16(0) + u16(0)                          // slot mask, colour count, extras
           + u16(uint16_t(x)) + u16(uint16_t(y)) + u16(w) + u16(h); // rect
}

// The fixture: a group record (after its tag 5) holding one nested group.
const Bytes innerGroup = u8(TAG_GROUP)                                  // nested group tag
                         + objectRecord(1021, "Inner", 0x2800, 20, 30, 40, 50) // visible, traversalOn
                         + u8(TAG_GROUP_END);                           // no children
// The leading tag is left out because load() starts after it, while save() writes it. The length
// is 30 + 8 for the label + 8 for the margins + 32 for the nested group with both its tags + 1 for
// the end tag, 79 bytes. Label and margins are in the record because their flags are set in
// 0x286800; clearing a flag means dropping its fields too.
const Bytes outerRecord = objectRecord(1020, "Outer", 0x286800, 10, 20, 100, 90) // visible, traversalOn,
                                                                                  // radio, margins, label
                          + str2("Tools")                                      // label
                          + u16(2) + u16(3) + u16(5) + u16(7)                   // left, right, top, bottom margins
                          + innerGroup                                          // the only child
                          + u8(TAG_GROUP_END);
// The next record of the stack (a card) follows the group.
const Bytes nextRecordTag = u8(4);

// The span is made from a pointer and a length, so the zero bytes inside a record do not cut it
// short, and a truncated prefix ends exactly where the caller cut it.
CXStream *memoryStream(const Bytes &bytes) {
    return osStreamOpenMemory(CXTextSpan(bytes.data(), uint32_t(bytes.size())));
}

// Saves through a real temporary file and reads it back in blocks. When no file can be made the
// answer is a plain sentence, which equals no record, so the comparing test fails instead of
// crashing.
Bytes savedBytes(CXGroup &group) {
    CXStream stream;
    stream.file = std::tmpfile();
    if (!stream.file) return "no temporary file";
    // This has to be an EXPECT: the ASSERT macros return without a value and do not compile in a
    // function that returns a string.
    EXPECT_EQ(group.save(&stream), 0);
    std::fflush(stream.file);
    // The C library requires a flush or a change of position between writing and reading the same
    // file; the rewind also brings the position back to the first byte.
    std::rewind(stream.file);
    Bytes out;
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, stream.file)) > 0) out.append(buffer, n);
    // Closing a file made by tmpfile() also deletes it.
    std::fclose(stream.file);
    return out;
}

// Loads bytes into the group; the status, and where the stream stopped.
int loadFrom(CXGroup &group, const Bytes &bytes, const char *version = "2.7", uint32_t *stoppedAt = nullptr) {
    // A stream that cannot be opened gives -1, so tests expecting status 0 fail on it. The bytes
    // belong to the caller and outlive the stream, which is closed before the return.
    CXStream *stream = memoryStream(bytes);
    if (!stream) return -1;
    const int status = group.load(stream, version);
    // The position has to be read before the stream is closed. It is stored for a failed load too.
    if (stoppedAt) *stoppedAt = osStreamTell(stream);
    osStreamClose(stream);
    return status;
}

// A child control whose focus is only its state bit and whose position
// can be set directly.
class Child : public CXControl {
public:
    // The fields are set directly, so no setter runs before the child is in a group. OF_TRAVERSAL
    // is added for each child because the focus tests need children that can be reached; a test
    // that wants one skipped clears it afterwards.
    Child(ChunkType type, uint32_t childId, const char *childName, CXRect where, uint32_t style = 0)
        : type(type) {
        id = childId;
        name = childName;
        rect = where;
        flags = (flags | OF_TRAVERSAL | style);
    }
    Child(const Child &other) = default;
    ChunkType getType() const override { return type; }
    void takeKeyFocus() override { setState(true, CS_KEY_FOCUS); }
    void dropKeyFocus() override { setState(false, CS_KEY_FOCUS); }
    // No key is claimed here, so arrow keys and Tab stay for the group to act on.
    bool onKeyDown(CXTextSpan, uint32_t) override { return false; }
    // The answer is a plain hit test on the child's own rectangle, and it decides which child the
    // group makes its mouse focus.
    bool onMouseMove(int16_t x, int16_t y) override { return rectContainsPoint(rect, x, y); }
    bool onMouseDown(uint16_t) override {
        setState(true, CS_PRESSED);
        return true;
    }
    bool onMouseUp(uint16_t) override {
        setState(false, CS_PRESSED);
        return true;
    }
    void onMouseLeave() override { ++leaves; }
    // Copying a group needs its children cloned. The copy constructor carries over the type and
    // the leave count as well as the control's own fields.
    CXControl *clone(bool, uint16_t) override { return new Child(*this); }

    ChunkType type;
    // Counts the leave calls, so a test can tell one notice from none or from two.
    int leaves = 0;
};

// A real button with its per-card hilite, whose press shows it hilited and
// whose release leaves it hilited, as a radio button's does.
class ButtonChild : public CXButton {
public:
    ButtonChild(uint32_t childId, const char *childName, CXRect where, uint32_t style) {
        id = childId;
        name = childName;
        rect = where;
        // The old style bits are cleared first, since OR-ing alone would mix two styles. The tests
        // pass 0 for a push button, 3 for a check box and 4 for a radio button.
        flags = (flags & ~BF_STYLE_MASK) | style;
    }
    bool onMouseMove(int16_t x, int16_t y) override { return rectContainsPoint(rect, x, y); }
    bool onMouseDown(uint16_t) override {
        setState(true, CS_PRESSED);
        // The hilite is set at the press, so during the hold the button is both pressed and
        // hilited. The tests use this to check that a held button is not yet answered as the
        // hilited one.
        setCardHilite(0, 1);
        return true;
    }
    bool onMouseUp(uint16_t) override {
        setState(false, CS_PRESSED);
        return true;
    }
    // Card id 0 is used for reading and setting alike, and the tests pass the same 0 to the
    // property calls and to updateRadioFamily(), so all of them look at one hilite.
    bool lit() { return getCardHilite(0); }
    void light(bool on) { putCardHilite(0, on ? 1 : 0); }
};

// A group whose pointer position and pressed state tests may set.
class TestGroup : public CXGroup {
public:
    // Sets the remembered position without sending a mouse move, so the group's mouse focus child
    // stays as it was.
    void pointerAt(int16_t x, int16_t y) {
        lastMouseX = x;
        lastMouseY = y;
    }
};

// Replaces three globals for the length of a test: the font server, the dispatcher and the error
// log. Each test that measures a title, sets a property or reads an error code relies on them, and
// TearDown puts the font server and log back for the next test.
class Groups : public testing::Test {
protected:
    void SetUp() override {
        // Every font the dispatcher loads measures 10 above and 4 below.
        savedFontServer = fontServer;
        // Fixed metrics make the title height 14 on any machine, so the expected rectangles do not
        // depend on installed fonts. The loader is replaced before the dispatcher is created, so a
        // font loaded during its construction gets them too.
        fontServer.load = [](const std::string &, uint16_t &, uint16_t, CXFont &font) {
            font.ascent = 10;
            font.descent = 4;
        };
        dispatcher = new CXDispatch;
        savedLog = execErrors;
        // Errors logged from here on land in the fixture's own log, where the tests compare the
        // first three characters of the text with the expected code.
        execErrors = &exec;
    }
    void TearDown() override {
        // Objects local to a test body are already gone here, but members of the fixture are
        // destroyed only after TearDown. The stack in the derived fixture is therefore destroyed
        // while the dispatcher is null.
        delete dispatcher;
        dispatcher = nullptr;
        fontServer = savedFontServer;
        execErrors = savedLog;
    }
    // The child goes to the group, and no test deletes it; the returned pointer is for looking at
    // it. Appending also refits the group's rectangle unless its location is locked, so a test
    // that needs a fixed size sets OF_LOCK_LOCATION before calling this.
    Child *add(CXGroup &group, ChunkType type, uint32_t id, const char *name, CXRect where, uint32_t style = 0) {
        Child *c = new Child(type, id, name, where, style);
        group.appendControl(c);
        return c;
    }
    ButtonChild *addButton(CXGroup &group, uint32_t id, const char *name, CXRect where, uint32_t style = 0) {
        ButtonChild *b = new ButtonChild(id, name, where, style);
        group.appendControl(b);
        return b;
    }
    // The children's names, bottom layer first.
    static std::string order(const CXGroup &group) {
        std::string out;
        CXControl *c = group.getControls();
        // The walk is bounded by the child count and does not look for a null link at the end.
        // With no children the loop body is not entered and the answer is empty.
        for (unsigned n = group.countChildren(); n > 0; --n, c = listNext(c)) out += c->getName();
        return out;
    }
    static std::string property(CXGroup &group, PropertyCode code) {
        CXEvalContext value;
        // Any result but 1 becomes the word "failed", which no test expects, so a refused read
        // shows up in the comparison.
        if (group.getProperty(0, code, value, "", false) != 1) return "failed";
        // A property may answer something other than text, such as a number or a truth value; it
        // is turned into text here. The text is then copied out because the value ends with this
        // function.
        value.ensureText();
        return std::string(value.text.view());
    }
    // Answers the group's own result: 1 when the value was accepted, 0 when it was refused and an
    // error was logged.
    static int setProperty(CXGroup &group, PropertyCode code, const char *text) {
        CXEvalContext value;
        value.setText(text);
        return group.setProperty(0, code, value, "", "");
    }

    CXErrorLog exec;
    CXErrorLog *savedLog = nullptr;
    CXFontServer savedFontServer;
};

// --- The stored record

TEST(GroupRecord, LoadsTheNestedGroupAndSavesTheSameBytes) {
    CXGroup group;
    uint32_t stoppedAt = 0;
    // The extra tag gives a load that reads one byte too far something to swallow. Stopping at 79
    // and not at 80 shows that the group ends at its own end tag.
    ASSERT_EQ(loadFrom(group, outerRecord + nextRecordTag, "2.7", &stoppedAt), 0);
    EXPECT_EQ(stoppedAt, outerRecord.size()) << "the next record's tag stays in the stream";

    EXPECT_EQ(group.getId(), 1020u);
    EXPECT_EQ(group.getLabel(), "Tools");
    EXPECT_EQ(group.getLeftMargin(), 2);
    EXPECT_EQ(group.getRightMargin(), 3);
    EXPECT_EQ(group.getTopMargin(), 5);
    EXPECT_EQ(group.getBottomMargin(), 7);
    ASSERT_EQ(group.countChildren(), 1u);
    CXControl *inner = group.getControls();
    EXPECT_EQ(inner->getType(), CT_GROUP);
    EXPECT_EQ(inner->getName(), "Inner");
    EXPECT_EQ(inner->getOwner(), &group);

    // The saved bytes start with the group's tag, which the loaded bytes lacked, so it is put in
    // front for the comparison.
    EXPECT_EQ(savedBytes(group), u8(TAG_GROUP) + outerRecord);
}

TEST(GroupRecord, EveryTruncationIsRefusedAndKeepsTheChildrenReadBefore) {
    // This is the offset just before the outer end tag, 78 of 79 bytes. Only at that length is the
    // nested group complete and kept. At 77 its own end tag is missing, so it is not added and the
    // group has no children.
    const size_t afterInner = outerRecord.size() - 1;
    for (size_t length = 0; length < outerRecord.size(); ++length) {
        SCOPED_TRACE(length);
        CXGroup group;
        EXPECT_NE(loadFrom(group, outerRecord.substr(0, length)), 0);
        EXPECT_EQ(group.countChildren(), length >= afterInner ? 1u : 0u);
    }
}

TEST(GroupRecord, MagnifierAndPaletteChildrenLoad) {
    // The flags hold neither label nor margins, so the children follow the rectangle directly. The
    // same goes for the records of the two new children, which are nothing but the common object
    // record.
    const Bytes head = objectRecord(1030, "G", 0x2800, 0, 0, 10, 10);
    const struct Case {
        uint8_t tag;
        ChunkType type;
    } cases[] = {
        {16, CT_MAGNIFY},
        {17, CT_COLOR_PALETTE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.tag));
        CXGroup group;
        const int status =
            loadFrom(group, head + innerGroup + u8(c.tag) + objectRecord(1040, "X", 0x800, 1, 2, 30, 20) +
                                u8(TAG_GROUP_END));
        EXPECT_EQ(status, 0);
        ASSERT_EQ(group.countChildren(), 2u) << "the nested group and the new child";
        // The nested group was read first and lies at the bottom, so the child under test is the
        // one after it. This also shows that reading went on correctly after a nested group.
        EXPECT_EQ(listNext(group.getControls())->getType(), c.type);
        EXPECT_EQ(listNext(group.getControls())->getName(), "X");
    }
}

TEST(GroupRecord, DeepNestingIsRefusedWithoutExhaustingTheStack) {
    const Bytes head = u8(TAG_GROUP) + objectRecord(1, "", 0x800, 0, 0, 1, 1);
    Bytes deep;
    // No end tags are needed, since the load must give up on the way down. If it followed all
    // 10000 levels by recursion, it could run out of stack.
    for (unsigned i = 0; i < 10000; ++i) deep += head;
    CXGroup group;
    testing::internal::CaptureStderr();
    // The first tag is cut off because load() begins after it. Status 2 together with the message
    // on the error output tells this refusal from a simple lack of data.
    EXPECT_EQ(loadFrom(group, deep.substr(1)), 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("nested"), std::string::npos);

    Bytes allowed = objectRecord(1, "", 0x800, 0, 0, 1, 1);
    // The loop starts at 1 because the outermost record is already there, so exactly
    // groupNestingLimit groups are open and as many end tags follow. The limit itself is thus
    // still allowed.
    for (unsigned i = 1; i < groupNestingLimit; ++i) allowed += head;
    for (unsigned i = 0; i < groupNestingLimit; ++i) allowed += u8(TAG_GROUP_END);
    CXGroup shallow;
    EXPECT_EQ(loadFrom(shallow, allowed), 0);
}

TEST(GroupRecord, DefaultMarginsDropTheirFlagAndOldGroupsTheSizeOfTheirChildrenLoseTheirBorder) {
    const struct Case {
        const char *label;
        const char *version;
        uint32_t flags;
        CXRect groupRect;
        uint32_t expectedFlags;
    } cases[] = {
        // borderless and transparent once its rect equals the child's bounds
        {"1.0, size of the child", "1.0", 0x8960, {20, 30, 40, 50}, 0x8900},
        {"1.0, larger than the child", "1.0", 0x8960, {10, 20, 100, 90}, 0x8960},
        {"2.7, size of the child", "2.7", 0x8960, {20, 30, 40, 50}, 0x8960},
        {"margins all default", "2.7", 0x80960, {10, 20, 100, 90}, 0x960},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const CXRect &r = c.groupRect;
        Bytes record = objectRecord(1040, "G", c.flags, r.x, r.y, r.width, r.height);
        // The margin fields exist in the record only when the flag is set; writing them without it
        // would shift all that follows. Four is the default margin, so the load drops the flag and
        // 0x80960 becomes 0x960.
        if (c.flags & GF_MARGINS) record += u16(4) + u16(4) + u16(4) + u16(4);
        // The child is the nested group at (20, 30), 40 by 50.
        record += innerGroup + u8(TAG_GROUP_END);
        CXGroup group;
        ASSERT_EQ(loadFrom(group, record, c.version), 0);
        // In the first case the bits 0x60 go, from 0x8960 to 0x8900. That takes both the old
        // version and the equal rectangle; the second and third cases each lack one of the two and
        // keep the flags.
        EXPECT_EQ(group.getFlags(), c.expectedFlags);
    }
}

// --- The rectangle around the children

TEST_F(Groups, TheRectangleFitsTheVisibleChildrenGrownByMarginsBorderTitleAndScrollbars) {
    // Children at (10,10)-(30,30) and (40,50)-(50,60): bounds (10,10, 40x50).
    const struct Case {
        const char *label;
        uint32_t flags;
        // The margins of 4 turn (10,10, 40x50) into (6,6, 48x58). A border adds 2 on each side.
        // The title adds 14 - 2 = 12 at the top, so y goes from 6 to -6 and the height from 58 to
        // 70. The scrollbars add 20 to width and height.
        CXRect expected;
    } cases[] = {
        {"margins only", 0, {6, 6, 48, 58}},
        {"border of 2", OF_SHOW_BORDER, {4, 4, 52, 62}},
        {"title: ascent 10 + descent 4 - border 2 higher", GF_SHOW_NAME, {6, -6, 48, 70}},
        {"border and title", OF_SHOW_BORDER | GF_SHOW_NAME, {4, -8, 52, 74}},
        {"both scrollbars of 20", GF_HSCROLLBAR | GF_VSCROLLBAR, {6, 6, 68, 78}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        CXGroup group;
        group.setFlag(true, c.flags);
        add(group, CT_BUTTON, 1, "A", {10, 10, 20, 20});
        add(group, CT_BUTTON, 2, "B", {40, 50, 10, 10});
        Child *hidden = add(group, CT_BUTTON, 3, "C", {200, 200, 10, 10});
        // The child was added while visible, so the group had grown to take it in. Hiding it by
        // its flag does not refit the group, which is why computeBounds() is called afterwards.
        hidden->setFlag(false, OF_VISIBLE);
        group.computeBounds(false);
        EXPECT_EQ(group.getRect(), c.expected);
        // The formatted rectangle is the children's bounds and the margins alone. It stays the
        // same in each case, whatever border, title or scrollbars add outside it.
        EXPECT_EQ(group.getFormattedRect(), (CXRect{6, 6, 48, 58}));
    }
}

TEST_F(Groups, NoVisibleChildShrinksTheGroupToItsMarginsAndLockedLocationKeepsIt) {
    CXGroup group;
    group.setRect({100, 100, 50, 50});
    Child *hidden = new Child(CT_BUTTON, 1, "A", {10, 10, 20, 20});
    hidden->setFlag(false, OF_VISIBLE);
    group.appendControl(hidden);
    // The top left corner stays, and the size is the left and right or top and bottom margins, 4 +
    // 4 = 8.
    EXPECT_EQ(group.getRect(), (CXRect{100, 100, 8, 8}));
    EXPECT_FALSE(group.computeBounds(false)) << "nothing changed";

    CXGroup locked;
    locked.setFlag(true, OF_LOCK_LOCATION);
    locked.setRect({0, 0, 300, 300});
    add(locked, CT_BUTTON, 1, "A", {10, 10, 20, 20});
    EXPECT_FALSE(locked.computeBounds(false));
    EXPECT_EQ(locked.getRect(), (CXRect{0, 0, 300, 300}));
    // A locked group keeps its own rectangle, and computeBounds() answers false, yet the extent of
    // the children is still worked out: 20 + 4 + 4 = 28. Scrolling needs this figure.
    EXPECT_EQ(locked.getFormattedRect(), (CXRect{6, 6, 28, 28}));
}

TEST_F(Groups, AChildGrowingInANestedGroupRefitsTheEnclosingGroup) {
    CXGroup outer;
    CXGroup *inner = new CXGroup;
    Child *a = add(*inner, CT_BUTTON, 1, "A", {10, 10, 20, 20});
    outer.appendControl(inner);
    // Margins add up through the levels: the button at 10 puts the inner group at 6 and the outer
    // one at 2, with widths 20, 28 and 36.
    EXPECT_EQ(outer.getRect(), (CXRect{2, 2, 36, 36}));

    a->setRect({10, 10, 60, 20});
    // Setting the child's rectangle leaves the groups alone until this call. Only the inner group
    // is asked, and the change travels outward from there: widths 60, 68 and 76.
    EXPECT_TRUE(inner->computeBounds(false));
    EXPECT_EQ(inner->getRect(), (CXRect{6, 6, 68, 28}));
    EXPECT_EQ(outer.getRect(), (CXRect{2, 2, 76, 36}));
}

TEST_F(Groups, MovingTheGroupCarriesTheChildrenAndResizingDoesNot) {
    CXGroup group;
    Child *a = add(group, CT_BUTTON, 1, "A", {10, 10, 20, 20});
    ASSERT_EQ(group.getRect(), (CXRect{6, 6, 28, 28}));
    // The size is unchanged, so this is a move by (100, 50), and the child and the formatted
    // rectangle shift by the same amount.
    group.setRect({106, 56, 28, 28});
    EXPECT_EQ(a->getRect(), (CXRect{110, 60, 20, 20}));
    EXPECT_EQ(group.getFormattedRect(), (CXRect{106, 56, 28, 28}));

    // The corner moves by (-6, -6) but the size grows by 6, so the right edge stays at 134 and the
    // bottom at 84. Such a change is a resize, and the child keeps its place even though the
    // corner moved.
    group.setRect({100, 50, 34, 34});  // right and bottom edges stay
    EXPECT_EQ(a->getRect(), (CXRect{110, 60, 20, 20}));
}

TEST_F(Groups, ScrollingIsClampedToTheChildrenBeyondTheContent) {
    CXGroup group;
    // The lock has to come before the child is added; otherwise the group would grow to fit the
    // child and leave nothing to scroll.
    group.setFlag(true, OF_LOCK_LOCATION);
    group.setRect({0, 0, 50, 50});
    Child *a = add(group, CT_BUTTON, 1, "A", {10, 10, 100, 20});
    // Formatted width 108 in a content width of 50: offsets 0 to 58.
    const struct Case {
        int16_t delta;
        int32_t offset;
        // The child's left edge is its unscrolled 10 less the offset, so offset 58 gives -48. From
        // 30, a step of 100 stops at 58; from 48, a step of -200 stops at 0 and brings the child
        // back to exactly 10.
        int16_t childLeft;
    } steps[] = {{30, 30, -20}, {100, 58, -48}, {-10, 48, -38}, {-200, 0, 10}};
    for (const auto &s : steps) {
        SCOPED_TRACE(s.delta);
        group.scrollHorizontally(s.delta);
        EXPECT_EQ(group.getHScroll(), s.offset);
        EXPECT_EQ(a->getRect().x, s.childLeft);
    }
    // The formatted height is 20 + 8 = 28 in a content height of 50, so the largest offset is 0.
    group.scrollVertically(10, false);
    EXPECT_EQ(group.getVScroll(), 0) << "the children fit the content's height";
}

// --- Radio behaviour

TEST_F(Groups, AHilitedRadioButtonUnhilitesEveryOtherButtonOfTheGroup) {
    const uint32_t radio = 4, checkBox = 3, push = 0;
    const struct Case {
        const char *label;
        bool radioBehavior;
        uint32_t clickedStyle;
        bool hilited;
        bool pressedInside;
        const char *stillLit;  // the other buttons hilited afterwards
    } cases[] = {
        {"hilited radio", true, radio, true, false, ""},
        {"pressed radio under the pointer", true, radio, false, true, ""},
        {"radio neither hilited nor pressed", true, radio, false, false, "BC"},
        {"hilited check box", true, checkBox, true, false, "BC"},
        {"group without radio behaviour", false, radio, true, false, "BC"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TestGroup group;
        group.setFlag(c.radioBehavior, GF_RADIO_BEHAVIOR);
        ButtonChild *a = addButton(group, 1, "A", {0, 0, 20, 20}, c.clickedStyle);
        ButtonChild *b = addButton(group, 2, "B", {30, 0, 20, 20}, checkBox);
        // A field among the buttons checks that the walk over the children passes over what is not
        // a button and still reaches the one after it.
        add(group, CT_FIELD, 3, "F", {60, 0, 20, 20});
        ButtonChild *d = addButton(group, 4, "C", {90, 0, 20, 20}, push);
        a->light(c.hilited);
        b->light(true);
        d->light(true);
        a->setState(c.pressedInside, CS_PRESSED);
        // The point (5, 5) lies inside the first button in each case, so the pressed bit alone
        // separates the second case from the third. A pressed radio button under the pointer
        // counts as hilited before its hilite is set.
        group.pointerAt(5, 5);
        group.updateRadioFamily(0, a);
        std::string lit;
        if (b->lit()) lit += "B";
        if (d->lit()) lit += "C";
        EXPECT_EQ(lit, c.stillLit);
        EXPECT_EQ(a->lit(), c.hilited) << "the clicked button keeps its own hilite";
    }
}

TEST_F(Groups, TheHilitedButtonIsAnsweredAndSetByNumberIdAndName) {
    CXGroup group;
    add(group, CT_FIELD, 10, "F", {0, 0, 10, 10});
    ButtonChild *a = addButton(group, 11, "Alpha", {0, 20, 10, 10});
    ButtonChild *b = addButton(group, 12, "Beta", {0, 40, 10, 10});
    EXPECT_EQ(property(group, P_HILITEDBUTTON), "0");
    EXPECT_EQ(property(group, P_HILITEDBUTTONNAME), "");
    b->light(true);
    // Numbers count only the buttons: the field is the bottom child but is passed over, so Beta is
    // 2. With no button hilited the number was 0 and the name empty.
    EXPECT_EQ(property(group, P_HILITEDBUTTON), "2");
    EXPECT_EQ(property(group, P_HILITEDBUTTONID), "12");
    EXPECT_EQ(property(group, P_HILITEDBUTTONNAME), "Beta");

    const struct Case {
        PropertyCode code;
        const char *value;
        // The cases run on the same group, each starting from the hilites the one before left.
        // Names match in any letter case but must be whole: "alpha" finds Alpha, while "alph"
        // finds none. That is still accepted and leaves no button hilited, just as the number 0
        // does.
        bool aOn, bOn;
    } cases[] = {
        {P_HILITEDBUTTON, "1", true, false},
        {P_HILITEDBUTTONID, "12", false, true},
        {P_HILITEDBUTTONNAME, "alpha", true, false},
        {P_HILITEDBUTTONNAME, "alph", false, false},
        {P_HILITEDBUTTON, "0", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(setProperty(group, c.code, c.value), 1);
        EXPECT_EQ(a->lit(), c.aOn);
        EXPECT_EQ(b->lit(), c.bOn);
    }
    // The last case left no button hilited, so one is lit again to show that the refused value
    // does not clear it.
    a->light(true);
    EXPECT_EQ(setProperty(group, P_HILITEDBUTTON, "two"), 0);
    EXPECT_EQ(std::string(exec.getText().view()).substr(0, 3), "215");
    EXPECT_TRUE(a->lit()) << "a refused value changes nothing";
}

TEST_F(Groups, ClickingARadioButtonUnhilitesTheOthersAndIsNotCountedWhileHeld) {
    const uint32_t savedTool = currentTool;
    // The tool is a global that mouse handling depends on. The test uses EXPECT checks throughout,
    // so a failed one does not return early and skip putting the tool back at the end.
    currentTool = T_BROWSE;
    CXGroup group;
    ButtonChild *a = addButton(group, 1, "A", {0, 0, 20, 20}, 4);
    ButtonChild *b = addButton(group, 2, "B", {30, 0, 20, 20}, 4);
    ButtonChild *c = addButton(group, 3, "C", {60, 0, 20, 20}, 3);
    add(group, CT_FIELD, 4, "F", {90, 0, 20, 20});
    b->light(true);
    c->light(true);

    EXPECT_TRUE(group.onMouseMove(35, 5));
    EXPECT_EQ(group.getMouseFocusChild(), b);
    // The move has to come before the press, because it picks the child that the press and release
    // then go to.
    EXPECT_TRUE(group.onMouseMove(5, 5));
    EXPECT_EQ(group.getMouseFocusChild(), a);
    EXPECT_TRUE(group.onMouseDown(1));
    EXPECT_TRUE(a->lit());
    // Both radio buttons are lit at this moment. A is passed over because it is pressed, so the
    // answer is B's number; the others are unhilited only at the release.
    EXPECT_EQ(property(group, P_HILITEDBUTTON), "2") << "the held button only shows its press";
    EXPECT_TRUE(group.onMouseUp(1));
    EXPECT_TRUE(a->lit());
    EXPECT_FALSE(b->lit());
    EXPECT_FALSE(c->lit()) << "check boxes are unhilited too";
    EXPECT_EQ(property(group, P_HILITEDBUTTON), "1");

    EXPECT_FALSE(group.onMouseMove(500, 500));
    EXPECT_EQ(group.getMouseFocusChild(), nullptr);
    currentTool = savedTool;
}

// The pointer leaves the top child for a lower one: the top child, asked
// first, lets go of the focus and hears that it left, once.
TEST_F(Groups, AChildThatLetsGoOfThePointerHearsItLeft) {
    const uint32_t savedTool = currentTool;
    currentTool = T_BROWSE;
    CXGroup group;
    // Later children lie above earlier ones, so this one is added first. The two do not overlap,
    // which leaves just one of them to claim each position.
    Child *lower = add(group, CT_BUTTON, 1, "Lower", {30, 0, 20, 20});
    Child *top = add(group, CT_BUTTON, 2, "Top", {0, 0, 20, 20});
    EXPECT_TRUE(group.onMouseMove(5, 5));
    EXPECT_EQ(group.getMouseFocusChild(), top);
    EXPECT_TRUE(group.onMouseMove(35, 5));
    EXPECT_EQ(group.getMouseFocusChild(), lower);
    EXPECT_EQ(top->leaves, 1);
    EXPECT_EQ(lower->leaves, 0);
    currentTool = savedTool;
}

TEST_F(Groups, TheCardsCarryingTheGroupAreCountedAndNamed) {
    // The stack's cards in card order; the group is a background of the
    // stack and on the first and last card.
    CXStack stack;
    CXGroup *group = new CXGroup;
    // The group is given to the stack, and the cards only refer to it. That is how one group can
    // be on two cards at once.
    stack.appendControl(group);
    group->setId(1050);
    std::vector<CXCard *> cards;
    for (const char *name : {"One", "Two", "Three"}) {
        CXCard *card = new CXCard;
        card->setName(name);
        stack.addCard(card);
        cards.push_back(card);
    }
    cards[0]->appendControl(group, false);
    cards[2]->appendControl(group, false);
    // The card in the middle does not carry the group and is left out of both the names and the
    // count. The names come in card order, one to a line.
    EXPECT_EQ(property(*group, P_CARDNAMES), "One\nThree");
    uint32_t count = 0;
    EXPECT_TRUE(group->countUpTo(CT_CARD, nullptr, count));
    EXPECT_EQ(count, 2);
}

TEST_F(Groups, RadioBehaviourTurnsOnTabGroupBehaviourButNotOff) {
    CXGroup group;
    // Both flags are cleared first so that the test does not depend on what a new group starts
    // with.
    group.setFlag(false, GF_RADIO_BEHAVIOR | GF_TAB_GROUP_BEHAVIOR);
    ASSERT_EQ(setProperty(group, P_RADIOBEHAVIOR, "true"), 1);
    EXPECT_EQ(property(group, P_TABGROUPBEHAVIOR), "true");
    ASSERT_EQ(setProperty(group, P_RADIOBEHAVIOR, "false"), 1);
    EXPECT_EQ(property(group, P_RADIOBEHAVIOR), "false");
    // Switching radio behaviour off clears its own flag only, as a tab group may be wanted without
    // radio buttons.
    EXPECT_EQ(property(group, P_TABGROUPBEHAVIOR), "true");
    EXPECT_EQ(setProperty(group, P_RADIOBEHAVIOR, "maybe"), 0);
    EXPECT_EQ(std::string(exec.getText().view()).substr(0, 3), "318");
}

TEST_F(Groups, PropertiesSetTheFlagsTheRecordDependsOnAndRefuseBadValues) {
    const struct Case {
        PropertyCode code;
        const char *value;
        int result;
        const char *error;     // the code logged, empty when none
        PropertyCode readCode; // read back afterwards
        const char *read;
        // The first mask holds bits that must be set afterwards, the second bits that must be
        // clear. A mask of 0 checks nothing.
        uint32_t flagsOn, flagsOff;
    } cases[] = {
        {P_LABEL, "Tools", 1, "", P_LABEL, "Tools", GF_LABEL, 0},
        {P_LABEL, "", 1, "", P_LABEL, "", 0, GF_LABEL},
        {P_MARGINS, "6", 1, "", P_FORMATTEDRECT, "4,4,36,36", GF_MARGINS, 0},
        {P_MARGINS, "4", 1, "", P_FORMATTEDRECT, "6,6,34,34", 0, GF_MARGINS},
        {P_SHOWNAME, "true", 1, "", P_BACKSIZE, "28,40", GF_SHOW_NAME, 0},
        {P_SHOWNAME, "yes", 0, "318", P_SHOWNAME, "false", 0, GF_SHOW_NAME},
        {P_BACKSIZE, "30,40", 1, "", P_BACKSIZE, "30,40", 0, 0},
        {P_BACKSIZE, "wide", 0, "214", P_BACKSIZE, "28,28", 0, 0},
        {P_HILITEDBUTTONID, "-1", 0, "215", P_HILITEDBUTTON, "0", 0, 0},
        {P_CANTDELETE, "true", 1, "", P_CANTDELETE, "true", GF_CANT_DELETE, 0},
        {P_ENABLED, "false", 1, "", P_SHOWPICT, "true", OF_DISABLED, 0},
        {P_SHOWPICT, "false", 1, "", P_SHOWPICT, "true", 0, 0},
        {P_SCROLLBARWIDTH, "16", 1, "", P_SCROLLBARWIDTH, "16", 0, 0},
        {P_SCROLLBARWIDTH, "65535", 1, "", P_SCROLLBARWIDTH, "65535", 0, 0},
        {P_SCROLLBARWIDTH, "70000", 0, "183", P_SCROLLBARWIDTH, "20", 0, 0},
        {P_SCROLLBARWIDTH, "-1", 0, "183", P_SCROLLBARWIDTH, "20", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " " << c.value);
        // The log is shared by the cases and read from its start, so a code left by an earlier
        // case would be taken for this one's.
        exec.clear();
        CXGroup group;
        add(group, CT_BUTTON, 1, "A", {10, 10, 20, 20});
        ASSERT_EQ(group.getRect(), (CXRect{6, 6, 28, 28}));
        // Margins of 6 around the button (10,10)-(30,30) give 4,4,36,36, written as left, top,
        // right, bottom. The default 4 gives 6,6,34,34 and clears the flag. Showing the name adds
        // 12 to the height, 28 to 40. Scrollbar widths are accepted up to 65535; 70000 and -1 are
        // refused and leave 20. Setting showPict to false is accepted but has no effect on what is
        // read.
        EXPECT_EQ(setProperty(group, c.code, c.value), c.result);
        EXPECT_EQ(std::string(exec.getText().view()).substr(0, 3), c.error);
        EXPECT_EQ(property(group, c.readCode), c.read);
        EXPECT_EQ(group.getFlags() & c.flagsOn, c.flagsOn);
        EXPECT_EQ(group.getFlags() & c.flagsOff, 0u);
    }
}

// Every row of the group table is named by its keyword, and a new group
// answers each row's default.
TEST_F(Groups, TheTableRowsFollowTheKeywordsAndANewGroupAnswersTheirDefaults) {
    const CXPropertyTable<CXGroup> &table = groupPropertyTable();
    CXGroup group;
    for (const CXPropertyRow<CXGroup> &row : table) {
        SCOPED_TRACE(row.name);
        // Comparing addresses also catches two rows with the same code, since the lookup can
        // answer only one of them.
        EXPECT_EQ(table.find(row.code), &row);
        const CXKeywordEntry *entry = keywordFind(KT_FACTOR, row.name);
        // The entry is read in the next lines, so a missing keyword has to end the test here.
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->type, KW_PROPERTY);
        EXPECT_EQ(entry->code, row.code);
        // A row without default text has no fixed first answer to compare, so only its name and
        // code are checked.
        if (row.defaultText) {
            EXPECT_EQ(property(group, row.code), row.defaultText);
        }
    }
}

TEST_F(Groups, AGroupThatMayNotBeDeletedIsNotRemoved) {
    CXGroup group;
    group.setFlag(true, GF_CANT_DELETE);
    EXPECT_FALSE(group.remove());
    EXPECT_EQ(std::string(exec.getText().view()).substr(0, 3), "313");
}

// --- Layers and lookups

TEST_F(Groups, ChildrenKeepTheirLayerOrderThroughAddingRemovingAndCopying) {
    CXGroup group;
    add(group, CT_BUTTON, 1, "A", {0, 0, 10, 10});
    Child *b = add(group, CT_FIELD, 2, "B", {0, 0, 10, 10});
    add(group, CT_BUTTON, 3, "C", {0, 0, 10, 10});
    EXPECT_EQ(order(group), "ABC");

    group.removeControl(b);
    EXPECT_EQ(order(group), "AC");
    // Removal detaches the child without deleting it, so the pointer stays good and the child can
    // be appended again. It comes back at the top, not at its old layer.
    EXPECT_NE(b->getOwner(), &group);
    group.appendControl(b);
    EXPECT_EQ(order(group), "ACB");
    EXPECT_EQ(b->getOwner(), &group);

    CXGroup copy(group);
    EXPECT_EQ(order(copy), "ACB");
    // The copy holds its own clones in the same order, and they name the copy as their owner.
    // Shared children would have one owner but two lists.
    EXPECT_NE(copy.getControls(), group.getControls());
    EXPECT_EQ(copy.getControls()->getOwner(), &copy);
}

TEST_F(Groups, ChildrenAreFoundByOrdinalNumberIdAndName) {
    CXGroup group;
    group.setName("G");
    add(group, CT_BUTTON, 101, "One", {0, 0, 10, 10});
    add(group, CT_FIELD, 102, "Two", {0, 0, 10, 10});
    add(group, CT_BUTTON, 103, "Three", {0, 0, 10, 10});
    const struct Case {
        ChunkType mode;
        const char *text;
        ChunkType type;
        const char *found;
    } cases[] = {
        {CT_LAST, "", CT_LAYER, "Three"},
        {CT_MIDDLE, "", CT_LAYER, "Two"},
        {CT_FIRST, "", CT_LAYER, "One"},
        {ChunkType(CT_FIRST + 1), "", CT_BUTTON, "Three"},
        {CT_LAST, "", CT_FIELD, "Two"},
        {CARD_FIND_EXPRESSION, "2", CT_LAYER, "Two"},
        {CARD_FIND_EXPRESSION, "0", CT_LAYER, ""},
        {CARD_FIND_EXPRESSION, "Three", CT_BUTTON, "Three"},
        {CARD_FIND_EXPRESSION, "Three", CT_FIELD, ""},
        {CARD_FIND_ID, "102", CT_FIELD, "Two"},
        {CARD_FIND_ID, "102", CT_BUTTON, ""},
        {CT_FIRST, "", CT_CARD, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << " " << c.text << " " << int(c.type));
        // Ordinals count only children of the asked type, so the second button is Three although
        // it is the third child. An expression may be a number or a name. A type that does not
        // match gives nothing even when the id or name exists, and number 0 finds nothing.
        CXControl *found = group.findControl(c.mode, c.text, c.type);
        EXPECT_EQ(found ? found->getName() : "", c.found);
    }
    // Counting through the group counts the group first.
    uint32_t index = 1;
    // The group itself takes index 0, so index 1 is its first child. The count below is 4 for the
    // same reason: the group and three children.
    EXPECT_EQ(group.findByNumber(CT_LAYER, index)->getName(), "One");
    uint32_t count = 0;
    EXPECT_FALSE(group.countUpTo(CT_LAYER, nullptr, count));
    EXPECT_EQ(count, 4);
}

// --- Keyboard focus inside the group

TEST_F(Groups, TheFocusEntersAtTheFirstChildAndArrowKeysCycleATabGroup) {
    CXGroup group;
    group.setFlag(true, GF_TAB_GROUP_BEHAVIOR);
    Child *a = add(group, CT_BUTTON, 1, "A", {0, 0, 10, 10});
    Child *b = add(group, CT_BUTTON, 2, "B", {20, 0, 10, 10});
    Child *c = add(group, CT_BUTTON, 3, "C", {40, 0, 10, 10});
    Child *skipped = add(group, CT_BUTTON, 4, "D", {60, 0, 10, 10});
    // The last child is made unreachable, so wrapping round the end must go from C to A, and
    // backwards from A to C, without stopping at D.
    skipped->setFlag(false, OF_TRAVERSAL);

    // This only chooses the child to start with. The focus is given by takeKeyFocus(), so the two
    // calls belong together in this order.
    ASSERT_TRUE(group.focusNext(true));
    EXPECT_EQ(group.getKeyFocusChild(), nullptr) << "the card gives the group the focus afterwards";
    group.takeKeyFocus();
    EXPECT_EQ(group.getKeyFocusChild(), a);
    EXPECT_TRUE(a->getStateBit(CS_KEY_FOCUS));
    EXPECT_FALSE(group.focusNext(false)) << "Tab leaves a tab group";

    const struct Step {
        uint32_t keysym;
        // 0xff53 and 0xff54 step forward, 0xff51 and 0xff52 step back. The third step wraps from C
        // to A and the fourth from A to C.
        Child *focused;
    } steps[] = {{0xff53, b}, {0xff54, c}, {0xff53, a}, {0xff51, c}, {0xff52, b}};
    for (const Step &s : steps) {
        SCOPED_TRACE(testing::Message() << std::hex << s.keysym);
        EXPECT_TRUE(group.onKeyDown("", s.keysym));
        EXPECT_EQ(group.getKeyFocusChild(), s.focused);
        for (Child *each : {a, b, c}) EXPECT_EQ(each->getStateBit(CS_KEY_FOCUS), each == s.focused);
        EXPECT_TRUE(group.getStateBit(CS_KEY_FOCUS));
    }

    // Dropping the focus clears the state bits of child and group, but the group still remembers
    // the child. That is what lets the next takeKeyFocus() return to B without a new focusNext().
    group.dropKeyFocus();
    EXPECT_FALSE(b->getStateBit(CS_KEY_FOCUS));
    EXPECT_FALSE(group.getStateBit(CS_KEY_FOCUS));
    group.takeKeyFocus();
    EXPECT_EQ(group.getKeyFocusChild(), b) << "the focus comes back where it was";
}

TEST_F(Groups, TabInAPlainGroupWalksTheChildrenThenLeavesTheGroup) {
    CXGroup group;
    group.setFlag(false, GF_TAB_GROUP_BEHAVIOR);
    Child *a = add(group, CT_BUTTON, 1, "A", {0, 0, 10, 10});
    Child *b = add(group, CT_BUTTON, 2, "B", {20, 0, 10, 10});
    // Without a focusNext(true) first, the group has no child chosen and gives the focus to none.
    // The next lines repeat it in the right order.
    group.takeKeyFocus();
    ASSERT_EQ(group.getKeyFocusChild(), nullptr);
    ASSERT_TRUE(group.focusNext(true));
    group.takeKeyFocus();
    ASSERT_EQ(group.getKeyFocusChild(), a);

    // The group already has the focus, so this call moves it between the children at once and
    // needs no takeKeyFocus() after it.
    EXPECT_TRUE(group.focusNext(false));
    EXPECT_EQ(group.getKeyFocusChild(), b);
    EXPECT_FALSE(a->getStateBit(CS_KEY_FOCUS));
    EXPECT_TRUE(b->getStateBit(CS_KEY_FOCUS));

    EXPECT_FALSE(group.focusNext(false)) << "past the last child the card moves on";
    // The child is still remembered although it has lost its focus bit, so the pointer alone does
    // not tell whether a child has the focus.
    EXPECT_EQ(group.getKeyFocusChild(), b);
    EXPECT_FALSE(b->getStateBit(CS_KEY_FOCUS));

    EXPECT_TRUE(group.setKeyFocusTo(a));
    EXPECT_FALSE(group.setKeyFocusTo(nullptr));
}

// --- The group on its card

// A card of a stack holding a control X, then the group G (children A and
// B), then a control Y; the card asks controls through their own
// operations, as the merged card does.  The stack owns the card and the
// controls, and the card's references resolve through the stack's lookup.
class GroupOnCard : public Groups {
protected:
    void SetUp() override {
        // The base fixture has to come first, as the font server, dispatcher and log must be in
        // place before controls are added. The stack and the group are members and were
        // constructed before either.
        Groups::SetUp();
        card = new CXCard;
        stack.addCard(card);
        x = place(new Child(CT_BUTTON, 1, "X", {0, 0, 10, 10}));
        // The group gets its children before it is placed, so it is complete when the card
        // receives it. Layers on the card follow the calls: X, the group with A and B, then Y.
        a = add(group, CT_BUTTON, 3, "A", {20, 0, 10, 10});
        b = add(group, CT_BUTTON, 4, "B", {40, 0, 10, 10});
        group.setId(2);
        place(&group);
        y = place(new Child(CT_BUTTON, 5, "Y", {60, 0, 10, 10}));
    }
    template <class T>
    T *place(T *control) {
        // The stack takes the control first, because the card keeps a reference that it looks up
        // in the stack. The control's owner is then set to the card.
        stack.appendControl(control);
        control->setOwner(card);
        card->appendControl(control, false);
        return control;
    }

    CXStack stack;
    CXCard *card = nullptr;
    // A reference to an object made with new, since the stack owns what is placed in it. A group
    // held as a plain member would be destroyed by the fixture too.
    CXGroup &group = *new CXGroup;  // placed in the stack by SetUp
    Child *x = nullptr, *a = nullptr, *b = nullptr, *y = nullptr;
};

TEST_F(GroupOnCard, TheLayerCacheIsTheGroupsLayerOnTheCurrentCard) {
    EXPECT_EQ(group.getLayerCache(), -1);
    // The cache stays at -1 until the layer is asked for. This call answers the group's first
    // child and stores 2, as X below it has layer 1.
    EXPECT_EQ(group.refreshLayer(), a);
    EXPECT_EQ(group.getLayerCache(), 2);
}

TEST_F(GroupOnCard, TabLeavesATabGroupForTheNextControlOfTheCard) {
    card->open();
    group.setFlag(true, GF_TAB_GROUP_BEHAVIOR);
    card->setKeyFocus(x);
    ASSERT_TRUE(x->getStateBit(CS_KEY_FOCUS));
    ASSERT_TRUE(card->focusNext(false));
    EXPECT_EQ(group.getKeyFocusChild(), a) << "the group's turn gives the focus to its first child";
    EXPECT_TRUE(group.onKeyDown("", 0xff53));
    EXPECT_EQ(group.getKeyFocusChild(), b);
    // Tab does not cycle from B back to A, as an arrow key would. The group hands the focus on to
    // the card, which gives it to Y and clears the bits of both B and the group.
    EXPECT_TRUE(group.onKeyDown("\t", 0xff09));
    EXPECT_TRUE(y->getStateBit(CS_KEY_FOCUS));
    EXPECT_FALSE(b->getStateBit(CS_KEY_FOCUS));
    EXPECT_FALSE(group.getStateBit(CS_KEY_FOCUS));
    card->close();
}

TEST_F(GroupOnCard, TheCardFindsCountsAndFocusesControlsInsideTheGroup) {
    card->open();
    // The last argument limits the search by owner. CT_UNDEFINED takes controls inside the group
    // as well, while CT_CARD leaves the group and its children out, so the same id finds nothing.
    EXPECT_EQ(card->findControl(CARD_FIND_ID, "4", CT_BUTTON, CT_UNDEFINED), b);
    EXPECT_EQ(card->findControl(CARD_FIND_EXPRESSION, "A", CT_BUTTON, CT_UNDEFINED), a);
    // The buttons in card order are X, A, B and Y, so the third one is B. The group itself is no
    // button and takes no number here.
    EXPECT_EQ(card->findControl(ChunkType(CT_FIRST + 2), "", CT_BUTTON, CT_UNDEFINED), b)
        << "numbers count the group's children";
    EXPECT_EQ(card->findControl(CARD_FIND_ID, "4", CT_BUTTON, CT_CARD), nullptr) << "the group is no card control";
    uint32_t count = 0;
    EXPECT_TRUE(card->countControls(CT_BUTTON, CT_UNDEFINED, y, count, false));
    EXPECT_EQ(count, 4);

    card->setKeyFocus(b);
    EXPECT_TRUE(b->getStateBit(CS_KEY_FOCUS));
    EXPECT_EQ(card->getKeyFocusControl(), b) << "the card answers the focused child, not its group";
    // Moving the focus from a child inside the group to a control outside must clear the child's
    // bit too, not just change what the card answers.
    card->setKeyFocus(x);
    EXPECT_EQ(card->getKeyFocusControl(), x);
    EXPECT_FALSE(b->getStateBit(CS_KEY_FOCUS));
    card->close();
}

}  // namespace
