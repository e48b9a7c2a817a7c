// The internal clipboard: kinds, text of text clips, what joins what,
// forgetting removed objects, and paste with its fall-back to the X
// selection and the cantModify refusal.
#include "CXClipStore.h"

#include "CXParagraph.h"
#include "CXGlobals.h"
#include "CXGroup.h"
#include "CXImage.h"
#include "CXSelection.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXUIDC.h"
#include "CXUndoLog.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A display that records selection claims and offers a selection text.
class SelectionDisplay : public CXUIDC {
public:
    // The text is dropped and the claim reported as successful; a test sees just the window, one
    // entry for each call.
    bool setSelection(CXWindow window, bool, std::unique_ptr<char[]>) override {
        claims.push_back(window);
        return true;
    }
    // Null stands for no selection at all, while an empty offered text is returned as an empty
    // string, so a test can tell the two cases apart. The caller owns the result, hence a fresh
    // copy with room for the closing zero.
    std::unique_ptr<char[]> getSelection(CXWindow window, bool) override {
        askedWindow = window;
        if (!offered) return nullptr;
        std::unique_ptr<char[]> text(new char[std::strlen(offered) + 1]);
        std::strcpy(text.get(), offered);
        return text;
    }
    std::vector<CXWindow> claims;
    const char *offered = nullptr;
    CXWindow askedWindow = 0;
};

// A control whose paste answers itself and counts, and that counts its
// deletions.
struct Pastable : CXObject {
    // The counter belongs to the test and must outlive the object, which writes to it when
    // destroyed. Null means that nobody counts.
    explicit Pastable(int *deletedCount = nullptr) : deleted(deletedCount) {}
    ~Pastable() override {
        if (deleted) ++*deleted;
    }
    ChunkType getType() const override { return CT_BUTTON; }
    CXObject *paste() override {
        ++pastes;
        // The lock is noted during the paste because it is released again before the test can
        // look.
        sawLock = selection && selection->isLocked();
        return this;
    }
    int *deleted;
    int pastes = 0;
    bool sawLock = false;
};

struct PastableStack : CXStack {
    CXObject *paste() override { return this; }
};

CXParagraph *paragraph(const char *text) {
    const size_t n = std::strlen(text);
    char *buffer = static_cast<char *>(std::malloc(n + 1));
    std::memcpy(buffer, text, n + 1);
    CXParagraph *p = new CXParagraph;
    p->setText(buffer, uint16_t(n));
    return p;
}

std::string textOf(const CXClipStore &clip) {
    // The odd start value shows whether getText() sets the length to 0 when it returns null. The
    // markers also keep "no text" apart from an empty text.
    uint32_t length = 99;
    std::unique_ptr<char[]> text = clip.getText(length);
    if (!text) return length == 0 ? "<none>" : "<bad length>";
    return std::string(text.get(), length);
}

struct ClipboardTest : ScriptTest {
    SelectionDisplay display;
    CXUIDC *savedScreen = screen;
    CXStack *savedDefault = defaultStack;
    CXSelection *savedSelection = selection;
    CXUndoLog *savedLog = undoLog;
    CXStack stack;
    CXSelection sel;
    CXUndoLog log;
    CXClipStore clip;

    void SetUp() override {
        ScriptTest::SetUp();
        screen = &display;
        defaultStack = &stack;
        selection = &sel;
        undoLog = &log;
        stack.setWindow(77);
    }
    void TearDown() override {
        // Clearing the clipboard also empties the undo log, so it comes while the globals still
        // point at the fixture's own objects.
        clip.clear();
        sel.clear(false);
        // The field was a local of the test body and is gone by now, so the pointer must not stay
        // behind for the next test.
        selectedField = nullptr;
        screen = savedScreen;
        defaultStack = savedDefault;
        selection = savedSelection;
        undoLog = savedLog;
        ScriptTest::TearDown();
    }
};

}  // namespace

TEST_F(ClipboardTest, TheFirstClipGivesTheKind) {
    EXPECT_EQ(clip.getKind(), CK_EMPTY);
    Pastable *control = new Pastable;
    control->setOwner(&stack);
    clip.copyObject(control, 77);
    EXPECT_EQ(clip.getKind(), CK_OBJECT);
    EXPECT_EQ(control->getOwner(), &stack);
    clip.appendText(paragraph("lost"), 77);  // beside an object: not stored
    EXPECT_EQ(clip.getKind(), CK_OBJECT);
    EXPECT_EQ(textOf(clip), "<none>");
    clip.clear();
    clip.copyImage(new CXImage, 77);
    EXPECT_EQ(clip.getKind(), CK_IMAGE);
    clip.clear();
    clip.appendText(paragraph("a"), 77);
    EXPECT_EQ(clip.getKind(), CK_TEXT);
    // Four claims: the object, the refused text, the image and the last text. An append that
    // stores nothing still claims the selection, and clear() claims nothing.
    EXPECT_EQ(display.claims, (std::vector<CXWindow>{77, 77, 77, 77}));
}

TEST_F(ClipboardTest, ClearDeletesTheClipsAndEmptiesTheUndoLog) {
    int deleted = 0;
    Pastable *control = new Pastable(&deleted);
    Pastable bystander;
    clip.copyObject(control, 0);
    // The log merely refers to bystander, a local object, so emptying the log must drop the entry
    // without deleting it.
    log.add(&bystander, CXUndoRecord::moved(1, 2));
    clip.clear();
    EXPECT_EQ(deleted, 1);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_FALSE(lockMessages);
}

TEST_F(ClipboardTest, TextClipsJoinParagraphsWithLineEnds) {
    EXPECT_EQ(textOf(clip), "<none>");
    clip.appendText(paragraph("a"), 0);
    clip.appendText(paragraph("b"), 0);
    EXPECT_EQ(textOf(clip), "a\nb");
    clip.appendText(paragraph(""), 0);  // a copied range that ended with a line end
    EXPECT_EQ(textOf(clip), "a\nb\n");
    // The empty last paragraph is what puts the line end after b, so dropping that paragraph
    // removes the line end.
    clip.dropTrailingBreak();
    EXPECT_EQ(textOf(clip), "a\nb");
    clip.clear();
    clip.appendText(paragraph(""), 0);
    clip.dropTrailingBreak();  // a single paragraph stays
    EXPECT_EQ(clip.getKind(), CK_TEXT);
    EXPECT_EQ(textOf(clip), "");
}

TEST_F(ClipboardTest, ForgetsObjectsThatGoAway) {
    CXStack owner;
    Pastable *control = new Pastable;
    control->setOwner(&owner);
    clip.copyObject(control, 0);
    Pastable unrelated;
    clip.forgetObject(&unrelated);
    EXPECT_EQ(clip.getKind(), CK_OBJECT);
    clip.forgetObject(&owner);  // the clip's owner goes: the clip goes too
    EXPECT_EQ(clip.getKind(), CK_EMPTY);
    Pastable *again = new Pastable;
    clip.copyObject(again, 0);
    clip.forgetObject(again);
    EXPECT_EQ(clip.getKind(), CK_EMPTY);

    keptGroups = new CXGroup;
    // A null object matches no clip, yet the call still lets go of the kept groups.
    clip.forgetObject(nullptr);
    EXPECT_EQ(keptGroups, nullptr);
}

TEST_F(ClipboardTest, PastesObjectsWithTheSelectionLocked) {
    Pastable *first = new Pastable;
    Pastable *second = new Pastable;
    clip.copyObject(first, 0);
    clip.copyObject(second, 0);
    Pastable selected;
    selected.setOwner(&stack);
    sel.add(&selected);
    CXObject *pasted = nullptr;
    EXPECT_TRUE(clip.paste(pasted));
    EXPECT_EQ(pasted, second);
    EXPECT_EQ(first->pastes + second->pastes, 2);
    // The sum above would also allow one object pasted twice; a lock seen by both shows that each
    // had its turn.
    EXPECT_TRUE(first->sawLock && second->sawLock);
    EXPECT_FALSE(sel.isLocked());
    // A locked selection ignores clear(), so the clearing has to happen before the lock is set.
    EXPECT_TRUE(sel.isEmpty());  // an object paste clears the selection first
}

TEST_F(ClipboardTest, RefusesControlsForAStackThatCannotBeModified) {
    stack.setFlag(true, 0x00040000);  // cantModify
    Pastable *control = new Pastable;
    clip.copyObject(control, 0);
    // Starts out non-null to show that a refusal resets it.
    CXObject *pasted = &stack;
    EXPECT_FALSE(clip.paste(pasted));
    EXPECT_EQ(pasted, nullptr);
    EXPECT_EQ(control->pastes, 0);
    EXPECT_EQ(codesOf(exec), "349");
    EXPECT_FALSE(sel.isLocked());

    // The stack still has cantModify set, so what follows differs in the clip alone: a stack is
    // pasted where a control was refused. The old code is cleared to keep it out of the last
    // check.
    clip.clear();
    exec.clear();
    PastableStack *substack = new PastableStack;
    clip.copyObject(substack, 0);
    EXPECT_TRUE(clip.paste(pasted));
    EXPECT_EQ(pasted, substack);
    EXPECT_EQ(substack->getOwner(), nullptr);  // a stack is not made its own owner
    EXPECT_EQ(codesOf(exec), "");
}

TEST_F(ClipboardTest, AnEmptyClipboardPastesTheXSelectionIntoTheSelectedField) {
    CXObject *pasted = nullptr;
    display.offered = "outside";
    EXPECT_FALSE(clip.paste(pasted));  // no field holds the text selection
    Pastable field;
    field.setOwner(&stack);
    selectedField = &field;
    EXPECT_TRUE(clip.paste(pasted));
    EXPECT_EQ(display.askedWindow, 77u);
    // An empty selection text counts as nothing to paste, just like no selection.
    display.offered = "";
    EXPECT_FALSE(clip.paste(pasted));
    display.offered = nullptr;
    EXPECT_FALSE(clip.paste(pasted));
    EXPECT_EQ(pasted, nullptr);
}

TEST_F(ClipboardTest, StopsPastingWhenAPasteEmptiesTheClipboard) {
    struct Clearing : Pastable {
        CXObject *paste() override {
            ++pastes;
            // This deletes the object whose paste() is running, so the count comes before it and
            // no member is touched after it. Returning this would hand out a dead pointer.
            clipboardToClear->clear();
            return nullptr;
        }
        CXClipStore *clipboardToClear = nullptr;
    };
    Clearing *first = new Clearing;
    first->clipboardToClear = &clip;
    int deleted = 0;
    clip.copyObject(first, 0);
    clip.copyObject(new Pastable(&deleted), 0);
    CXObject *pasted = nullptr;
    // The clear deletes the running clip's object too; ASan checks that the
    // walk touches neither afterwards.
    EXPECT_TRUE(clip.paste(pasted));
    // The second clip was deleted once, by the clear inside the first paste, and paste() still
    // reports success.
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(clip.getKind(), CK_EMPTY);
}
