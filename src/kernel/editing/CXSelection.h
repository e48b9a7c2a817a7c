// The objects selected for editing with the pointer tool or the select
// command, and the operations on all of them at once: dragging, grouping,
// cut, copy, delete, duplication and listing.
#pragma once

#include "CXDLlist.h"
#include "CXTypes.h"

#include <cstdint>

class CXEvalContext;
class CXGroup;
class CXObject;

// A selected object.  Making a node selects the object and deleting it
// deselects it, unless the object was taken out of the node first (set to
// null), so being in the selection and having the selected bit go together.
class CXSelnode : public CXDLlist {
public:
    explicit CXSelnode(CXObject *selected);
    ~CXSelnode() override;

    CXObject *object;  // not owned
    int16_t offsetX = 0;  // from the object's left and top to the pointer at the start of a drag
    int16_t offsetY = 0;
};

// All selected objects belong to one stack, and a card or stack is selected
// only alone; add keeps both, looking only at the first selected object.
class CXSelection {
public:
    CXSelection() = default;
    // Lets go of the objects without deselecting them (shutdown clears the
    // selection before, while the objects still exist).
    ~CXSelection();
    CXSelection(const CXSelection &) = delete;
    CXSelection &operator=(const CXSelection &) = delete;

    // The first selected object, or null; the walk with getNext starts there.
    CXObject *getFirst();
    // The object after the one the walk stands at; null at the end.
    CXObject *getNext();
    bool isEmpty() const { return head == nullptr; }
    unsigned count() const { return listCount(head); }
    bool contains(const CXObject *object) const { return find(object) != nullptr; }
    // The long ids of the selected objects in selection order, one per line
    // (the selectedObjects text).  May run getProp handlers.
    void listIds(CXEvalContext &context);

    // Deselects everything and empties the undo log; with sendMessage the
    // last object deselected gets "selectedObjectChanged" (runs scripts).
    // Nothing while the selection is locked.
    void clear(bool sendMessage);
    // clear without message, then add.  Sends a message.
    void selectOnly(CXObject *object);
    // Selects the object as well, first clearing the selection (without
    // message) when it is of another stack or holds a card or stack, and
    // dropping a field's text selection.  The object gets
    // "selectedObjectChanged", which runs scripts.
    void add(CXObject *object);
    // Deselects the object; it gets "selectedObjectChanged" (runs scripts).
    // Nothing when it is not selected.
    void remove(CXObject *object);
    // Lets go of an object that is being destroyed: no message, no
    // deselect call.
    void forget(const CXObject *object);
    // Moves an already selected object to the front.
    void makeFirst(CXObject *object);
    // Orders the selection by the layer of each object on its card.
    void sortByLayer();
    // Copy-dragging: every selected object makes a clone on its owner, on
    // top, and the clones are selected in their place.  The clone of the
    // given object gets "selectedObjectChanged" (runs scripts) and is
    // returned; null when it could not be cloned.
    CXObject *duplicate(CXObject *object);
    // The group command: the selected controls, which must share an owner,
    // become one new group, which is then selected alone.  Sets the result
    // on failure.  Sends a message.
    void group();
    // Clear the clipboard and put every selected object on it; cut also
    // takes the objects away (they leave the selection) and tells the stack
    // by "selectedObjectChanged".  False when nothing is selected.  Run
    // scripts.
    bool copy();
    bool cut();
    // The delete command: every selected control is removed, with an undo
    // entry that can put it back at its layer; cards and stacks are only
    // deselected.  False when nothing is selected.  Sends a message.
    bool deleteObjects();

    // Dragging with the pointer: startDrag remembers where each object lies
    // from the pointer; dragTo moves them all by the grid-snapped amount of
    // the first (objects with lockLocation stay) and redraws at once;
    // endDrag records the move for undo and answers whether anything moved.
    void startDrag(int16_t x, int16_t y);
    void dragTo(int16_t x, int16_t y);
    bool endDrag();
    // Redraws at once the current card of the first selected object's stack.
    void redrawCard();

    // The lock the clipboard's paste holds so that pasting objects does not
    // clear the selection.
    void setLock(bool on) { lock = on; }
    bool isLocked() const { return lock; }

private:
    CXSelnode *find(const CXObject *object) const;
    // Takes the node out of the ring, keeping the walk cursor valid.
    CXSelnode *unlink(CXSelnode *node);
    bool haveSameOwner() const;

    CXSelnode *head = nullptr;
    CXSelnode *cursor = nullptr;
    int16_t dragOriginX = 0;
    int16_t dragOriginY = 0;
    bool lock = false;
};

// The groups kept from ungrouping, reused by the group command; the list
// owns them.
extern CXGroup *keptGroups;
void deleteKeptGroups();
