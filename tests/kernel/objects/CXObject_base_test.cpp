// The object base itself: a new object's defaults, what a copy keeps and
// drops, the texts of the name and id forms, and the name and id
// properties read and written through the property operations.
#include "CXObject.h"

#include "CXArgNode.h"
#include "CXButton.h"
#include "CXCard.h"
#include "CXCodes.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXGroup.h"
#include "CXStack.h"
#include "CXStream.h"
#include "CXVarCell.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// These builders put the high byte first, whatever the machine's own order: u16(0x1234) gives the
// bytes 12 34, and u32 writes its upper half before its lower.
std::string u8(uint8_t v) { return std::string(1, char(v)); }
std::string u16(uint16_t v) { return u8(uint8_t(v >> 8)) + u8(uint8_t(v)); }
std::string u32(uint32_t v) { return u16(uint16_t(v >> 16)) + u16(uint16_t(v)); }
// The length in front counts the closing zero, so "src" becomes 00 04, the three letters and 00.
std::string str2(const char *s) { return u16(uint16_t(std::strlen(s) + 1)) + s + u8(0); }

// The marker keeps a refused property code apart from one that is answered with an empty text, so
// the tables below can expect a refusal like any other result.
std::string nameForm(const CXObject &o, PropertyCode code) {
    std::string out;
    if (!o.getNameProperty(code, out)) return "<refused>";
    return out;
}

TEST(ObjectBase, NewObjectDefaults) {
    CXObject o;
    EXPECT_EQ(o.getType(), CT_UNDEFINED);
    EXPECT_STREQ(o.getTypeName(), "control");
    const struct {
        uint32_t bit;
        bool set;
    } bits[] = {{OF_VISIBLE, true},  {OF_3D, true},      {OF_OPAQUE, true},       {OF_SHOW_BORDER, true},
                {OF_SHADOW, false},  {OF_DISABLED, false}, {OF_HAS_SCRIPT, false}, {OF_HAS_FONT, false},
                {OF_TRAVERSAL, false}};
    // The flag is printed in hex on a failure, because the loop's line number alone would not tell
    // which row was wrong.
    for (const auto &b : bits) EXPECT_EQ(o.getFlag(b.bit), b.set) << std::hex << b.bit;
    EXPECT_EQ(o.getBorderWidth(), 2);
    EXPECT_EQ(o.getShadowOffset(), 4);
    EXPECT_EQ(o.getInk(), CX_INK_SRC_COPY);
    EXPECT_EQ(o.getId(), 0u);
    EXPECT_EQ(o.getState(), 0u);
    EXPECT_EQ(o.getOpenCount(), 0u);
    EXPECT_EQ(o.getCustomPropertySets(), nullptr);
    EXPECT_FALSE(o.getCantSelect());
}

TEST(ObjectBase, InkSetterKeepsToTheTable) {
    CXObject o;
    o.setInk(25);
    EXPECT_EQ(o.getInk(), 25);
    // The ink is 25 at this point, so reading the copy ink afterwards shows that a number outside
    // the table resets the ink instead of leaving the old one in place.
    o.setInk(26);
    EXPECT_EQ(o.getInk(), CX_INK_SRC_COPY);
}

// A written record with the id field left out: the copy must match its
// source in everything stored but the id.
std::string recordWithoutId(CXObject &o) {
    // A writable array is needed because mkstemp puts the real file name over the X characters.
    char name[] = "/tmp/cxobjcopyXXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) return "";
    // Only the name is wanted from mkstemp; the stream opens the file again by that name.
    close(fd);
    CXStream *s = osStreamOpen(name, "w");
    o.saveObjectRecord(s);
    osStreamClose(s);
    std::string out;
    if (FILE *f = std::fopen(name, "rb")) {
        char buf[512];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        std::fclose(f);
    }
    unlink(name);
    // The id is the record's first field and takes four bytes. A shorter record is returned whole,
    // since substr throws when its start lies beyond the end.
    return out.size() >= 4 ? out.substr(4) : out;
}

TEST(ObjectBase, CopyKeepsTheStoredFieldsAndDropsIdentity) {
    SavedGlobal<CXStack *> savedDefault(defaultStack);
    CXStack stack;
    // The copy of an object without an owner is expected to report the default stack as its owner,
    // so that stack has to be a known one here.
    defaultStack = &stack;
    CXCard card;

    // A source with a colour, a pattern and a custom property set.
    const std::string record = u32(9) + str2("src") + u32(0x970) + str2("go\n") // id, name, flags, script
                               + u16(0x0101) + u16(1)                           // mask, colour count
                               + u16(0x1234) + u16(0x5678) + u16(0x9abc) + str2("r")
                               + u16(0x9001) + u32(137)                         // extras, pattern id
                               + u16(1) + u16(2) + u16(3) + u16(4)              // rect
                               + u32(1) + u8(2) + "k" + u8(0) + u16(1) + "v"    // default set k=v
                               + str2("t");                                     // tool tip
    CXObject source;
    // The length comes from the string object because the record is full of zero bytes, at which a
    // C string would end.
    CXStream *s = osStreamOpenMemory(CXTextSpan(record.data(), uint32_t(record.size())));
    ASSERT_EQ(source.loadObjectRecord(s, "2.3"), 0);
    osStreamClose(s);
    ASSERT_EQ(source.getColorCount(), 1);
    // The set exists because the record carried one. Giving it a text of its own makes the check
    // for an empty text in the copy mean something.
    source.getCustomPropertySets()->setText("scalar");
    source.select();
    // Together with the selection this puts two states on the source, of which the copy must lose
    // one and keep the other.
    source.setState(true, OS_HILITED);

    // The casts give both entries the same type, without which the list's element type could not
    // be deduced.
    for (CXObject *owner : {static_cast<CXObject *>(&card), static_cast<CXObject *>(nullptr)}) {
        SCOPED_TRACE(owner ? "with owner" : "template");
        source.setOwner(owner);
        CXObject copy(source);
        EXPECT_EQ(copy.getId(), 0u);
        EXPECT_EQ(copy.getOwner(), owner ? owner : &stack);
        EXPECT_FALSE(copy.isSelected());
        EXPECT_TRUE(copy.getStateBit(OS_HILITED));
        EXPECT_EQ(copy.getOpenCount(), 0u);
        EXPECT_EQ(copy.getScriptCode(), nullptr);
        // Source id 9 and copy id 0 differ, which is why the ids are cut off. Colours, script,
        // rect and the property k=v are all compared here through their stored bytes.
        EXPECT_EQ(recordWithoutId(copy), recordWithoutId(source));
        // The copy must hold a set of its own; a shared pointer would let a change to one object
        // show up in the other.
        ASSERT_NE(copy.getCustomPropertySets(), source.getCustomPropertySets());
        EXPECT_TRUE(copy.getCustomPropertySets()->getText().empty()) << "the scalar value is not copied";
    }
}

// An unnamed button with id 5 on card 1002 of main stack "S", and the
// named forms of the same chain.  A main stack's long forms are its name.
class Names : public testing::Test {
protected:
    // The owners run from button to card to stack to root. The members are destroyed in reverse
    // order of declaration, so each object goes before its owner.
    void SetUp() override {
        stack.setOwner(&root);
        stack.setName("S");
        stack.setId(1);
        card.setOwner(&stack);
        card.setId(1002);
        button.setOwner(&card);
        button.setId(5);
    }
    CXObject root; // the dispatcher's place at the end of the chain
    CXStack stack;
    CXCard card;
    CXButton button;
};

TEST_F(Names, UnnamedObjectsUseTheirIds) {
    const std::string cardLongId = "card id 1002 of stack \"S\"";
    EXPECT_EQ(card.getLongId(), cardLongId);
    const struct {
        PropertyCode code;
        std::string text;
    } cases[] = {
        {P_NAME, "button id 5"},
        {P_ABBREV_NAME, "button id 5"},
        {P_SHORT_NAME, "button id 5"},
        {P_LONG_NAME, "button id 5 of " + cardLongId},
        {P_ID, "5"},
        {P_ABBREV_ID, "button id 5"},
        {P_SHORT_ID, "5"},
        {P_LONG_ID, "button id 5 of " + cardLongId},
        {P_ALTID, "<refused>"},
        {P_NUMBER, "<refused>"},
    };
    // Without a name, the name forms fall back to the id forms, and just P_ID and P_SHORT_ID give
    // the bare number.
    for (const auto &c : cases) EXPECT_EQ(nameForm(button, c.code), c.text) << c.code;
}

TEST_F(Names, NamedObjectsQuoteTheirNames) {
    button.setName("OK");
    card.setName("c1");
    const struct {
        PropertyCode code;
        const char *text;
    } cases[] = {
        {P_NAME, "button \"OK\""},
        {P_SHORT_NAME, "OK"},
        {P_LONG_NAME, "button \"OK\" of card \"c1\" of stack \"S\""},
        {P_ABBREV_ID, "button id 5"},
        {P_LONG_ID, "button id 5 of card id 1002 of stack \"S\""},
    };
    // The long name uses the name at each level, while the long id keeps to ids for the button and
    // the card even though both are named.
    for (const auto &c : cases) EXPECT_EQ(nameForm(button, c.code), c.text) << c.code;
}

TEST_F(Names, BackgroundsAreBkgndInTheLongForms) {
    CXGroup background;
    background.setOwner(&stack);
    background.setName("bg");
    background.setId(7);
    EXPECT_EQ(nameForm(background, P_NAME), "group \"bg\"");
    // The word depends on the owner: directly under a stack the long forms say bkgnd, while the
    // plain name above still says group.
    EXPECT_EQ(nameForm(background, P_LONG_NAME), "bkgnd \"bg\" of stack \"S\"");
    EXPECT_EQ(nameForm(background, P_LONG_ID), "bkgnd id 7 of stack \"S\"");
    // A group on a card is no background.
    background.setOwner(&card);
    EXPECT_EQ(nameForm(background, P_LONG_ID), "group id 7 of card id 1002 of stack \"S\"");
}

TEST_F(Names, AnObjectInAGroupRefitsTheGroupAroundTheChildren) {
    CXGroup *group = new CXGroup;
    group->setOwner(&card);
    // With these flags cleared, the expected rectangle is just the children's box plus the four
    // margins.
    group->setFlag(false, OF_SHOW_BORDER | GF_SHOW_NAME | GF_HSCROLLBAR | GF_VSCROLLBAR | OF_LOCK_LOCATION);
    CXButton *child = new CXButton;
    child->setRect(CXRect{10, 20, 30, 40});
    group->appendControl(child);
    // The child moves on its own; the group learns of it only on a refit.
    child->setRect(CXRect{100, 120, 10, 10});
    const CXRect before = group->getRect();

    // This object only names the group as its owner and is never appended, so its own rectangle
    // plays no part in the fit.
    CXObject member;
    member.setOwner(group);
    EXPECT_TRUE(member.fitParentGroup(false));
    const int16_t l = group->getLeftMargin(), r = group->getRightMargin();
    const int16_t t = group->getTopMargin(), b = group->getBottomMargin();
    // With margins of 4 all round, for example, the child at 100, 120 sized 10 by 10 gives a group
    // at 96, 116 sized 18 by 18.
    EXPECT_EQ(group->getRect(), (CXRect{int16_t(100 - l), int16_t(120 - t), uint16_t(10 + l + r), uint16_t(10 + t + b)}));
    EXPECT_FALSE(group->getRect() == before);
    EXPECT_FALSE(member.fitParentGroup(false)) << "a second fit changes nothing";
    member.setOwner(&card);
    EXPECT_FALSE(member.fitParentGroup(false)) << "the owner is no group";
    // The child was handed to the group by appendControl and is not deleted separately.
    delete group;
}

TEST_F(Names, TemplatesHaveNoOwner) {
    CXButton templateButton;
    // The template wording needs both a missing owner and, for the long name, a missing name; once
    // named, the button is quoted with no owner part after it.
    EXPECT_EQ(nameForm(templateButton, P_LONG_ID), "the templateButton");
    EXPECT_EQ(nameForm(templateButton, P_LONG_NAME), "the templateButton");
    EXPECT_EQ(nameForm(templateButton, P_NAME), "button id 0");
    templateButton.setName("T");
    EXPECT_EQ(nameForm(templateButton, P_LONG_NAME), "button \"T\"");
}

// Records the "nameChanged" messages it gets.
struct NameWatcher : CXButton {
    ExecStatus handleMessage(uint16_t, CXTextSpan message, CXArgNode *parameters, bool, bool) override {
        std::string line(message.view());
        // A comma goes before every parameter, so an empty one still shows: the old empty name and
        // the new "Go" give "nameChanged,,Go".
        for (CXArgNode *p = parameters; p; p = p->getNext()) line += "," + std::string(p->getText().view());
        seen.push_back(line);
        return ES_NORMAL;
    }
    std::vector<std::string> seen;
};

TEST_F(Names, NameAndIdThroughTheProperties) {
    NameWatcher watcher;
    watcher.setOwner(&card);
    watcher.setId(12);
    CXEvalContext value;
    // The property calls return 1 when the code was handled and 0 when it was refused.
    ASSERT_EQ(watcher.getProperty(0, P_ID, value, CXTextSpan(), false), 1);
    EXPECT_EQ(value.number, 12);
    EXPECT_EQ(value.text.view(), "12");

    value.setText("Go");
    ASSERT_EQ(watcher.setProperty(0, P_NAME, value, CXTextSpan(), CXTextSpan()), 1);
    EXPECT_EQ(watcher.getName(), "Go");
    value.setText("Go");
    ASSERT_EQ(watcher.setProperty(0, P_NAME, value, CXTextSpan(), CXTextSpan()), 1);
    // The whole list is compared after both calls, so a second message for the same name would
    // fail here.
    EXPECT_EQ(watcher.seen, std::vector<std::string>{"nameChanged,,Go"}) << "an unchanged name sends nothing";

    CXEvalContext out;
    ASSERT_EQ(watcher.getProperty(0, P_LONG_NAME, out, CXTextSpan(), false), 1);
    // The unnamed card answers its long id for the rest of the chain.
    EXPECT_EQ(out.text.view(), "button \"Go\" of card id 1002 of stack \"S\"");

    // An altId beyond 16 bits is refused, not narrowed.
    value.setText("70000");
    EXPECT_EQ(watcher.setProperty(0, P_ALTID, value, CXTextSpan(), CXTextSpan()), 0);
    // Cutting 70000 down to 16 bits would have stored 4464; the value still being 0 shows that
    // nothing was written.
    EXPECT_EQ(watcher.getAltId(), 0);
    value.setText("65535");
    ASSERT_EQ(watcher.setProperty(0, P_ALTID, value, CXTextSpan(), CXTextSpan()), 1);
    // 65535 is the largest value that fits, and it must come back unsigned, not as -1.
    EXPECT_EQ(watcher.getAltId(), 0xffff);
    // Codes neither the button nor the base knows are refused.
    EXPECT_EQ(watcher.getProperty(0, P_DONTWRAP, out, CXTextSpan(), false), 0);
    EXPECT_EQ(watcher.setProperty(0, P_DONTWRAP, value, CXTextSpan(), CXTextSpan()), 0);
}

}  // namespace
