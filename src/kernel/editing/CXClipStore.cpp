// The internal clipboard.
#include "CXClipStore.h"

#include "CXCard.h"
#include "CXParagraph.h"
#include "CXErrorLog.h"
#include "CXField.h"
#include "CXGlobals.h"
#include "CXImage.h"
#include "CXSelection.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXUIDC.h"
#include "CXUndoLog.h"

#include <cstring>

namespace {
// Execution error: a control pasted into a stack that cannot be modified.
constexpr uint16_t EE_PASTE_CANT_MODIFY = 349;
}  // namespace

CXClipnode::~CXClipnode() {
    // A clip fills just one of the two members and the other stays null, so both can be released
    // without looking at the kind.
    delete object;
    destroyList(paragraphs);
}

CXClipStore::~CXClipStore() { destroyList(head); }

void CXClipStore::clear() {
    // The former state is put back at the end, so a caller that already holds messages locked
    // keeps them locked.
    const bool wasLocked = lockMessages;
    lockMessages = true;
    // Tells a paste in progress that the clips it is walking are gone.
    ++generation;
    destroyList(head);
    lockMessages = wasLocked;
    if (undoLog) undoLog->clear();
}

void CXClipStore::claimSelection(CXWindow window) {
    if (screen) screen->setSelection(window, true, nullptr);
}

void CXClipStore::copyObject(CXObject *object, CXWindow window) {
    if (!object) return;
    // A stack answers itself as its stack: it keeps its owner instead of
    // owning itself.
    CXStack *stack = object->getStack();
    if (stack != object) object->setOwner(stack);
    listAppend(head, new CXClipnode(CK_OBJECT, object));
    claimSelection(window);
}

void CXClipStore::copyImage(CXImage *image, CXWindow window) {
    if (!image) return;
    // Unlike copyObject, this leaves the owner of the image as it is.
    listAppend(head, new CXClipnode(CK_IMAGE, image));
    claimSelection(window);
}

void CXClipStore::appendText(CXParagraph *paragraph, CXWindow window) {
    // A null paragraph adds nothing, but the X selection is still claimed below.
    if (paragraph) {
        if (!head)
            listAppend(head, new CXClipnode(paragraph));
        else if (head->kind == CK_TEXT)
            listAppend(head->paragraphs, paragraph);
        else
            delete paragraph;  // the clipboard holds no text to join
    }
    claimSelection(window);
}

void CXClipStore::dropTrailingBreak() {
    if (!head || head->kind != CK_TEXT || !head->paragraphs) return;
    CXParagraph *last = listPrev(head->paragraphs);
    // In a ring of one, prev leads back to the head; that only paragraph stays.
    if (last == head->paragraphs) return;
    delete listRemove(head->paragraphs, last);
}

void CXClipStore::forgetObject(const CXObject *object) {
    if (head && object) {
        bool refers = false;
        if (head->kind == CK_TEXT)
            refers = head->paragraphs && static_cast<const CXObject *>(head->paragraphs->getOwner()) == object;
        else
            refers = head->object == object || (head->object && head->object->getOwner() == object);
        if (refers) clear();
    }
    // Runs on each call, even with a null object or when the clipboard does not refer to it.
    deleteKeptGroups();
}

// False stops the whole paste, and only the refusal for a stack that cannot be modified gives it.
// A clip with nowhere to go, such as text without a selected field, still answers true.
bool CXClipStore::pasteClip(CXClipnode *clip, CXObject *&pasted) {
    switch (clip->kind) {
    case CK_IMAGE: {
        if (selectionImage) selectionImage->dropSelection();
        CXCard *card = defaultStack ? defaultStack->getCurrentCard() : nullptr;
        CXImage *target = card ? CXImage::cardTopImageOrNew(card) : nullptr;
        if (target) target->pasteImage(static_cast<CXImage *>(clip->object));
        return true;
    }
    case CK_OBJECT:
        // A stack clip is exempt from this test and can be pasted whatever the default stack
        // allows.
        if (clip->object->getType() != CT_STACK && defaultStack && defaultStack->getFlag(SF_CANT_MODIFY)) {
            execFailed(EE_PASTE_CANT_MODIFY, 0, 0);
            return false;
        }
        // Each object clip overwrites this, which is how the caller ends up with the last one.
        pasted = clip->object->paste();
        return true;
    case CK_TEXT:
        if (CXField *f = dynamic_cast<CXField *>(selectedField)) f->pasteParagraphs(clip->paragraphs);
        return true;
    case CK_EMPTY:
        break;
    }
    return true;
}

bool CXClipStore::paste(CXObject *&pasted) {
    pasted = nullptr;
    if (!head) {
        CXObject *field = selectedField;
        if (!field || !screen) return false;
        CXStack *stack = field->getStack();
        std::unique_ptr<char[]> text = screen->getSelection(stack ? stack->getWindow() : 0, true);
        if (!text || text[0] == '\0') return false;
        if (CXField *f = dynamic_cast<CXField *>(field)) f->pasteText(CXTextSpan(text.get(), uint32_t(std::strlen(text.get()))));
        return true;
    }
    // Must come before the lock is set, since clear does nothing while the selection is locked.
    if (head->kind == CK_OBJECT && selection) selection->clear(false);
    // Remembered so that a lock already held outlasts this paste.
    const bool wasLocked = selection && selection->isLocked();
    if (selection) selection->setLock(true);
    bool ok = true;
    const uint32_t started = generation;
    // The scripts a paste runs may empty the clipboard: stop when they do.
    CXClipnode *clip = head;
    do {
        CXClipnode *following = listNext(clip);
        if (!pasteClip(clip, pasted)) {
            ok = false;
            break;
        }
        // Tested before following is used, because a clear has deleted that node too. Stopping
        // here still counts as success.
        if (generation != started || !head) break;
        clip = following;
    } while (clip != head);
    if (selection) selection->setLock(wasLocked);
    return ok;
}

// Measures the ring first and copies in a second walk. Paragraphs "ab" and "cde" have sizes 3 and
// 4, so 7 bytes are allocated, filled with ab, LF, cde, NUL, and length is 6.
std::unique_ptr<char[]> CXClipStore::getText(uint32_t &length) const {
    length = 0;
    if (!head || head->kind != CK_TEXT || !head->paragraphs) return nullptr;
    size_t total = 0;
    for (CXParagraph *p : ringOf(head->paragraphs)) {
        total += p->getTextSize();  // the text and a line end, or the NUL after the last
    }
    std::unique_ptr<char[]> text(new char[total]);
    char *out = text.get();
    for (CXParagraph *p : ringOf(head->paragraphs)) {
        const uint16_t n = uint16_t(p->getTextSize() - 1);
        std::memcpy(out, p->getText(), n);
        out += n;
        *out++ = listNext(p) != head->paragraphs ? '\n' : '\0';
    }
    length = uint32_t(total - 1);
    return text;
}
