// The card: its stored record (round trip, truncation), references that
// resolve or are dropped, layers, keyboard focus along the tab order,
// lookups by ordinal, number, id and name, the radio family answer, the
// message path through background groups, properties, and deleting and
// copying cards (a detached card owns its controls).
#include "CXCard.h"

#include "CXButton.h"
#include "CXCdata.h"
#include "CXClipStore.h"
#include "CXCodes.h"
#include "CXControl.h"
#include "CXDispatch.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXField.h"
#include "CXGroup.h"
#include "CXGeometry.h"
#include "CXGlobals.h"
#include "CXImage.h"
#include "CXStartup.h"
#include "CXScriptHandler.h"
#include "CXSelection.h"
#include "CXTools.h"
#include "CXStack.h"
#include "CXStream.h"
#include "CXVarCell.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::string;

// These helpers build records byte by byte, high byte first, whatever the byte order of the
// machine: u16(400) gives 01 90, since 400 is 1 * 256 + 144. The casts cut the value down to the
// low byte or half that each call writes.
Bytes u8(uint8_t v) { return Bytes(1, char(v)); }
Bytes u16(uint16_t v) { return u8(uint8_t(v >> 8)) + u8(uint8_t(v)); }
Bytes u32(uint32_t v) { return u16(uint16_t(v >> 16)) + u16(uint16_t(v)); }
// The length counts the closing zero, so "Home" becomes 00 05, its four letters and 00, seven
// bytes in all. The text must stay below 65535 bytes for the count to fit its two bytes.
Bytes str2(const char *s) { return u16(uint16_t(std::strlen(s) + 1)) + s + Bytes(1, '\0'); }

// A card record as it follows its tag byte 4.
const Bytes cardRecord = u32(1002)                                 // id
                         + str2("Home")                            // name
                         + u32(0x8940)                             // flags: visible, 3D, opaque, marked
                         + u16(0)                                  // no colour or pattern slots
                         + u16(0)                                  // colour count
                         + u16(0)                                  // extras: no optional fields
                         + u16(0) + u16(0) + u16(400) + u16(300)   // rect 0,0 400x300
                         + u8(7) + u32(1005)                       // bottom reference
                         + u8(7) + u32(1010);                      // top reference
// The next record of the stack (a group) ends the references.
const Bytes nextTag = u8(5);

// A control (or group) that takes and drops the focus as controls do, and
// can record the messages it is offered.
struct Control : CXControl {
    // Traversal is switched on here so that a new control is a stop in the tab order; a test that
    // wants a control passed over has to clear OF_TRAVERSAL itself.
    Control(ChunkType controlType, uint32_t controlId, const char *controlName = "") : type(controlType) {
        id = controlId;
        name = controlName;
        flags |= OF_TRAVERSAL;
    }
    // Only the base part and the type are copied. A clone therefore starts with empty dataCards
    // and restored lists, mark false and no trail, so whatever a test finds in a copy's restored
    // list was given to the copy itself.
    Control(const Control &other) : CXControl(other), type(other.type) {}
    // Counts the end of any Control, whoever deletes it, so a test can tell how many a deleted
    // card took with it.
    ~Control() override { ++destroyed; }
    ChunkType getType() const override { return type; }
    // Both arguments are ignored: the copy keeps the id and name of the original, and a new id has
    // to be set by the code that asked for the clone.
    CXControl *clone(bool, uint16_t) override { return new Control(*this); }
    void takeKeyFocus() override { setState(true, OS_KEY_FOCUS); }
    // The state bit is cleared before the callback runs, so a callback that takes the control off
    // its card finds it already without the focus.
    void dropKeyFocus() override {
        setState(false, OS_KEY_FOCUS);
        if (onDrop) onDrop();
    }
    ExecStatus handleMessage(uint16_t kind, CXTextSpan message, CXArgNode *parameters, bool passing,
                             bool includeBackgrounds) override {
        // Without a trail the control behaves as a plain object. With one, nothing is run: the
        // name is noted and the prepared answer returned, which lets a test choose how each group
        // responds.
        if (!trail) return CXObject::handleMessage(kind, message, parameters, passing, includeBackgrounds);
        trail->push_back(name);
        return answer;
    }
    // Per-card data: one record for each card id in dataCards, handed out
    // (a copy keeps it) with the control's mark as its hilite and, when
    // given back, noted with the card id it now has.  A record given back
    // must be one alone, which the control then owns.
    CXCdata *takeCardData(uint32_t cardId, bool copyIt) override {
        // Looks for the card's id in dataCards; null means that the control has nothing stored for
        // that card, which is an ordinary case and not an error.
        auto at = std::find(dataCards.begin(), dataCards.end(), cardId);
        if (at == dataCards.end()) return nullptr;
        // Handing the record over removes the id, so a second request for the same card gives
        // null. A copy leaves it in the list.
        if (!copyIt) dataCards.erase(at);
        // The record is made anew on each request and belongs to the caller. The mark travels in
        // it as the hilite, which is how a test later recognises whose record came back.
        CXCdata *record = new CXCdata(cardId);
        record->setHilite(mark);
        return record;
    }
    void restoreCardData(CXCdata *record) override {
        // In these rings a lone element is its own next. A record still linked to others would
        // mean that deleting it below leaves its neighbours pointing at freed memory.
        EXPECT_EQ(listNext(record), record) << "a control is given its own record alone";
        // The id and hilite are copied out before the delete, since the record is gone afterwards.
        // The id is read at this moment, so it must already be that of the card the record now
        // serves.
        restored.push_back(record->getId());
        restoredMarks.push_back(record->getHilite());
        delete record;
    }
    // Makes the control look as if n of its handlers were running, without running any script.
    void setRunning(uint32_t n) { runningCount = n; }
    // Writes the rectangle directly, so no resizing logic or message comes between the test and
    // the geometry it wants.
    void place(int16_t x, int16_t y, uint16_t w, uint16_t h) { rect = CXRect{x, y, w, h}; }

    ChunkType type;
    // Run at the end of dropKeyFocus when set; it stands for a handler that changes the card in
    // the middle of a focus move.
    std::function<void()> onDrop;
    // dataCards holds the card ids this control has data for; restored holds the card ids of the
    // records given back, in the order they came.
    std::vector<uint32_t> dataCards, restored;
    // Runs parallel to restored: entry i is the hilite of the record whose card id is restored[i].
    std::vector<bool> restoredMarks;
    bool mark = false;
    // Not owned. Several controls may share one list, which then shows the order in which they
    // were asked.
    std::vector<std::string> *trail = nullptr;
    // Used only while trail is set.
    ExecStatus answer = ES_NOT_HANDLED;
    // Shared by all Controls and reset in the fixture's SetUp, so a count holds within one test.
    static int destroyed;
};
int Control::destroyed = 0;

// A card that records the messages it is sent.
struct RecCard : CXCard {
    ExecStatus handleMessage(uint16_t kind, CXTextSpan message, CXArgNode *parameters, bool passing,
                             bool includeBackgrounds) override {
        // The text is copied into a string of its own, so the log stays valid after the span's
        // memory is gone. The message then goes on to CXCard, and the card behaves as it would
        // unrecorded.
        seen.emplace_back(message.view());
        return CXCard::handleMessage(kind, message, parameters, passing, includeBackgrounds);
    }
    std::vector<std::string> seen;
};


// The control of that id among the stack's controls, or null.
CXObject *lookUp(CXStack *stack, uint32_t id) { return stack->getControlById(CT_LAYER, id); }


// Gives each test a dispatcher with one stack and a card of 400 by 300 with id 1002, which stays
// closed until the test opens it. The globals that the card code consults (default stack,
// clipboard, dispatcher) point at these objects for the length of the test.
class Cards : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        createSpecialVariables();
        dispatcher = new CXDispatch;
        stack = new CXStack;
        // The stack is tied to the dispatcher in both directions: it knows its owner and is on the
        // dispatcher's list. The tests don't delete it themselves.
        stack->setOwner(dispatcher);
        dispatcher->addStack(stack);
        // Pasting goes to the default stack, so a test that wants to paste elsewhere changes this
        // variable first.
        defaultStack = savedDefaultStack = stack;
        noUiMode = true;
        // copy and cut of a card reach the clipboard through this global; pointing it at the
        // member lets the tests inspect the result.
        clipboard = &clip;
        card.setId(1002);
        // The stack now refers to a member of the fixture, not to a heap object. TearDown has to
        // take it off again before the stack goes.
        stack->addCard(&card);
        card.setSize(400, 300);
        // The count is static and would otherwise carry over from the test before.
        Control::destroyed = 0;
    }
    void TearDown() override {
        // The clipboard may hold a card with its controls. It is emptied first, while the stack
        // and the dispatcher those objects may refer to still exist.
        clip.clear();
        clipboard = nullptr;
        card.close();
        // The fixture's card is the test's, not the stack's.
        if (stack->cardNumber(&card) != 0) stack->removeCard(&card);
        // Comes after the fixture's card has left the stack, and before the global variables are
        // deleted and the remaining pointers reset.
        delete dispatcher;
        dispatcher = nullptr;
        deleteGlobalVariables();
        defaultStack = savedDefaultStack = nullptr;
        noUiMode = false;
        ScriptTest::TearDown();
    }
    // A control of the stack (which owns it), placed on top of the card.
    Control *add(ChunkType type, uint32_t id, const char *name = "", CXCard *on = nullptr) {
        // Without a card in the last parameter the control goes on the fixture's card. It joins
        // the stack first and the card second, so the card's reference is made to a control the
        // stack already has.
        Control *c = new Control(type, id, name);
        stack->appendControl(c);
        (on ? on : &card)->appendControl(c, false);
        return c;
    }
    // A real button of the stack, placed on top of the card.
    CXButton *addButton(uint32_t id, const char *name) {
        // Same order as in add, but with a CXButton, for tests that need real hilites, families or
        // the default ring.
        CXButton *b = new CXButton;
        b->setId(id);
        b->setName(name);
        stack->appendControl(b);
        card.appendControl(b, false);
        return b;
    }
    // The control names of the card, bottom to top.
    std::string order() {
        std::string out;
        CXObjptr *r = card.getObjects();
        // The references form a ring without a null at the end, so the count stops the walk. On a
        // card without references the loop makes no round and the pointer is never read. Each
        // reference must be resolved, since the name comes from its object.
        for (unsigned n = card.countReferences(); n > 0; --n, r = listNext(r)) out += r->getObject()->getName();
        return out;
    }
    // What the clipboard holds, pasted into the default stack.
    CXCard *pasteClip() {
        // Stays null when the paste is refused, which is what callers test for. The cast below
        // holds only while the clipboard contains a card.
        CXObject *pasted = nullptr;
        clip.paste(pasted);
        return static_cast<CXCard *>(pasted);
    }

    RecCard card;
    CXStack *stack = nullptr;
    CXClipStore clip;
};

// Reads the id stored in the reference rather than the control's, so it also works on a card just
// loaded, whose references have not been resolved to controls yet.
std::vector<uint32_t> referenceIds(const CXCard &card) {
    std::vector<uint32_t> ids;
    CXObjptr *r = card.getObjects();
    for (unsigned n = card.countReferences(); n > 0; --n, r = listNext(r)) ids.push_back(r->getId());
    return ids;
}

Bytes savedBytes(CXCard &card) {
    CXStream stream;
    stream.file = std::tmpfile();
    // This text matches no expected record, so a missing temporary file shows up as a failed
    // comparison.
    if (!stream.file) return "no temporary file";
    EXPECT_EQ(card.save(&stream), 0);
    // The same FILE goes from writing to reading. The C library requires a flush or a
    // repositioning in between, and the rewind also brings the reader back to the first byte.
    std::fflush(stream.file);
    std::rewind(stream.file);
    Bytes out;
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, stream.file)) > 0) out.append(buffer, n);
    std::fclose(stream.file);
    return out;
}

// --- The stored record

TEST(CardRecord, LoadsToTheNextTagAndSavesTheSameBytes) {
    // The extra tag is what tells the loader that the references are over; without it the record
    // counts as cut short.
    const Bytes file = cardRecord + nextTag;
    CXStream *stream = osStreamOpenMemory(CXTextSpan(file.data(), uint32_t(file.size())));
    ASSERT_NE(stream, nullptr);
    CXCard card;
    ASSERT_EQ(card.load(stream, "2.7"), 0);
    // The record is 39 bytes long, and the stream must stand at 39, not 40: the tag of the next
    // record has been looked at but is left for whoever reads that record.
    EXPECT_EQ(osStreamTell(stream), cardRecord.size());
    osStreamClose(stream);

    EXPECT_EQ(card.getId(), 1002u);
    EXPECT_EQ(card.getName(), "Home");
    EXPECT_TRUE(card.isMarked());
    // The card has no stack here, so these are the ids as read, bottom first.
    EXPECT_EQ(referenceIds(card), (std::vector<uint32_t>{1005, 1010}));
    // load starts behind the tag byte while save writes it, so the expected bytes are the input
    // with TAG_CARD in front.
    EXPECT_EQ(savedBytes(card), u8(TAG_CARD) + cardRecord);
}

// The lengths follow from the 39 bytes of cardRecord, of which the last ten are two references of
// five. Nine bytes end after "Hom" in the name; 32 end after the tag and two id bytes of the first
// reference; 37 do the same in the second, so one reference is complete; 39 hold both but lack the
// byte that would end the list.
TEST(CardRecord, TruncatedRecordsFailAndKeepTheReferencesReadBefore) {
    const struct Case {
        const char *label;
        size_t length;
        // References read completely before the failure remain on the card, so the failed card
        // must still be one that can be destroyed.
        size_t referencesKept;
    } cases[] = {
        {"inside the object record", 9, 0},
        {"inside the first reference id", cardRecord.size() - 7, 0},
        {"inside the second reference id", cardRecord.size() - 2, 1},
        {"no byte after the references", cardRecord.size(), 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const Bytes cut = cardRecord.substr(0, c.length);
        CXStream *stream = osStreamOpenMemory(CXTextSpan(cut.data(), uint32_t(cut.size())));
        ASSERT_NE(stream, nullptr);
        CXCard card;
        EXPECT_NE(card.load(stream, "2.7"), 0);
        // A half-read reference must not be counted: at 32 bytes the tag of the first was seen,
        // yet the count stays 0.
        EXPECT_EQ(card.countReferences(), c.referencesKept);
        osStreamClose(stream);
    }
}

TEST_F(Cards, ReferencesToMissingOrRepeatedControlsAreDroppedWhenResolved) {
    // Cuts off the two references of five bytes each and puts three in their place: 1010, 1010
    // again, and 1005.
    const Bytes file = cardRecord.substr(0, cardRecord.size() - 10) + u8(7) + u32(1010) + u8(7) + u32(1010) +
                       u8(7) + u32(1005) + nextTag;
    CXStream *stream = osStreamOpenMemory(CXTextSpan(file.data(), uint32_t(file.size())));
    CXCard *loaded = new CXCard;
    // The owner gives the card a stack to look the ids up in; it does not yet put the card among
    // the stack's cards.
    loaded->setOwner(stack);
    ASSERT_EQ(loaded->load(stream, "2.7"), 0);
    osStreamClose(stream);
    // Loading takes the ids as they come. Missing and repeated ones are sorted out later, when the
    // card is opened.
    ASSERT_EQ(loaded->countReferences(), 3u);

    // Made after the load, which works because nothing is looked up before open. No control 1005
    // is ever made.
    Control *present = new Control(CT_BUTTON, 1010, "B");
    stack->appendControl(present);
    // Opening resolves the three references: the first 1010 finds its control, the second repeats
    // it and goes, and 1005 finds nothing and goes.
    loaded->open();
    EXPECT_EQ(referenceIds(*loaded), (std::vector<uint32_t>{1010}));
    EXPECT_EQ(present->getOwner(), loaded);
    // One and not two: the repeated reference was dropped without opening the control a second
    // time.
    EXPECT_EQ(present->getOpenCount(), 1u);
    loaded->close();
    EXPECT_EQ(present->getOpenCount(), 0u);

    // Once detached the card owns the control and deletes it exactly once.
    stack->addCard(loaded);
    // The control passes from the stack to the card here, so the delete below accounts for the one
    // destruction expected.
    ASSERT_TRUE(loaded->remove());
    EXPECT_EQ(stack->cardNumber(loaded), 0u);
    delete loaded;
    EXPECT_EQ(Control::destroyed, 1);
}

// --- Layers

TEST_F(Cards, SetControlLayerMovesTheReference) {
    // The layer counts from 1 at the bottom and is the place the control has afterwards. Moving A
    // of ABCDE to 3 gives BCADE, and moving E to 2 gives AEBCD. A number beyond the top (9) means
    // the top, 0 means the bottom, and C moved to its own place 3 changes nothing.
    const struct Case {
        int control;
        uint16_t layer;
        const char *order;
    } cases[] = {
        {0, 3, "BCADE"}, {4, 2, "AEBCD"}, {2, 1, "CABDE"}, {1, 9, "ACDEB"}, {3, 0, "DABCE"}, {2, 3, "ABCDE"},
    };
    // Runs on across the cases, because the controls of earlier cases are still in the stack and
    // ids must not repeat there.
    uint32_t nextId = 1101;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.control) + " to " + std::to_string(c.layer));
        // A new card for each case, so that every move starts from ABCDE.
        RecCard fresh;
        fresh.setOwner(stack);
        std::vector<Control *> made;
        for (int i = 0; i < 5; ++i) {
            const char name[] = {char('A' + i), '\0'};
            made.push_back(add(CT_BUTTON, nextId++, name, &fresh));
        }
        // A closed card refuses to move layers, so it has to be opened before the call.
        fresh.open();
        EXPECT_TRUE(fresh.setControlLayer(made[size_t(c.control)], c.layer));
        std::string got;
        CXObjptr *r = fresh.getObjects();
        // The same walk as order(), which reads only the fixture's card.
        for (unsigned n = fresh.countReferences(); n > 0; --n, r = listNext(r)) got += r->getObject()->getName();
        EXPECT_EQ(got, c.order);
        fresh.close();
    }
}

TEST_F(Cards, SetControlLayerNeedsAnOpenCardAndLeavesALoneControl) {
    Control *a = add(CT_BUTTON, 1101, "A");
    // The card has not been opened yet, and the refusal is reported by false.
    EXPECT_FALSE(card.setControlLayer(a, 1));
    card.open();
    // With one control any layer is its present one: the call succeeds and moves nothing.
    EXPECT_TRUE(card.setControlLayer(a, 5));
    EXPECT_EQ(order(), "A");
}

// --- Keyboard focus

class Focus : public Cards {
protected:
    void SetUp() override {
        Cards::SetUp();
        // Bottom to top the card holds A, B, C and D. B refuses traversal and D is disabled, so A
        // and C are the only stops of the tab order.
        a = add(CT_FIELD, 1101, "A");
        b = add(CT_BUTTON, 1102, "B");
        b->setFlag(false, OF_TRAVERSAL);
        c = add(CT_FIELD, 1103, "C");
        d = add(CT_FIELD, 1104, "D");
        d->setFlag(true, OF_DISABLED);
    }
    // The name of the focused control; every other control has dropped it.
    std::string focused() {
        // Looks for a second holder first. A control that kept OS_KEY_FOCUS after the focus moved
        // on turns the answer into "also A", which fails the comparison in whichever test is
        // running.
        for (Control *x : {a, b, c, d})
            if (x != card.getKeyFocusControl() && x->getStateBit(OS_KEY_FOCUS)) return "also " + x->getName();
        CXObject *f = card.getKeyFocusControl();
        return f ? f->getName() : "none";
    }
    Control *a, *b, *c, *d;
};

// Starting with no focus, forward gives A, then C past B, then A again past D and around the end.
// Backward from A wraps to C and then reaches A. With fromStart the present focus is ignored:
// backward takes the last stop, C, and forward the first, A.
TEST_F(Focus, TabOrderIsTheLayerOrderSkippingControlsThatRefuse) {
    card.open();
    const struct Step {
        bool forward;
        bool fromStart;
        const char *focus;
    } steps[] = {
        {true, false, "A"}, {true, false, "C"}, {true, false, "A"}, {false, false, "C"},
        {false, false, "A"}, {false, true, "C"}, {true, true, "A"},
    };
    for (const Step &s : steps) {
        EXPECT_TRUE(s.forward ? card.focusNext(s.fromStart) : card.focusPrevious(s.fromStart));
        EXPECT_EQ(focused(), s.focus);
    }
    card.dropKeyFocus();
    EXPECT_EQ(focused(), "none");
    // Focus given to the card as a whole lands on one of its controls; here that is A, which had
    // it before and is also the first stop.
    card.takeKeyFocus();
    EXPECT_EQ(focused(), "A");
}

TEST_F(Focus, SetKeyFocusGoesToTheGivenControl) {
    card.open();
    card.focusNext(false);
    card.setKeyFocus(c);
    EXPECT_EQ(focused(), "C");
    // B would be skipped by tabbing, but a direct request is not held to the tab order.
    card.setKeyFocus(b);
    EXPECT_EQ(focused(), "B");
}

TEST_F(Focus, WithNoTakerOnlyTheForwardWalkSendsFocusIn) {
    // What remains is B, which refuses, and D, which is disabled, so the card has controls but no
    // taker.
    for (Control *x : {a, c}) card.removeControl(x, false);
    card.open();
    // Discards what opening the card may have sent, leaving only the messages of the two walks.
    card.seen.clear();
    // True although no control took the focus; the backward walk ends silently, whereas the
    // forward walk below tells the card itself with focusIn.
    EXPECT_TRUE(card.focusPrevious(false));
    EXPECT_TRUE(card.seen.empty());
    EXPECT_TRUE(card.focusNext(false));
    EXPECT_EQ(card.seen, (std::vector<std::string>{"focusIn"}));
    EXPECT_EQ(focused(), "none");
}

TEST_F(Focus, EmptyOrClosedCardsTakeNoFocus) {
    // The card has takers but is closed, which alone is enough for false. The empty card below is
    // open and fails for want of controls.
    EXPECT_FALSE(card.focusNext(false));
    RecCard empty;
    empty.setOwner(stack);
    empty.open();
    EXPECT_FALSE(empty.focusNext(true));
    EXPECT_FALSE(empty.focusPrevious(true));
    EXPECT_EQ(empty.getKeyFocus(), nullptr);
    EXPECT_EQ(empty.getOldKeyFocus(), nullptr);
    empty.close();
}

TEST_F(Focus, AControlTakenOffTheCardWhileDroppingTheFocusStopsTheMove) {
    card.open();
    card.focusNext(false);
    // Moving the focus from A to C first makes A drop it, and this callback then removes A from
    // the card while focusNext is still at work.
    a->onDrop = [this] { card.removeControl(a, false); };
    // The move gives up instead of going on to C, since the list it was walking has changed under
    // it. The focus ends up nowhere, and C must not carry the state bit.
    EXPECT_FALSE(card.focusNext(false));
    EXPECT_EQ(card.getKeyFocus(), nullptr);
    EXPECT_EQ(order(), "BCD");
    EXPECT_FALSE(c->getStateBit(OS_KEY_FOCUS));
}

TEST_F(Focus, TheCardsDefaultButtonShowsWhenNoOtherActsAsDefault) {
    CXButton *ok = addButton(1105, "OK");
    // Keeps the button out of the tab order, so that focusNext goes to the field A and not to a
    // button.
    ok->setFlag(false, OF_TRAVERSAL);
    ok->setRect(CXRect{10, 10, 60, 20});
    card.setActiveDefaultButton(ok);
    card.open();
    EXPECT_EQ(card.getDefaultButton(), ok);
    // The button is already the default one, but its ring waits until the focus has moved to a
    // control that is no default button itself.
    EXPECT_FALSE(ok->isRingShown());
    card.focusNext(false);
    EXPECT_TRUE(ok->isRingShown());
    // The place moves out by 4 and each dimension grows by 8: 10 - 4 is 6, 60 + 8 is 68 and 20 + 8
    // is 28.
    EXPECT_EQ(ok->getRect(), (CXRect{6, 6, 68, 28})) << "the ring takes 4 pixels on each side";
    card.setActiveDefaultButton(b);
    // Forgetting a control that is not the active default leaves the setting alone; only the
    // matching control clears it.
    card.forgetDefaultButton(a);
    EXPECT_EQ(card.getActiveDefaultButton(), b);
    card.forgetDefaultButton(b);
    EXPECT_EQ(card.getActiveDefaultButton(), nullptr);
}

// --- Lookups

class Lookups : public Cards {
protected:
    void SetUp() override {
        Cards::SetUp();
        card.setName("Home");
        card.setId(1002);
        // A second id, different from the first, so a test can tell by which of them the card was
        // matched.
        card.setAltId(7);
        // The five controls lie bottom to top as Alpha, Text, Beta, Bg, Gamma. As numbers count
        // within a type, Beta is button 2 although it is the third layer.
        alpha = add(CT_BUTTON, 1101, "Alpha");
        add(CT_FIELD, 1102, "Text");
        beta = add(CT_BUTTON, 1103, "Beta");
        group = add(CT_GROUP, 1104, "Bg");
        gamma = add(CT_BUTTON, 1105, "Gamma");
        card.open();
    }
    Control *alpha, *beta, *group, *gamma;
};

TEST_F(Lookups, FindControlByOrdinalNumberIdAndName) {
    // An empty found means that nothing matches. For expressions, digits are a number from 1 to 3,
    // so "0" and "4" fail; other text is a name, or a whole reference such as button "beta",
    // compared without regard to case. An id must be a number and belong to the type asked for:
    // 1103 is found as a button and not as a field. In the background scope only the group counts
    // as a layer.
    const struct Case {
        ChunkType mode;
        const char *text;
        ChunkType type;
        ChunkType scope;
        const char *found;
    } cases[] = {
        {CT_FIRST, "", CT_BUTTON, CT_UNDEFINED, "Alpha"},
        {ChunkType(CT_FIRST + 2), "", CT_BUTTON, CT_UNDEFINED, "Gamma"},
        {CT_TENTH, "", CT_BUTTON, CT_UNDEFINED, ""},
        {CT_LAST, "", CT_BUTTON, CT_UNDEFINED, "Gamma"},
        {CT_MIDDLE, "", CT_BUTTON, CT_UNDEFINED, "Beta"},
        {CT_LAST, "", CT_PLAYER, CT_UNDEFINED, ""},
        {CARD_FIND_ID, "1103", CT_BUTTON, CT_UNDEFINED, "Beta"},
        {CARD_FIND_ID, "1103", CT_FIELD, CT_UNDEFINED, ""},
        {CARD_FIND_ID, "Beta", CT_BUTTON, CT_UNDEFINED, ""},
        {CARD_FIND_EXPRESSION, "2", CT_BUTTON, CT_UNDEFINED, "Beta"},
        {CARD_FIND_EXPRESSION, "0", CT_BUTTON, CT_UNDEFINED, ""},
        {CARD_FIND_EXPRESSION, "4", CT_BUTTON, CT_UNDEFINED, ""},
        {CARD_FIND_EXPRESSION, "Beta", CT_BUTTON, CT_UNDEFINED, "Beta"},
        {CARD_FIND_EXPRESSION, "button \"beta\"", CT_BUTTON, CT_UNDEFINED, "Beta"},
        {CARD_FIND_EXPRESSION, "Nope", CT_BUTTON, CT_UNDEFINED, ""},
        {CT_FIRST, "", CT_GROUP, CT_CARD, "Bg"},
        {CT_FIRST, "", CT_LAYER, CT_CARD, "Alpha"},
        {CT_FIRST, "", CT_LAYER, CT_BACKGROUND, "Bg"},
        {CT_FIRST, "", CT_BUTTON, CT_BACKGROUND, ""},
        {CT_FIRST, "", CT_CARD, CT_UNDEFINED, ""},
        {ChunkType(25), "", CT_BUTTON, CT_UNDEFINED, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.text + " type " + std::to_string(c.type));
        CXObject *found = card.findControl(c.mode, CXTextSpan(c.text), c.type, c.scope);
        // A null result is compared as the empty string, so one column covers both outcomes.
        EXPECT_EQ(found ? found->getName() : "", c.found);
    }
    // Any of the three buttons is a right answer, so the test checks membership and not a certain
    // one.
    CXObject *any = card.findControl(CT_ANY, CXTextSpan(), CT_BUTTON, CT_UNDEFINED);
    EXPECT_TRUE(any == alpha || any == beta || any == gamma);
}

TEST_F(Lookups, CountControlsStopsAtTheGivenControl) {
    // Starts at a value no count here can have, which shows that the call sets it and does not add
    // to it.
    uint32_t count = 99;
    // False says that no stopping control was met, not that the count failed: with none given, all
    // three buttons are counted.
    EXPECT_FALSE(card.countControls(CT_BUTTON, CT_UNDEFINED, nullptr, count, false));
    EXPECT_EQ(count, 3);
    // The control that stops the count is included: Alpha is 1 and Beta is 2.
    EXPECT_TRUE(card.countControls(CT_BUTTON, CT_UNDEFINED, beta, count, false));
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(card.countControls(CT_LAYER, CT_BACKGROUND, nullptr, count, false));
    EXPECT_EQ(count, 1);
}

// Names match without regard to case, either bare or written as card "Home", and only when a card
// is asked for. The alternate id 7 is considered only when the last argument is true.
TEST_F(Lookups, TheCardMatchesItsNameIdAndFilters) {
    EXPECT_EQ(card.matchesName(CT_CARD, "home"), &card);
    EXPECT_EQ(card.matchesName(CT_CARD, "card \"Home\""), &card);
    EXPECT_EQ(card.matchesName(CT_BUTTON, "Home"), nullptr);
    EXPECT_EQ(card.matchesId(CT_CARD, 1002, false), &card);
    EXPECT_EQ(card.matchesId(CT_CARD, 7, false), nullptr);
    EXPECT_EQ(card.matchesId(CT_CARD, 7, true), &card);
    // The filter has two parts, a group that must be on the card and a demand for the mark. Null
    // asks for no particular group, so here only the second argument decides.
    EXPECT_TRUE(card.matchesFilter(nullptr, false));
    EXPECT_FALSE(card.matchesFilter(nullptr, true));
    EXPECT_TRUE(card.matchesFilter(group, false));
    // Never put on the card, so the card must fail a filter that asks for it.
    Control elsewhere(CT_GROUP, 1200);
    EXPECT_FALSE(card.matchesFilter(&elsewhere, false));
    card.setMarked(true);
    EXPECT_TRUE(card.matchesFilter(group, true));
}

TEST_F(Cards, FamilyHiliteNamesTheHilitedMemberByItsNumber) {
    CXButton *alpha = addButton(1101, "Alpha");
    add(CT_FIELD, 1102, "Text");
    CXButton *beta = addButton(1103, "Beta");
    CXButton *gamma = addButton(1105, "Gamma");
    // With a shared hilite there would be one state for all cards; clearing the flag makes the
    // hilite belong to the card whose id is given below.
    for (CXButton *b : {alpha, beta, gamma}) b->setFlag(false, BF_SHARED_HILITE);
    ASSERT_TRUE(alpha->setFamily(1) && beta->setFamily(1) && gamma->setFamily(2));
    card.open();
    // Alpha stays off, so family 1 has one hilited member among its two.
    beta->putCardHilite(card.getId(), 1);
    gamma->putCardHilite(card.getId(), 1);
    // The number counts the card's buttons, not the family's members or the layers: Beta is the
    // third control but the second button, and Gamma the third. Family 3 has no members and gives
    // an empty answer.
    const struct Case {
        uint16_t family;
        const char *answer;
    } cases[] = {{1, "card button 2"}, {2, "card button 3"}, {3, ""}};
    for (const Case &c : cases) {
        // The old text must be replaced even when the answer is empty, so the string does not
        // start out empty.
        std::string result = "stale";
        card.getFamilyHilite(c.family, false, result);
        EXPECT_EQ(result, c.answer);
    }
    std::string result = "stale";
    // Family 1 answered "card button 2" with false as second argument; with true the same family
    // gives nothing.
    card.getFamilyHilite(1, true, result);
    EXPECT_EQ(result, "");
}

// --- Adding and removing controls

TEST_F(Cards, RemovingAControlClearsTheFocusThatPointedAtIt) {
    Control *a = add(CT_FIELD, 1101, "A");
    Control *b = add(CT_FIELD, 1102, "B");
    card.open();
    card.focusNext(false);
    EXPECT_TRUE(card.removeControl(a, false));
    EXPECT_EQ(card.getKeyFocus(), nullptr);
    // Off the card, the control belongs to the stack again and is closed, although the card it
    // left is still open.
    EXPECT_EQ(a->getOwner(), stack);
    EXPECT_EQ(a->getOpenCount(), 0u);
    // The control is no longer there, so a second removal reports false and changes nothing.
    EXPECT_FALSE(card.removeControl(a, false));
    // Only the id in the card's reference changes. hasControlId looks at the references and finds
    // 1300 at once; holdsControlId goes by the control and finds it after setId has caught up.
    card.changeControlId(1102, 1300);
    EXPECT_TRUE(card.hasControlId(1300));
    EXPECT_FALSE(card.holdsControlId(1300));  // the control itself still has 1102
    b->setId(1300);
    EXPECT_TRUE(card.holdsControlId(1300));
}

// L covers 0 to 50 and H 40 to 90 in both directions. The area 30 to 50 shares 40 to 50 with H, so
// L is covered there; the area 0 to 40 merely touches H's edge, which is no overlap. H itself is
// asked about the same area and has nothing above it, and once hidden it covers nothing.
TEST_F(Cards, IsUncoveredLooksOnlyAtVisibleControlsAbove) {
    Control *low = add(CT_BUTTON, 1101, "L");
    Control *high = add(CT_BUTTON, 1102, "H");
    low->place(0, 0, 50, 50);
    high->place(40, 40, 50, 50);
    card.open();
    EXPECT_FALSE(card.isUncovered(low, CXRect{30, 30, 20, 20}));
    EXPECT_TRUE(card.isUncovered(low, CXRect{0, 0, 40, 40}));
    EXPECT_TRUE(card.isUncovered(high, CXRect{30, 30, 20, 20}));
    high->setFlag(false, OF_VISIBLE);
    EXPECT_TRUE(card.isUncovered(low, CXRect{30, 30, 20, 20}));
}

// --- The message path

TEST_F(Cards, MessagesVisitTheBackgroundGroupsFromTheTopDown) {
    // ES_NORMAL ends the walk at the group that gave it. ES_PASS lets the next group hear the
    // message and remains the result even if that group does not handle it. An error is returned
    // as it is, and without includeBackgrounds no group is asked at all.
    const struct Case {
        ExecStatus bottom, top;
        bool includeBackgrounds;
        const char *trail;
        ExecStatus status;
    } cases[] = {
        {ES_NOT_HANDLED, ES_NOT_HANDLED, true, "G2 G1 ", ES_NOT_HANDLED},
        {ES_NOT_HANDLED, ES_NORMAL, true, "G2 ", ES_NORMAL},
        {ES_NOT_HANDLED, ES_PASS, true, "G2 G1 ", ES_PASS},
        {ES_ERROR, ES_NOT_HANDLED, true, "G2 G1 ", ES_ERROR},
        {ES_NORMAL, ES_NORMAL, false, "", ES_NOT_HANDLED},
    };
    std::vector<std::string> trail;
    Control *g1 = add(CT_GROUP, 1101, "G1");
    // Lies between the groups and has no trail; being no group, it is not part of this path.
    add(CT_BUTTON, 1102, "B");
    Control *g2 = add(CT_GROUP, 1103, "G2");
    g1->trail = g2->trail = &trail;
    for (const Case &c : cases) {
        trail.clear();
        // A global that keeps its value between calls. It is cleared so that the check below sees
        // only what this call set.
        errorObject = nullptr;
        g1->answer = c.bottom;
        g2->answer = c.top;
        EXPECT_EQ(card.handleMessage(HK_MESSAGE, "hello", nullptr, true, c.includeBackgrounds), c.status);
        std::string got;
        for (const std::string &s : trail) got += s + " ";
        EXPECT_EQ(got, c.trail);
        // When a group fails, the card names itself as the place of the error; in the other cases
        // the global is left alone.
        EXPECT_EQ(errorObject, c.status == ES_ERROR ? &card : nullptr);
    }
    // The card is a member of the fixture, so the global must not go on pointing at it after the
    // test.
    errorObject = nullptr;
}

// The card itself receives one message for each of its groups that the other card doesn't have.
// Without another card both groups count, with one that has G2 only G1 counts, and against itself
// none does.
TEST_F(Cards, BackgroundMessagesGoOutForTheGroupsTheOtherCardLacks) {
    add(CT_GROUP, 1101, "G1");
    add(CT_BUTTON, 1102, "B");
    Control *g2 = add(CT_GROUP, 1103, "G2");
    RecCard other;
    other.setOwner(stack);
    // The group is now on two cards at once, as a background shared between them.
    other.appendControl(g2, false);
    const struct Case {
        CXCard *otherCard;
        size_t sent;
    } cases[] = {{nullptr, 2}, {&other, 1}, {&card, 0}};
    for (const Case &c : cases) {
        card.seen.clear();
        EXPECT_TRUE(card.sendBackgroundMessages("openBackground", c.otherCard));
        // Builds the expected list by repeating the message; a count of 0 gives an empty one.
        EXPECT_EQ(card.seen, std::vector<std::string>(c.sent, "openBackground"));
    }
}

// --- Properties

TEST_F(Cards, SettingNumberMarkAndRefusedProperties) {
    // Brings the stack to three cards, so that top, bottom and middle are different places.
    for (int i = 0; i < 2; ++i) stack->addCard(new CXCard);
    // The cases build on each other: each starts from the position the last one left. Numbers
    // outside the range are brought into it, 0 to 1 and 99 to 3, whereas a value that is no number
    // is an error and leaves the card where it was.
    const struct Case {
        PropertyCode code;
        const char *value;
        int result;
        const char *errors;
        uint32_t position;  // the card's number afterwards, of 3
    } cases[] = {
        {P_NUMBER, "top", 1, "", 3},       {P_LAYER, "Bottom", 1, "", 1},      {P_NUMBER, "2", 1, "", 2},
        {P_NUMBER, "0", 1, "", 1},         {P_NUMBER, "99", 1, "", 3},         {P_NUMBER, "abc", 0, "320", 3},
        {P_MARK, "true", 1, "", 3},        {P_CANTDELETE, "maybe", 0, "318", 3}, {P_VISIBLE, "true", 0, "328", 3},
        {P_RECTANGLE, "1,1,2,2", 0, "328", 3}, {P_SHOWPICT, "false", 1, "", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + c.value);
        // The error log is emptied each time, so that the codes compared below come from this one
        // property.
        exec.clear();
        CXEvalContext context;
        context.setText(c.value);
        EXPECT_EQ(card.setProperty(0, c.code, context, CXTextSpan(), CXTextSpan()), c.result);
        EXPECT_EQ(codesOf(exec), c.errors);
        EXPECT_EQ(stack->cardNumber(&card), c.position);
    }
    EXPECT_TRUE(card.isMarked());
    // The refused value "maybe" must not have touched the flag.
    EXPECT_FALSE(card.getFlag(CF_CANT_DELETE));
}

TEST_F(Cards, ReadingCardProperties) {
    stack->addCard(new CXCard);
    // Moves the card from first to second, so that its number is not the one a lone card would
    // have.
    stack->moveCard(&card, 2);
    auto get = [this](PropertyCode code) {
        exec.clear();
        CXEvalContext context;
        // A refusal becomes text with its error codes, which lets refused properties be checked in
        // the same way as readable ones.
        if (!card.getProperty(0, code, context, CXTextSpan(), false)) return "failed " + codesOf(exec);
        // A property may leave a number or a truth value in the context; it is turned into text
        // before the text is read.
        context.ensureText();
        return std::string(context.text.view());
    };
    EXPECT_EQ(get(P_NUMBER), "2");
    EXPECT_EQ(get(P_SHOWPICT), "true");
    EXPECT_EQ(get(P_DONTSEARCH), "false");
    EXPECT_EQ(get(P_VISIBLE), "failed 328");
    // Without controls the result is an empty rectangle at the middle of the card: half of 400 and
    // half of 300.
    EXPECT_EQ(get(P_FORMATTEDRECT), "200,150,200,150");
    EXPECT_EQ(get(P_DEFAULTBUTTON), "");

    Control *a = add(CT_BUTTON, 1101, "A");
    Control *g = add(CT_GROUP, 1102, "Back");
    Control *hidden = add(CT_BUTTON, 1103, "H");
    Control *front = add(CT_GROUP, 1104, "Front");
    front->place(20, 20, 5, 5);
    a->place(10, 10, 20, 20);
    // The union runs from A's corner 10,10 to the far corner of this group, 50 + 10 and 40 + 10,
    // hence 10,10,60,50 and a width of 50. Front lies inside it, and the hidden button at 300,250
    // would stretch it if it counted.
    g->place(50, 40, 10, 10);
    hidden->place(300, 250, 10, 10);
    hidden->setFlag(false, OF_VISIBLE);
    EXPECT_EQ(get(P_FORMATTEDRECT), "10,10,60,50");
    EXPECT_EQ(get(P_FORMATTEDWIDTH), "50");
    // One line for each group, bottom to top, without the buttons between them.
    EXPECT_EQ(get(P_BACKGROUNDNAMES), "Back\nFront");
    card.setActiveDefaultButton(a);
    EXPECT_EQ(get(P_DEFAULTBUTTON), a->getLongId());
}

// --- Deleting and copying cards

TEST_F(Cards, ACardThatMayNotBeDeletedStaysAsItIs) {
    Control *a = add(CT_BUTTON, 1101, "A");
    // arrange puts one obstacle in the way and undo takes it back, so each case tests its own
    // reason alone.
    const struct Case {
        const char *label;
        std::function<void()> arrange, undo;
    } cases[] = {
        {"no owner", [&] { card.setOwner(nullptr); }, [&] { card.setOwner(stack); }},
        {"cantDelete", [&] { card.setFlag(true, CF_CANT_DELETE); }, [&] { card.setFlag(false, CF_CANT_DELETE); }},
        {"a control's handler runs", [&] { a->setRunning(1); }, [&] { a->setRunning(0); }},
        {"cantModify stack", [&] { stack->setFlag(true, SF_CANT_MODIFY); },
         [&] { stack->setFlag(false, SF_CANT_MODIFY); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        exec.clear();
        card.seen.clear();
        c.arrange();
        EXPECT_FALSE(card.remove());
        // Undone before the checks, because cardNumber below has to find the card in its normal
        // state.
        c.undo();
        EXPECT_EQ(codesOf(exec), "313");
        EXPECT_FALSE(card.isDetached());
        // The refusal comes before anything is announced: handlers must not hear closeCard or
        // deleteCard for a card that stays.
        EXPECT_TRUE(card.seen.empty());
        EXPECT_EQ(stack->cardNumber(&card), 1u);
    }
}

TEST_F(Cards, ADeletedCardOwnsItsControlsButNotItsGroups) {
    // On the heap, unlike the fixture's card, because the test deletes it.
    RecCard *doomed = new RecCard;
    stack->addCard(doomed);
    Control *a = new Control(CT_BUTTON, 1101, "A");
    Control *b = new Control(CT_FIELD, 1102, "B");
    Control *g = new Control(CT_GROUP, 1103, "G");
    for (Control *c : {a, b, g}) {
        stack->appendControl(c);
        doomed->appendControl(c, false);
    }
    ASSERT_TRUE(doomed->remove());
    // Both messages arrive in this order before the test sees the card detached.
    EXPECT_EQ(doomed->seen, (std::vector<std::string>{"closeCard", "deleteCard"}));
    EXPECT_TRUE(doomed->isDetached());
    EXPECT_EQ(stack->cardNumber(doomed), 0u);
    // Three controls went in. The button and the field left together with the card, while a group
    // may be on other cards and therefore stays.
    EXPECT_EQ(listCount(stack->getControls()), 1u);  // the group stays the stack's
    EXPECT_EQ(a->getOwner(), doomed);
    EXPECT_EQ(g->getOwner(), stack);
    delete doomed;
    // Two and not three; the group's name can still be read below because the group was not
    // deleted.
    EXPECT_EQ(Control::destroyed, 2);
    EXPECT_EQ(g->getName(), "G");
}

TEST_F(Cards, CopyAndPasteShareGroupsInTheStackAndCloneThemIntoAnother) {
    Control *a = add(CT_BUTTON, 1101, "A");
    Control *g = add(CT_GROUP, 1102, "G");
    // The card has a font of its own, an entry of its stack's font table.
    card.setFontIndex(stack->findOrAddFont(CXTextSpan("Helvetica"), 14, 1));
    card.setFlag(true, OF_HAS_FONT);
    ASSERT_TRUE(card.copy(true));
    EXPECT_EQ(clip.getKind(), CK_OBJECT);
    // The copy is detached: it joins no card ring, and its controls belong
    // to the clipboard card, not to the stack.
    EXPECT_EQ(listCount(stack->getCards()), 1u);
    EXPECT_EQ(listCount(stack->getControls()), 2u);

    // The font entry is an index of the stack's font table: only a card
    // from another stack is given this stack's entry for its font.

    // Into the same stack: the control is copied again, the group shared.
    // Nothing is pasted into a stack that cannot be modified.
    stack->setFlag(true, SF_CANT_MODIFY);
    // The refused paste gives null and leaves the clipboard as it was, since the next paste from
    // it succeeds.
    EXPECT_EQ(pasteClip(), nullptr);
    stack->setFlag(false, SF_CANT_MODIFY);
    CXCard *same = pasteClip();
    ASSERT_NE(same, nullptr);
    // A pasted card becomes the current card of the stack that received it.
    EXPECT_EQ(stack->getCurrentCard(), same);
    EXPECT_FALSE(same->isDetached());
    std::vector<uint32_t> ids = referenceIds(*same);
    ASSERT_EQ(ids.size(), 2u);
    // The copied button cannot share an id with the original in the same stack, so it has a new
    // one. The group is the same object and keeps its own.
    EXPECT_NE(ids[0], a->getId());
    EXPECT_EQ(ids[1], g->getId());
    // The button, the group and the button's copy; the shared group adds nothing.
    EXPECT_EQ(listCount(stack->getControls()), 3u);
    // The stack is the one the entry came from, so the index still fits and is kept.
    EXPECT_EQ(same->getFontIndex(), 0);

    // Into another stack: the group is copied with a new id of that stack.
    CXStack *other = new CXStack;
    other->setOwner(dispatcher);
    dispatcher->addStack(other);
    // Three entries are placed ahead, so the font arrives at another index than the 0 it had.
    // Helvetica at 12 in style 0 is not the same font as at 14 in style 1, so a fourth entry,
    // index 3, has to be added for it.
    for (const char *font : {"Times", "Courier", "Helvetica"}) other->findOrAddFont(CXTextSpan(font), 12, 0);
    defaultStack = other;
    CXCard *pasted = pasteClip();
    ASSERT_NE(pasted, nullptr);
    ids = referenceIds(*pasted);
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_NE(ids[1], g->getId());
    ASSERT_NE(lookUp(other, ids[1]), nullptr);
    EXPECT_EQ(lookUp(other, ids[1])->getType(), CT_GROUP);
    // The copy is found through the new stack but belongs to the pasted card, which is where it
    // was placed.
    EXPECT_EQ(lookUp(other, ids[1])->getOwner(), pasted);
    ASSERT_EQ(pasted->getFontIndex(), 3);
    EXPECT_TRUE(pasted->getFlag(OF_HAS_FONT));
    ASSERT_EQ(other->getFonts().size(), 4u);
    EXPECT_EQ(other->getFonts()[3].name, "Helvetica");
    EXPECT_EQ(other->getFonts()[3].size, 14);
    EXPECT_EQ(other->getFonts()[3].style, 1);
    EXPECT_EQ(listCount(other->getControls()), 2u);
    defaultStack = stack;
}

TEST_F(Cards, TheControlsDataForTheCardTravelsWithItThroughDeletionCopyAndPaste) {
    RecCard *doomed = new RecCard;
    doomed->setId(2001);
    stack->addCard(doomed);
    Control *a = new Control(CT_BUTTON, 1101, "A");
    // Data for two cards, of which only 2001 is about to be removed; the entry for 1002 shows that
    // the others are left alone.
    a->dataCards = {1002, 2001};
    stack->appendControl(a);
    doomed->appendControl(a, false);
    ASSERT_TRUE(doomed->remove());
    EXPECT_EQ(a->dataCards, std::vector<uint32_t>{1002}) << "the deleted card took its own data along";
    ASSERT_EQ(doomed->getSavedCardData().size(), 1u);
    ASSERT_NE(doomed->getSavedCardData().find(a), nullptr) << "filed under the control";
    // The record keeps the id of the card it came from for as long as the card holds it.
    EXPECT_EQ(doomed->getSavedCardData().find(a)->getId(), 2001u);
    // The button belongs to the deleted card by now, so a must not be used after this line.
    delete doomed;

    Control *b = add(CT_BUTTON, 1102, "B");
    b->dataCards = {1002};
    ASSERT_TRUE(card.copy(true));
    EXPECT_EQ(b->dataCards, std::vector<uint32_t>{1002}) << "copying leaves the data in place";
    ASSERT_EQ(clip.getKind(), CK_OBJECT);
    CXCard *pasted = pasteClip();
    ASSERT_NE(pasted, nullptr);
    ASSERT_NE(pasted->getObjects(), nullptr);
    Control *copy = static_cast<Control *>(pasted->getObjects()->getObject());
    ASSERT_NE(copy, nullptr);
    // A pasted control is a clone, so its lists began empty and show only what the paste gave it.
    EXPECT_NE(copy, b);
    EXPECT_NE(pasted->getId(), 1002u);
    // The record was made for 1002 but arrives with the pasted card's id. It has to be renumbered
    // before it is handed over, or the control would file it under a card it is not on.
    EXPECT_EQ(copy->restored, std::vector<uint32_t>{pasted->getId()})
        << "the pasted control takes the copied data as its data for the pasted card";
    EXPECT_TRUE(b->restored.empty());
    EXPECT_TRUE(pasted->getSavedCardData().empty()) << "the card keeps none once its controls took theirs";
}

// Each control, in a card of its own or pasted with new ids, gets back
// the one record it gave, never another control's.
TEST_F(Cards, EachControlGetsOnlyItsOwnRecordBackWithThePastedCardsId) {
    struct Case {
        const char *what;
        bool cutFirst;  // cut (the clip's controls keep their ids) or copy
    };
    for (const Case &c : {Case{"copy and paste", false}, Case{"cut and paste", true}}) {
        SCOPED_TRACE(c.what);
        // A card of its own for each round, so that nothing left from the copy round takes part in
        // the cut round.
        RecCard *source = new RecCard;
        source->setId(3001);
        stack->addCard(source);
        Control *on = add(CT_BUTTON, 1301, "On", source);
        Control *off = add(CT_FIELD, 1302, "Off", source);
        Control *bare = add(CT_BUTTON, 1303, "Bare", source);  // keeps no record
        // The mark is the only difference between the two records, so a mix-up between On and Off
        // shows in restoredMarks.
        on->mark = true;
        on->dataCards = {3001};
        off->dataCards = {3001};
        if (c.cutFirst) {
            ASSERT_TRUE(source->cut(true));
            // Cutting removes the card and collects the data of its controls: two records for
            // three controls, since Bare had none to give.
            EXPECT_EQ(source->getSavedCardData().size(), 2u);
        } else {
            ASSERT_TRUE(source->copy(true));
            EXPECT_EQ(on->dataCards, std::vector<uint32_t>{3001});
        }
        CXCard *pasted = pasteClip();
        ASSERT_NE(pasted, nullptr);
        ASSERT_EQ(pasted->countReferences(), 3u);
        std::vector<Control *> copies;
        // Collected bottom to top, so the indices follow the order in which On, Off and Bare were
        // added.
        for (CXObjptr *r : ringOf(pasted->getObjects())) copies.push_back(static_cast<Control *>(r->getObject()));
        ASSERT_EQ(copies[0]->getName(), "On");
        ASSERT_EQ(copies[2]->getName(), "Bare");
        EXPECT_EQ(copies[0]->restored, std::vector<uint32_t>{pasted->getId()});
        EXPECT_EQ(copies[0]->restoredMarks, std::vector<bool>{true});
        EXPECT_EQ(copies[1]->restored, std::vector<uint32_t>{pasted->getId()});
        EXPECT_EQ(copies[1]->restoredMarks, std::vector<bool>{false});
        EXPECT_TRUE(copies[2]->restored.empty()) << "no record of another control";
        EXPECT_TRUE(pasted->getSavedCardData().empty());
        if (c.cutFirst) {
            // With the original gone from the stack its ids are free, and the controls can have
            // theirs back.
            EXPECT_EQ(referenceIds(*pasted), (std::vector<uint32_t>{1301, 1302, 1303}));
            EXPECT_EQ(pasted->getId(), 3001u) << "a cut card comes back with its id";
        } else {
            EXPECT_TRUE(on->restored.empty() && off->restored.empty() && bare->restored.empty());
            // After a copy the source is still on the stack and has to be taken off and deleted.
            // After a cut the card went to the clipboard, so the test must not delete it.
            stack->removeCard(source);
            delete source;
        }
        // Empties the clipboard so that the next round pastes only its own card.
        clip.clear();
    }
}

// The records of a card follow the controls to their copies, even when a
// copy is itself the original of another record.
TEST(CardRecords, EachRecordMovesToItsControlsCopyOnly) {
    Control first(CT_BUTTON, 7), second(CT_BUTTON, 9), third(CT_FIELD, 11), fourth(CT_BUTTON, 12);
    CXCardRecords records;
    // Three records that share a card id and differ by control. Only first's is hilited, and
    // fourth has none yet.
    for (Control *c : {&first, &second, &third}) {
        CXCdata *record = new CXCdata(100);
        record->setHilite(c == &first);
        records.add(c, record);
    }
    // Both moves count from the state before the call. Done one after the other in place, first's
    // record would land on second and then go on to fourth, or second's own would be overwritten.
    records.moveTo({{&first, &second}, {&second, &fourth}});
    ASSERT_EQ(records.size(), 3u);
    ASSERT_NE(records.find(&second), nullptr);
    EXPECT_TRUE(records.find(&second)->getHilite()) << "first's record went to its copy";
    ASSERT_NE(records.find(&fourth), nullptr);
    EXPECT_FALSE(records.find(&fourth)->getHilite());
    EXPECT_NE(records.find(&third), nullptr) << "a control without a copy keeps its record";
    EXPECT_EQ(records.find(&first), nullptr);

    CXCardRecords copies;
    copies.copyFrom(records);
    // take passes ownership to the caller, who deletes the record below; find leaves it in the
    // collection.
    CXCdata *taken = copies.take(&second);
    ASSERT_NE(taken, nullptr);
    EXPECT_NE(taken, records.find(&second)) << "copies are records of their own";
    EXPECT_TRUE(taken->getHilite());
    EXPECT_EQ(listNext(taken), taken);
    delete taken;
    EXPECT_EQ(copies.take(&second), nullptr) << "a record is handed out once";
    EXPECT_EQ(copies.size(), 2u);
    // Replaces the record third had, so the size stays at 3 and the id found is the new 5.
    records.add(&third, new CXCdata(5));
    EXPECT_EQ(records.size(), 3u) << "a second record of a control replaces the first";
    EXPECT_EQ(records.find(&third)->getId(), 5u);
}

// Real buttons keep their hilites on each card through copy, cut and
// paste, with each card's hilite its own.
TEST_F(Cards, ButtonsHilitesStayPerCardThroughCopyCutAndPaste) {
    CXButton *on = addButton(1401, "on");
    CXButton *off = addButton(1402, "off");
    // Only the first button is hilited, and only for card 1002; the second gives the contrast that
    // shows a swap.
    on->setCardHilite(1002, 1);
    ASSERT_TRUE(on->getCardHilite(1002));
    ASSERT_TRUE(card.copy(true));
    CXCard *pasted = pasteClip();
    ASSERT_NE(pasted, nullptr);
    std::vector<CXButton *> copies;
    for (CXObjptr *r : ringOf(pasted->getObjects())) copies.push_back(static_cast<CXButton *>(r->getObject()));
    ASSERT_EQ(copies.size(), 2u);
    // Kept in a variable because the card goes to the clipboard later, while the id is still
    // needed for the card that comes back.
    const uint32_t pastedId = pasted->getId();
    EXPECT_TRUE(copies[0]->getCardHilite(pastedId));
    EXPECT_FALSE(copies[1]->getCardHilite(pastedId));
    EXPECT_TRUE(on->getCardHilite(1002));
    EXPECT_FALSE(off->getCardHilite(1002));
    // Changing the copy must not reach the original, which it would if both used the same record.
    copies[0]->setCardHilite(pastedId, 0);
    EXPECT_TRUE(on->getCardHilite(1002)) << "the original keeps its own";

    // The copy's card cut and pasted back: the hilites come with it.
    copies[1]->setCardHilite(pastedId, 1);
    ASSERT_TRUE(pasted->cut(true));
    CXCard *back = pasteClip();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getId(), pastedId);
    std::vector<CXButton *> again;
    for (CXObjptr *r : ringOf(back->getObjects())) again.push_back(static_cast<CXButton *>(r->getObject()));
    ASSERT_EQ(again.size(), 2u);
    EXPECT_FALSE(again[0]->getCardHilite(pastedId));
    EXPECT_TRUE(again[1]->getCardHilite(pastedId));
    EXPECT_TRUE(on->getCardHilite(1002));
    EXPECT_FALSE(off->getCardHilite(1002));
}

// A group pasted into another stack is a copy whose children have no ids
// of their own yet: each child's copy still takes its original's hilite.
TEST_F(Cards, AGroupsChildrenTakeTheirOwnHilitesIntoAnotherStack) {
    CXGroup *group = new CXGroup;
    group->setId(1501);
    CXButton *on = new CXButton;
    CXButton *off = new CXButton;
    on->setId(1502);
    off->setId(1503);
    // The children are put in before the group joins the stack and the card; only the group gets a
    // reference on the card.
    group->appendControl(on);
    group->appendControl(off);
    stack->appendControl(group);
    card.appendControl(group, false);
    // Set on the child for the card, although the card refers to the group alone; the copy has to
    // look inside the group for it.
    on->setCardHilite(1002, 1);
    ASSERT_TRUE(card.copy(true));

    CXStack *other = new CXStack;
    other->setOwner(dispatcher);
    dispatcher->addStack(other);
    defaultStack = other;
    CXCard *pasted = pasteClip();
    // Set back before the first assertion that could end the test early.
    defaultStack = stack;
    ASSERT_NE(pasted, nullptr);
    ASSERT_EQ(pasted->countReferences(), 1u);
    // The dynamic cast also checks the class: anything but a group gives null and stops the test
    // here.
    auto *copy = dynamic_cast<CXGroup *>(pasted->getObjects()->getObject());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, group);
    ASSERT_EQ(listCount(copy->getControls()), 2u);
    // The children keep their order in the copy, so the first is that of the hilited button.
    auto *onCopy = static_cast<CXButton *>(copy->getControls());
    auto *offCopy = static_cast<CXButton *>(listNext(copy->getControls()));
    EXPECT_TRUE(onCopy->getCardHilite(pasted->getId()));
    EXPECT_FALSE(offCopy->getCardHilite(pasted->getId()));
    EXPECT_TRUE(on->getCardHilite(1002));
    EXPECT_FALSE(off->getCardHilite(1002));
}

TEST_F(Cards, CutPutsTheRemovedCardItselfOnTheClipboard) {
    RecCard *cut = new RecCard;
    stack->addCard(cut);
    cut->setFlag(true, CF_CANT_DELETE);
    // A cut that is refused must leave the clipboard untouched and the card in place.
    EXPECT_FALSE(cut->cut(true));
    EXPECT_EQ(clip.getKind(), CK_EMPTY);
    cut->setFlag(false, CF_CANT_DELETE);
    EXPECT_TRUE(cut->cut(true));
    EXPECT_TRUE(cut->isDetached());
    EXPECT_EQ(stack->cardNumber(cut), 0u);
    // The clip is the card itself: forgetting the card empties the
    // clipboard (and deletes the card it held).
    ASSERT_EQ(clip.getKind(), CK_OBJECT);
    // cut must not be used from here on.
    clip.forgetObject(cut);
    EXPECT_EQ(clip.getKind(), CK_EMPTY);
}

// --- Painting and finding

TEST_F(Cards, APaintImageCoversTheCardAndTakesTheMouseFocus) {
    // createPaintImage needs a template, which is a global. The old one is put back right after
    // the call, so that no later code sees the address of the local prototype.
    CXImage *savedTemplate = templateImage;
    CXImage prototype;
    templateImage = &prototype;
    add(CT_BUTTON, 1101, "A");
    card.open();
    CXImage *image = card.createPaintImage();
    templateImage = savedTemplate;
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getRect().width, 400);
    EXPECT_EQ(image->getRect().height, 300);
    EXPECT_EQ(card.getMouseFocusControl(), image);
    // In a ring the element before the first is the last, which is the topmost reference: the new
    // image lies above the button.
    EXPECT_EQ(listPrev(card.getObjects())->getObject(), image);
    EXPECT_EQ(lookUp(stack, image->getId()), image);
    // Taken off the card and then off the stack before it is deleted, so that neither is left with
    // a pointer to it.
    card.removeControl(image, false);
    stack->removeControl(image);
    delete image;
}

TEST_F(Cards, FindTextAsksTheFieldsInNumberOrderAndResumesAtTheLastFound) {
    // References bottom to top: F1, a button, F2, group G { F3, group H
    // { F5 } }, F4; the fields in number order are F1 F2 F3 F5 F4.
    auto field = [&](uint32_t id, const char *name, const char *text) {
        CXField *f = new CXField;
        f->setId(id);
        f->setName(name);
        // The text is stored under the card's id, and findText searches the text that belongs to
        // its own card.
        f->setText(card.getId(), CXTextSpan(text), false);
        return f;
    };
    CXField *f1 = field(1101, "F1", "one");
    stack->appendControl(f1);
    card.appendControl(f1, false);
    addButton(1102, "B");
    CXField *f2 = field(1103, "F2", "two x two x");
    stack->appendControl(f2);
    card.appendControl(f2, false);
    CXGroup *g = new CXGroup;
    g->setId(1104);
    CXField *f3 = field(1105, "F3", "x three");
    g->appendControl(f3);
    CXGroup *h = new CXGroup;
    h->setId(1106);
    CXField *f5 = field(1107, "F5", "x five");
    h->appendControl(f5);
    // The inner group comes after F3 inside the outer one, so a search has to go two levels down
    // for F5 and come back up for F4.
    g->appendControl(h);
    stack->appendControl(g);
    card.appendControl(g, false);
    CXField *f4 = field(1108, "F4", "x four");
    stack->appendControl(f4);
    card.appendControl(f4, false);
    // In no stack and on no card, it serves as a remembered place that is no longer valid.
    CXField stranger;
    stranger.setName("X");

    enum Hide { NONE, CARD, GROUP_G, GROUP_H, FIELD_F2 };
    // Positions count from 0: "two x two x" has its x at 4 and 10, so resuming at 5 finds 10 and
    // resuming at 11 goes on to F3. The offset from counts only in the field given by resume: with
    // F4 as the only field and F2 as the place to resume, F4 is searched from its beginning.
    const struct Case {
        const char *label;
        const char *pattern;
        bool caseSensitive;
        CXObject *only;
        CXObject *resume;
        uint32_t from;
        Hide hidden;
        const char *foundIn;  // null: not found
        uint32_t start;
    } cases[] = {
        {"first field holding it", "x", false, nullptr, nullptr, 0, NONE, "F2", 4},
        {"resumes in the found field", "x", false, nullptr, f2, 5, NONE, "F2", 10},
        {"then the next field, inside a group", "x", false, nullptr, f2, 11, NONE, "F3", 0},
        {"into a nested group", "x", false, nullptr, f3, 1, NONE, "F5", 0},
        {"past the groups", "x", false, nullptr, f5, 1, NONE, "F4", 0},
        {"nothing after the last", "x", false, nullptr, f4, 1, NONE, nullptr, 0},
        {"a field not on the card starts over", "x", false, nullptr, &stranger, 3, NONE, "F2", 4},
        {"only the field asked", "x", false, f4, nullptr, 0, NONE, "F4", 0},
        {"only field, resuming elsewhere", "x", false, f4, f2, 11, NONE, "F4", 0},
        {"case folded", "X", false, nullptr, nullptr, 0, NONE, "F2", 4},
        {"case kept", "X", true, nullptr, nullptr, 0, NONE, nullptr, 0},
        {"case kept, same case", "x", true, nullptr, nullptr, 0, NONE, "F2", 4},
        {"dontSearch card", "x", false, nullptr, nullptr, 0, CARD, nullptr, 0},
        {"dontSearch group hides its fields", "three", false, nullptr, nullptr, 0, GROUP_G, nullptr, 0},
        {"and those of groups inside it", "five", false, nullptr, nullptr, 0, GROUP_G, nullptr, 0},
        {"resuming skips the hidden group", "x", false, nullptr, f2, 11, GROUP_G, "F4", 0},
        {"an inner dontSearch group", "x", false, nullptr, f3, 1, GROUP_H, "F4", 0},
        {"the outer group still searched", "three", false, nullptr, nullptr, 0, GROUP_H, "F3", 2},
        {"dontSearch field passed over", "x", false, nullptr, nullptr, 0, FIELD_F2, "F3", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // All four flags are written in each round, which both sets the one wanted and clears that
        // of the round before.
        card.setFlag(c.hidden == CARD, CF_DONT_SEARCH);
        g->setFlag(c.hidden == GROUP_G, GF_DONT_SEARCH);
        h->setFlag(c.hidden == GROUP_H, GF_DONT_SEARCH);
        f2->setFlag(c.hidden == FIELD_F2, FF_DONT_SEARCH);
        uint32_t start = 99, length = 0;
        CXObject *found = card.findText(FIND_STRING, CXTextSpan(c.pattern), c.caseSensitive, c.only, c.resume,
                                        c.from, start, length);
        EXPECT_EQ(found ? found->getName() : std::string("none"), c.foundIn ? c.foundIn : "none");
        // Start and length mean something only when text was found.
        if (found && c.foundIn) {
            EXPECT_EQ(start, c.start);
            EXPECT_EQ(length, std::strlen(c.pattern));
        }
    }
}

TEST_F(Cards, FindingOnACardWithoutTextRecordsMakesNone) {
    CXField *f = new CXField;
    f->setId(1101);
    stack->appendControl(f);
    card.appendControl(f, false);
    uint32_t start = 0, length = 0;
    EXPECT_EQ(card.findText(FIND_NORMAL, CXTextSpan("x"), false, nullptr, nullptr, 0, start, length), nullptr);
    // Searching must only look. Making an empty text record in passing would change a card that
    // was merely searched.
    EXPECT_EQ(f->getCardTexts(), nullptr);
}

// --- The pointer

// A control that claims the pointer inside its rectangle and notes what it
// hears as "name:what" in the shared log.
struct Pointed : CXControl {
    // The log is held by reference and belongs to the fixture, so it has to outlive the control.
    Pointed(uint32_t controlId, const char *controlName, CXRect where, std::vector<std::string> &log)
        : log(log) {
        id = controlId;
        name = controlName;
        rect = where;
    }
    ChunkType getType() const override { return CT_BUTTON; }
    // Cannot be cloned, so cards with these controls are not for copying.
    CXControl *clone(bool, uint16_t) override { return nullptr; }
    // The answer tells the card whether the control claims the pointer; the card uses it to find
    // the one on top.
    bool onMouseMove(int16_t x, int16_t y) override { return rectContainsPoint(rect, x, y); }
    bool onMouseDown(uint16_t) override {
        log.push_back(name + ":down");
        // Plays a release that happens while the press is being handled: the global button state
        // is already empty when the card gets control back.
        if (releaseWhilePressed) buttonState = 0;
        // False leaves the press to the card.
        return takesPress;
    }
    bool onMouseUp(uint16_t) override {
        log.push_back(name + ":up");
        return true;
    }
    ExecStatus handleMessage(uint16_t, CXTextSpan message, CXArgNode *, bool, bool) override {
        // Logs the message and reports it as not handled, so the control never ends its path.
        log.push_back(name + ":" + std::string(message.view()));
        return ES_NOT_HANDLED;
    }
    std::vector<std::string> &log;
    bool takesPress = true;
    bool releaseWhilePressed = false;
};

class CardPointer : public Cards {
protected:
    void SetUp() override {
        Cards::SetUp();
        savedTool = currentTool;
        currentTool = T_BROWSE;
        // The global selection points at the fixture's own, so that marquees and double clicks can
        // be checked.
        selection = &chosen;
        card.open();
    }
    void TearDown() override {
        // The selection lets go of the controls before the base class takes them down together
        // with the stack.
        chosen.clear(false);
        selection = nullptr;
        currentTool = savedTool;
        // Buttons and pointer position are globals too, and a press left standing would reach the
        // next test.
        buttonState = 0;
        mouseX = mouseY = 0;
        Cards::TearDown();
    }
    Pointed *place(uint32_t id, const char *name, CXRect where) {
        Pointed *c = new Pointed(id, name, where, log);
        stack->appendControl(c);
        card.appendControl(c, false);
        return c;
    }
    // A press of button 1 at x, y (the dispatcher's move comes first).
    bool press(int16_t x, int16_t y, bool held = true) {
        mouseX = x;
        mouseY = y;
        // The move settles which control is under the pointer, and it must come while the button
        // is still up, or it could pass for a drag.
        card.onMouseMove(x, y);
        // With held false the press is delivered although the button is already up again, as when
        // the user lets go before it is handled.
        buttonState = held ? 1 : 0;
        return card.onMouseDown(1);
    }
    std::vector<std::string> log;
    CXSelection chosen;
    uint32_t savedTool = T_BROWSE;
};

// L covers 0 to 100 and T 50 to 150. At 60,60 both would claim the pointer and T, lying above,
// gets it. At 20,20 only L is left, and T hears its leave before L hears its enter. At 300,250 no
// control claims it, and the card hears the move itself.
TEST_F(CardPointer, TheTopControlTakesThePointerAndALowerOneTakesOverWhenItLetsGo) {
    Pointed *lower = place(2001, "L", {0, 0, 100, 100});
    place(2002, "T", {50, 50, 100, 100});
    EXPECT_TRUE(card.onMouseMove(60, 60));
    EXPECT_EQ(log, (std::vector<std::string>{"T:mouseEnter"}));
    // Outside the top control, inside the lower one, in one move.
    EXPECT_TRUE(card.onMouseMove(20, 20));
    EXPECT_EQ(log, (std::vector<std::string>{"T:mouseEnter", "T:mouseLeave", "L:mouseEnter"}));
    EXPECT_EQ(card.getMouseFocusControl(), lower);
    card.seen.clear();
    EXPECT_FALSE(card.onMouseMove(300, 250));
    EXPECT_EQ(log.back(), "L:mouseLeave");
    EXPECT_EQ(card.getMouseFocusControl(), nullptr);
    EXPECT_EQ(card.seen, (std::vector<std::string>{"mouseMove"}));
}

TEST_F(CardPointer, ACardWithoutControlsHearsTheMoves) {
    EXPECT_FALSE(card.onMouseMove(10, 10));
    EXPECT_EQ(card.seen, (std::vector<std::string>{"mouseMove"}));
}

// A press on the card's own background acts by the tool in effect.
TEST_F(CardPointer, APressOnTheCardActsByTheTool) {
    struct Case {
        uint32_t tool;
        uint16_t button;
        bool held;
        bool result;
        std::vector<std::string> messages;
        bool marquee;
    } cases[] = {
        {T_BROWSE, 1, true, true, {"focusOut", "mouseDown"}, false},
        // Released while the handlers ran: the release is handled without
        // its message.
        {T_BROWSE, 1, false, true, {"focusOut", "mouseDown"}, false},
        {T_BROWSE, 3, true, false, {"mouseDown"}, false},
        {T_BROWSE, 7, true, true, {}, false},
        {T_HELP, 1, true, true, {}, false},
        {T_ERASER, 1, true, false, {}, false},
        {T_POINTER, 1, true, true, {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << toolName(c.tool) << " " << c.button << " " << c.held);
        currentTool = c.tool;
        card.onMouseMove(10, 10);
        // Drops the mouseMove that the move above sent to the card.
        card.seen.clear();
        // One bit for each button: button 1 gives 1, button 3 gives 4 and button 7 gives 64. Zero
        // stands for a button already released.
        buttonState = c.held ? uint16_t(1u << ((c.button - 1) & 7)) : 0;
        EXPECT_EQ(card.onMouseDown(c.button), c.result);
        EXPECT_EQ(card.seen, c.messages);
        EXPECT_EQ(card.getStateBit(CS_MARQUEE), c.marquee);
        EXPECT_EQ(card.isMouseHeld(), c.held) << "a silent release ends the press";
        // Ends the press before the next case, so that the card doesn't start it with a button
        // still held.
        card.onMouseUp(c.button);
        card.setState(false, CS_MARQUEE);
    }
}

// A control that does not take a press in the browse tool leaves it to the
// card; a release during the control's handler follows silently.
TEST_F(CardPointer, APressTheControlLeavesGoesToTheCard) {
    Pointed *button = place(2001, "B", {0, 0, 50, 50});
    // The control hears the press but declines it, and the release is already due when the card
    // takes over.
    button->takesPress = false;
    button->releaseWhilePressed = true;
    card.seen.clear();
    EXPECT_TRUE(press(10, 10));
    EXPECT_EQ(card.seen, (std::vector<std::string>{"mouseDown"}));
    // The control gets its release although it declined the press, and the card's log above shows
    // a mouseDown with no mouseUp after it.
    EXPECT_EQ(log, (std::vector<std::string>{"B:mouseEnter", "B:down", "B:up"}));
    EXPECT_FALSE(card.isMouseHeld());
}

// The pointer tool's marquee selects what it encloses, and lets go of what
// it no longer encloses as it shrinks; the release ends it.
TEST_F(CardPointer, TheMarqueeSelectsWhatItEncloses) {
    currentTool = T_POINTER;
    Pointed *inside = place(2001, "A", {10, 10, 20, 20});
    Pointed *far = place(2002, "F", {200, 200, 20, 20});
    // The press fixes one corner of the marquee at 0,0; the moves below set the opposite one.
    ASSERT_TRUE(press(0, 0));
    // A reaches from 10 to 30. A marquee to 50 or 40 encloses it, while one to 15 only cuts into
    // it, which is not enough. F begins at 200 and stays outside throughout.
    struct Step {
        int16_t x, y;
        bool aSelected;
    } steps[] = {{50, 50, true}, {15, 15, false}, {40, 40, true}};
    for (const Step &step : steps) {
        SCOPED_TRACE(testing::Message() << step.x << "," << step.y);
        EXPECT_TRUE(card.onMouseMove(step.x, step.y));
        EXPECT_EQ(chosen.contains(inside), step.aSelected);
        // The control's own state bit has to agree with the selection's list after each step.
        EXPECT_EQ(inside->getStateBit(CS_SELECTED), step.aSelected);
        EXPECT_FALSE(chosen.contains(far));
    }
    EXPECT_EQ(marqueeRect, (CXRect{0, 0, 40, 40}));
    EXPECT_TRUE(card.onMouseUp(1));
    EXPECT_FALSE(card.getStateBit(CS_MARQUEE));
    EXPECT_TRUE(chosen.contains(inside)) << "the selection stays after the release";
}

TEST_F(CardPointer, DoubleClicksOnTheCardByTool) {
    struct Case {
        uint32_t tool;
        uint16_t button;
        std::vector<std::string> messages;
    } cases[] = {
        {T_BROWSE, 1, {"mouseDoubleDown", "mouseDoubleUp"}},
        {T_BROWSE, 2, {"mouseDoubleDown", "mouseDoubleUp"}},
        {T_HELP, 1, {}},
        {T_POINTER, 1, {"mouseDoubleDown", "selectedObjectChanged", "mouseDoubleUp"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << toolName(c.tool) << " " << c.button);
        currentTool = c.tool;
        card.seen.clear();
        // Both calls return false with each tool, so the result does not tell whether messages
        // were sent; the log does.
        EXPECT_FALSE(card.onDoubleDown(c.button));
        EXPECT_FALSE(card.onDoubleUp(c.button));
        EXPECT_EQ(card.seen, c.messages);
    }
    // Left by the last case, which used the pointer tool; selecting the card there is also what
    // put selectedObjectChanged between the two messages.
    EXPECT_TRUE(chosen.contains(&card)) << "the pointer tool's double click selects the card";
}

}  // namespace
