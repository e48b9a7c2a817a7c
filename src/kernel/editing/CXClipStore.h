// The internal clipboard: what cut and copy put there (controls, cards or
// stacks; a picture from an image; styled text from a field).  Putting
// something there claims the X selection for the stack's window, so other
// clients can ask for the text; with the clipboard empty, paste takes the X
// selection's text.
#pragma once

#include "CXDLlist.h"
#include "CXTypes.h"

#include <cstdint>
#include <memory>

class CXImage;
class CXObject;
class CXParagraph;

// Kinds of clips; 0 is the kind of an empty clipboard.
enum ClipKind : int32_t {
    CK_EMPTY = 0,
    CK_IMAGE = 1,   // an image object holding the copied picture
    CK_OBJECT = 2,  // a control, card or stack
    CK_TEXT = 3,    // a ring of paragraphs
};

// A clip owns its data: the object or image, or every paragraph of the ring.
class CXClipnode : public CXDLlist {
public:
    CXClipnode(ClipKind clipKind, CXObject *clipObject) : kind(clipKind), object(clipObject) {}
    explicit CXClipnode(CXParagraph *ring) : kind(CK_TEXT), paragraphs(ring) {}
    ~CXClipnode() override;

    ClipKind kind;
    CXObject *object = nullptr;         // kinds 1 and 2
    CXParagraph *paragraphs = nullptr;  // kind 3: the head of the ring
};

class CXClipStore {
public:
    CXClipStore() = default;
    ~CXClipStore();
    CXClipStore(const CXClipStore &) = delete;
    CXClipStore &operator=(const CXClipStore &) = delete;

    // Deletes every clip with messages locked, then empties the undo log.
    void clear();
    // Takes the object over as a clip (the object itself for cut, a clone
    // for copy); it keeps its stack as owner, so that it still finds ids,
    // colours and fonts through it.  Claims the X selection for the window.
    void copyObject(CXObject *object, CXWindow window);
    void copyImage(CXImage *image, CXWindow window);
    // Takes the paragraph over: it starts a text clip when the clipboard is
    // empty and joins the text clip's ring when the clipboard holds text;
    // beside another kind of clip it is deleted.  Claims the X selection.
    void appendText(CXParagraph *paragraph, CXWindow window);
    // Deletes the last paragraph of a text clip of more than one (a copied
    // range ended with a line end).
    void dropTrailingBreak();
    // For a control or stack that is removed: clears the clipboard when its
    // first clip is, or belongs to, the object; then deletes the groups kept
    // from ungrouping.
    void forgetObject(const CXObject *object);
    // Pastes every clip (or, with the clipboard empty, the X selection's text
    // into the field that holds the text selection); pasted is the last
    // object pasted.  Execution error 349 and false when a control is pasted
    // into a stack that cannot be modified; false when there is nothing to
    // paste.  Pasting sends messages and so runs scripts.
    bool paste(CXObject *&pasted);
    // The text of a text clip: its paragraphs joined by LF, NUL-terminated,
    // with the length in length; null for other kinds or when empty.
    std::unique_ptr<char[]> getText(uint32_t &length) const;
    // CK_EMPTY or the first clip's kind.
    int32_t getKind() const { return head ? head->kind : CK_EMPTY; }

private:
    void claimSelection(CXWindow window);
    bool pasteClip(CXClipnode *clip, CXObject *&pasted);

    CXClipnode *head = nullptr;
    // Grows with every clear, so a paste can tell that the scripts it ran
    // emptied the clipboard under it.
    uint32_t generation = 0;
};
