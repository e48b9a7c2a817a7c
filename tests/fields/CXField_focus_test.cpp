// Keyboard focus of fields: the message each kind of field sends when the
// focus comes and goes, the selected field, and the focus border that only
// an editable field's rect takes in the Motif look.
#include "CXField.h"

#include "CXControl.h"
#include "CXGlobals.h"
#include "CXObject_messages_testsupport.h"
#include "CXParagraph.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the messages, the selectedField global and the rect of a field around takeKeyFocus and
// dropKeyFocus. Each test opens its fields through openField, whose script turns every focus
// message into a word in the global log, so the order of messages can be compared as one string.
// The tests share selectedField and the log, so what one step leaves there is seen by the next.
class FieldFocus : public MessageWorld {
protected:
    // An open field whose handlers append their message names to the
    // global log.
    CXField *openField(uint32_t flags) {
        CXField *f = new CXField;
        f->setOwner(card);
        f->setFlag(true, flags);
        // Each handler appends its name and a space, so the log grows from one field to the next
        // and is not cleared here.
        f->setScript("on openField\n global log\n put \"openField \" after log\nend openField\n"
                     "on focusIn\n global log\n put \"focusIn \" after log\nend focusIn\n"
                     "on focusOut\n global log\n put \"focusOut \" after log\nend focusOut\n"
                     "on closeField\n global log\n put \"closeField \" after log\nend closeField\n"
                     "on exitField\n global log\n put \"exitField \" after log\nend exitField\n");
        f->open();
        extras.push_back(f);
        return f;
    }
};

TEST_F(FieldFocus, EachKindOfFieldSendsItsMessages) {
    const struct Case {
        const char *what;
        uint32_t flags;
        bool changed;
        const char *messages;
        bool selected;  // the field became the selected field while focused
    } cases[] = {
        {"editable", 0, false, "openField exitField ", true},
        {"edited", 0, true, "openField closeField ", true},
        {"locked", FF_LOCK_TEXT, false, "focusIn focusOut ", true},
        {"list", FF_LIST_BEHAVIOR, false, "focusIn focusOut ", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CXField *f = openField(c.flags);
        // Cleared first, so that a field left over from the case before cannot affect what the
        // list case expects.
        selectedField = nullptr;
        // Only text added after this length is compared: the first case adds the 20 characters of
        // "openField exitField ", which the second must skip.
        const size_t logged = globalText("log").size();
        f->takeKeyFocus();
        EXPECT_EQ(selectedField == f, c.selected);
        // Setting the bit directly stands in for typing; it alone turns the exitField of the first
        // case into closeField.
        if (c.changed) f->setState(true, FS_CHANGED);
        f->dropKeyFocus();
        EXPECT_EQ(globalText("log").substr(logged), c.messages);
        EXPECT_FALSE(f->getStateBit(FS_CHANGED)) << "closeField sent: the change is reported";
        EXPECT_EQ(selectedField, nullptr) << "nothing selected: no longer the selected field";
        f->close();
    }
}

TEST_F(FieldFocus, OnlyAnEditableFieldTakesTheFocusBorder) {
    SavedGlobal<uint16_t> look(lookAndFeel, LF_MOTIF);
    for (uint32_t flags : {0u, uint32_t(FF_LOCK_TEXT)}) {
        SCOPED_TRACE(flags);
        CXField *f = openField(flags);
        const CXRect before = f->getRect();
        f->takeKeyFocus();
        // The border widens the rect on the left and on the right, hence twice its width; flags of
        // 0 mean an editable field.
        EXPECT_EQ(f->getRect().width, before.width + (flags ? 0 : 2 * focusBorderWidth));
        f->dropKeyFocus();
        EXPECT_EQ(f->getRect().width, before.width);
        f->close();
    }
}

TEST_F(FieldFocus, AnotherFieldTakingTheFocusDropsTheSelection) {
    CXField *a = openField(0);
    CXField *b = openField(0);
    a->setText(0, CXTextSpan("some text"), false);
    a->takeKeyFocus();
    // A selection that is not empty makes the difference at dropKeyFocus: without one,
    // selectedField would become null, as in the first test.
    a->getParagraphs(0)->setSelection(0, 4, false, false);
    EXPECT_TRUE(a->hasSelection());
    a->dropKeyFocus();
    EXPECT_EQ(selectedField, a) << "a field holding a selection stays the selected field";
    // Field a has already lost the focus, so it is b taking it that must clear the selection left
    // in a.
    b->takeKeyFocus();
    EXPECT_EQ(selectedField, b);
    EXPECT_FALSE(a->hasSelection());
    b->dropKeyFocus();
    a->close();
    b->close();
}

}  // namespace
