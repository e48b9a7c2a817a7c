// The group: its lifecycle, children, layers, lookups, radio behaviour,
// the rectangle fitted around its children and the scrolling of them.
// Walks over the children take a snapshot: what is done to one child may
// take another out of the ring.
#include "CXGroup.h"

#include "CXButton.h"
#include "CXCard.h"
#include "CXCdata.h"
#include "CXErrorLog.h"
#include "CXGeometry.h"
#include "CXGlobals.h"
#include "CXTools.h"
#include "CXRandom.h"
#include "CXScrollbar.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXClipStore.h"
#include "CXTextConv.h"
#include "CXUIDC.h"

#include <algorithm>
#include <vector>

namespace {

// Keeps a ring of child controls, fits the group's rectangle around them and scrolls them when
// they span more than its content area. Changes to the ring pass through computeBounds, which
// measures the children, then either refits the group or, when its location is locked, only resets
// the scrollbars. Scrolling moves the children themselves, so hScroll and vScroll must agree with
// formattedRect, the children's bounds plus margins. The lookups walk the ring depth first and
// carry one counter through nested groups. Drawing and messages depend on openCount, which setRect
// sets to 0 for a while to move things quietly.
constexpr uint16_t SLOT_BACK = 1;  // the background colour or pattern
constexpr uint16_t BUTTON_STYLE_MASK = 0x7;
constexpr uint16_t BUTTON_STYLE_RADIO = 4;

// Brings a computed size into the 16 bits a rectangle holds; a plain cast would wrap. So -5
// becomes 0 and 70000 becomes 65535.
uint16_t clampSize(int32_t value) { return uint16_t(std::clamp<int32_t>(value, 0, UINT16_MAX)); }

// The rect grown (n > 0) or shrunk on the left and right, and the top and
// bottom, sizes kept at least 0.
CXRect growRect(const CXRect &r, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // A positive left or top moves the origin outwards and adds to the size, so the opposite edge
    // stays put. With top -12, a rect at y 20 and height 100 becomes y 32 and height 88, its
    // bottom still at 120.
    CXRect out;
    out.x = offsetCoordinate(r.x, -left);
    out.y = offsetCoordinate(r.y, -top);
    out.width = clampSize(int32_t(r.width) + left + right);
    out.height = clampSize(int32_t(r.height) + top + bottom);
    return out;
}

CXRect moveRect(CXRect r, int32_t dx, int32_t dy) {
    r.x = offsetCoordinate(r.x, dx);
    r.y = offsetCoordinate(r.y, dy);
    return r;
}


bool isButton(const CXControl *c) { return c->getType() == CT_BUTTON; }

}  // namespace

CXGroup::CXGroup() {
    // A new group takes part in traversal and has radio behaviour, without border or opaque
    // background; the other flags stay as CXControl set them.
    flags = (flags | OF_TRAVERSAL | GF_RADIO_BEHAVIOR) & ~(OF_SHOW_BORDER | OF_OPAQUE);
}

// Makes a deep copy: the new group gets its own scrollbars and its own clone of each child. The
// clones are made unattached, as they belong to this group; attaching the group itself is left to
// clone.
CXGroup::CXGroup(const CXGroup &other)
    : CXControl(other), hScroll(other.hScroll), vScroll(other.vScroll), scrollbarWidth(other.scrollbarWidth),
      label(other.label), formattedRect(other.formattedRect) {
    if (other.vScrollbarObject) vScrollbarObject = CXScrollbar::copyEmbedded(*other.vScrollbarObject, *this);
    if (other.hScrollbarObject) hScrollbarObject = CXScrollbar::copyEmbedded(*other.hScrollbarObject, *this);
    for (CXControl *child : ringSnapshot(other.controls)) {
        CXControl *copy = child->clone(false, 0);
        // A child that yields no clone is left out, and the copy goes on with the others.
        if (!copy) continue;
        copy->setOwner(this);
        listAppend(controls, copy);
    }
}

// The group owns its children and both scrollbars. The two global menubar pointers are cleared if
// they name this group, or they would be left dangling.
CXGroup::~CXGroup() {
    destroyList(controls);
    delete vScrollbarObject;
    delete hScrollbarObject;
    if (defaultMenubar == this) defaultMenubar = nullptr;
    if (menubar == this) menubar = nullptr;
}

// --- Lifecycle

void CXGroup::open() {
    CXControl::open();
    for (CXControl *child : ringSnapshot(controls)) child->open();
    // No press or focus from an earlier opening carries over.
    mouseHeld = 0;
    clearFocusReferences();
    for (CXScrollbar *bar : {hScrollbarObject, vScrollbarObject}) {
        if (!bar) continue;
        bar->open();
        // The thickness is taken before computeBounds, which adds it to the fitted rectangle. With
        // both bars present, the vertical one comes last and its thickness is used for both.
        scrollbarWidth = bar->getThickness();
    }
    computeBounds(false);
}

void CXGroup::close() {
    // A close without a matching open does nothing, so the children are not closed once too often.
    if (openCount == 0) return;
    for (CXControl *child : ringSnapshot(controls)) child->close();
    if (vScrollbarObject) vScrollbarObject->close();
    if (hScrollbarObject) hScrollbarObject->close();
    CXControl::close();
}

// These pointers do not own the children they name; clearing them deletes nothing.
void CXGroup::clearFocusReferences() { keyFocus = oldKeyFocus = eventChild = mouseFocus = nullptr; }

// --- Children

unsigned CXGroup::countChildren() const { return listCount(controls); }

// Takes a control into the end of the ring, which is the topmost layer within the group. The group
// is refitted before the child opens, and a closed group leaves the child unopened until its own
// open.
void CXGroup::appendControl(CXControl *child) {
    if (!child) return;
    child->setOwner(this);
    listAppend(controls, child);
    computeBounds(false);
    if (openCount != 0) {
        child->open();
        damage(rect);
    }
}

void CXGroup::removeControl(CXControl *child) {
    // A control that is not a direct child is left untouched; otherwise it would be closed and
    // given a new owner by a group it never belonged to.
    const std::vector<CXControl *> children = ringSnapshot(controls);
    if (std::find(children.begin(), children.end(), child) == children.end()) return;
    listRemove(controls, child);
    if (openCount != 0) {
        // The child is closed to match its opening with the group, and the focus pointers that
        // name it are dropped, as the group no longer keeps it alive.
        child->close();
        if (mouseFocus == child) mouseFocus = nullptr;
        if (keyFocus == child) keyFocus = nullptr;
        if (oldKeyFocus == child) oldKeyFocus = nullptr;
    }
    if (eventChild == child) eventChild = nullptr;
    // The child is not deleted: it goes over to the stack as owner, and the caller decides what
    // becomes of it.
    child->setOwner(getStack());
    computeBounds(true);
}

// Takes over a whole ring at once. The owner is set first, since attach and the layer step work
// from it, and the bounds are fitted before the group is attached.
void CXGroup::adoptControls(CXControl *ring, CXObject *newOwner) {
    owner = newOwner;
    controls = ring;
    for (CXControl *child : ringSnapshot(controls)) child->setOwner(this);
    computeBounds(false);
    attach(0);
    // A layer remembered by refreshLayer puts the group back in its old place on the card; 0 or
    // less leaves it where attach put it.
    if (owner && owner->getType() == CT_CARD && layerCache > 0)
        static_cast<CXCard *>(owner)->setControlLayer(this, uint16_t(layerCache));
}

// Hands the ring to the caller without closing or deleting the children. The group forgets it, so
// its destructor cannot destroy them, and the focus pointers go too because they name released
// children.
CXControl *CXGroup::releaseControls() {
    CXControl *ring = controls;
    controls = nullptr;
    mouseFocus = keyFocus = oldKeyFocus = eventChild = nullptr;
    return ring;
}

// Takes a ring back and refits the group, but unlike adoptControls leaves the group's own owner,
// attachment and layer alone.
void CXGroup::restoreControls(CXControl *ring) {
    controls = ring;
    for (CXControl *child : ringSnapshot(controls)) child->setOwner(this);
    computeBounds(false);
}

// Stores the group's layer by counting the card's controls up to this one, for adoptControls to
// use later, and returns the ring, which the group still keeps. Without a card the old layer
// stays.
CXControl *CXGroup::refreshLayer() {
    if (CXCard *card = currentCard()) {
        uint32_t count = 0;
        card->countControls(CT_LAYER, CT_UNDEFINED, this, count, true);
        // Capped before the cast, since a count above 32767 could turn negative and would then be
        // taken for no layer.
        layerCache = int16_t(std::min<uint32_t>(count, INT16_MAX));
    }
    return controls;
}

// The stack's card lookup (getCard) answers once stacks keep their cards;
// until then the stack's own current card is asked.
CXCard *CXGroup::currentCard() {
    if (CXCard *card = getCard(0)) return card;
    CXStack *stack = getStack();
    return stack ? stack->getCurrentCard() : nullptr;
}

bool CXGroup::childRunning() const {
    for (CXControl *child : ringSnapshot(controls))
        if (child->getRunningCount() != 0) return true;
    return false;
}

// --- Editing

bool CXGroup::remove() {
    // One running child is enough to refuse, because removing the group would take the child away
    // with it.
    if ((flags & GF_CANT_DELETE) || childRunning()) {
        execFailed(EE_CONTROL_CANT_DELETE, 0, 0);
        return false;
    }
    if (clipboard) clipboard->clear();
    // The whole card area is redrawn when the group goes; a refused
    // removal keeps the group where it was.
    const CXRect old = rect;
    // The rectangle is widened before the base class removes the group, so it must be put back by
    // hand if that fails.
    if (CXCard *card = currentCard()) rect = card->getRect();
    if (CXControl::remove()) return true;
    rect = old;
    return false;
}

// The copy constructor does the copying, children included; attaching is optional so that a group
// can clone its children without placing each one separately.
CXControl *CXGroup::clone(bool attachIt, uint16_t placement) {
    CXGroup *copy = new CXGroup(*this);
    if (attachIt) copy->attach(placement);
    return copy;
}

void CXGroup::installAccelerators(CXStack *stack) {
    for (CXControl *child : ringSnapshot(controls)) child->installAccelerators(stack);
}

void CXGroup::removeAccelerators(CXStack *stack) {
    for (CXControl *child : ringSnapshot(controls)) child->removeAccelerators(stack);
}

// Each child files its own record, so each gets its own back.
void CXGroup::takeCardRecords(uint32_t cardId, bool copyIt, CXCardRecords &records) {
    for (CXControl *child : ringSnapshot(controls)) child->takeCardRecords(cardId, copyIt, records);
}

void CXGroup::restoreCardRecords(CXCardRecords &records, uint32_t cardId) {
    for (CXControl *child : ringSnapshot(controls)) child->restoreCardRecords(records, cardId);
}

void CXGroup::purgeCardData() {
    for (CXControl *child : ringSnapshot(controls)) child->purgeCardData();
}

void CXGroup::remapFromStack(CXStack *oldStack) {
    for (CXControl *child : ringSnapshot(controls)) child->remapFromStack(oldStack);
    CXControl::remapFromStack(oldStack);
}

// --- Lookups

CXControl *CXGroup::findByNumber(ChunkType type, uint32_t &counter) {
    // The counter says how many matches are still to be passed, and the group counts before its
    // children. Looking for groups with counter 1, the outer group lowers it to 0 and the first
    // nested group is returned. It is shared by reference, so the search goes on correctly from
    // one child to the next.
    if (matchesType(type)) {
        if (counter == 0) return this;
        --counter;
    }
    for (CXControl *child : ringSnapshot(controls))
        if (CXControl *found = child->findByNumber(type, counter)) return found;
    return nullptr;
}

CXControl *CXGroup::findByName(ChunkType type, CXTextSpan text) {
    // An unnamed group never matches by name, but its children are searched all the same.
    if (matchesType(type) && !name.empty() && textNamesObject(text, CT_GROUP, CXTextSpan(name))) return this;
    for (CXControl *child : ringSnapshot(controls))
        if (CXControl *found = child->findByName(type, text)) return found;
    return nullptr;
}

// Other controls are found through the stack's id index; only images (and
// altIds, which the index does not hold) are searched for here.
CXControl *CXGroup::findById(ChunkType type, uint32_t wanted, bool useAltId) {
    // An id of 0 never matches, so a control whose altId is 0 is not found by it.
    if (matchesType(type) && wanted != 0 && (wanted == id || (useAltId && wanted == altId))) return this;
    if (!useAltId && type != CT_IMAGE) return nullptr;
    for (CXControl *child : ringSnapshot(controls))
        if (CXControl *found = child->findById(type, wanted, useAltId)) return found;
    return nullptr;
}

bool CXGroup::countUpTo(ChunkType type, CXControl *target, uint32_t &counter) {
    // The cards that carry the group (a card is never a control, so they
    // are all counted).
    if (type == CT_CARD) {
        for (CXCard *card : ringOf(cardsOfStack()))
            if (card->matchesFilter(this, false)) ++counter;
        return true;
    }
    // The target itself is counted before the walk stops, so the counter ends as its position
    // starting from 1. A null target stops nothing, and the whole subtree is counted.
    if (matchesType(type)) ++counter;
    if (target == this) return true;
    for (CXControl *child : ringSnapshot(controls))
        if (child->countUpTo(type, target, counter)) return true;
    return false;
}

// Turns every way of naming a control into a zero-based index, except ids and names, which are
// searched for directly. Types up to CT_MARKED and an empty group find nothing. The group itself
// is not a candidate, as the walk starts at its children.
CXControl *CXGroup::findControl(ChunkType mode, CXTextSpan text, ChunkType type) {
    if (type <= CT_MARKED || !controls) return nullptr;
    const std::vector<CXControl *> children = ringSnapshot(controls);
    uint32_t index = 0;
    if (mode >= CT_FIRST && mode <= CT_TENTH) {
        // The ordinals follow one another, so the distance from CT_FIRST is the index: the third
        // is 2.
        index = uint32_t(mode - CT_FIRST);
    } else if (mode == CT_LAST || mode == CT_MIDDLE || mode == CT_ANY) {
        uint32_t n = 0;
        // The null target makes each child count its whole subtree, so nested controls are
        // included in n.
        for (CXControl *child : children) child->countUpTo(type, nullptr, n);
        if (n == 0) return nullptr;
        // Of 5 matches the last has index 4 and the middle one 2; of 4 the middle one is also
        // index 2, the third.
        if (mode == CT_LAST) index = n - 1;
        else if (mode == CT_MIDDLE) index = n / 2;
        else index = uint32_t(randomInteger(int32_t(std::min<uint32_t>(n, INT32_MAX))));
    } else if (mode == CARD_FIND_ID) {
        uint32_t wanted = 0;
        if (!textToUint32(text, wanted)) return nullptr;
        for (CXControl *child : children)
            if (CXControl *found = child->findById(type, wanted, true)) return found;
        return nullptr;
    } else if (mode == CARD_FIND_EXPRESSION) {
        uint32_t number = 0;
        // Text that reads as a number is always a position, even if a control bears that number as
        // its name.
        if (!textToUint32(text, number)) {
            for (CXControl *child : children)
                if (CXControl *found = child->findByName(type, text)) return found;
            return nullptr;
        }
        // Positions start at 1; without this test, 0 would wrap to the largest index when 1 is
        // taken off.
        if (number == 0) return nullptr;
        index = number - 1;
    } else {
        return nullptr;
    }
    // The index is used up by findByNumber across all children, so it must not be reset between
    // them.
    for (CXControl *child : children)
        if (CXControl *found = child->findByNumber(type, index)) return found;
    return nullptr;
}

// --- Radio behaviour

void CXGroup::updateRadioFamily(uint32_t cardId, CXControl *button) {
    // Switches off the other buttons once a radio button is on, or is being pressed with the mouse
    // over it. It does nothing when the button is off, so switching one off leaves the others as
    // they are.
    if (!(flags & GF_RADIO_BEHAVIOR) || !button || !isButton(button)) return;
    // The style is a number in the low three bits, so it is compared as a whole; testing the bit
    // of 4 alone would also let 5, 6 and 7 through.
    if ((button->getFlags() & BUTTON_STYLE_MASK) != BUTTON_STYLE_RADIO) return;
    const bool pressedHere = button->getStateBit(CS_PRESSED) &&
                             rectContainsPoint(button->getRect(), lastMouseX, lastMouseY);
    CXButton *pressed = CXButton::from(button);
    if (!pressed || (!pressedHere && !pressed->getCardHilite(cardId))) return;
    // Children that are not buttons give null and are skipped; the others are set whatever their
    // own style is.
    for (CXControl *child : ringSnapshot(controls))
        if (CXButton *other = child != button ? CXButton::from(child) : nullptr) other->setCardHilite(cardId, 0);
}

// A button pressed with the mouse still held is not counted as hilited:
// its hilite is only the press showing.
CXControl *CXGroup::hilitedButton(uint32_t cardId, uint16_t &number) {
    number = 0;
    uint16_t n = 0;
    for (CXControl *child : ringSnapshot(controls)) {
        CXButton *b = CXButton::from(child);
        if (!b) continue;
        // Buttons are counted before the pressed one is passed over, so it still takes up a
        // number. With a field, a pressed button and a hilited button, the answer is 2.
        ++n;
        if (child == mouseFocus && mouseHeld) continue;
        if (b->getCardHilite(cardId)) {
            number = n;
            return child;
        }
    }
    return nullptr;
}

// Null for the chosen control switches every button among the direct children off.
void CXGroup::hiliteOnly(uint32_t cardId, CXControl *chosen) {
    for (CXControl *child : ringSnapshot(controls))
        if (CXButton *b = CXButton::from(child)) b->setCardHilite(cardId, child == chosen ? 1 : 0);
}

// --- Geometry

void CXGroup::titleMetrics(int16_t &ascent, int16_t &descent) {
    // Set to 0 beforehand, so the callers never compute with values left unset.
    ascent = descent = 0;
    getFontMetrics(ascent, descent);
}

// Works inwards from the group's rectangle to the area where children show: border, then title,
// then scrollbars. Only the ascent is taken off for the title, and the bars come off the bottom
// and right.
CXRect CXGroup::contentRect() {
    CXRect r = rect;
    if (flags & OF_SHOW_BORDER) r = rectInset(r, int16_t(borderWidth));
    if (flags & GF_SHOW_NAME) {
        int16_t ascent, descent;
        titleMetrics(ascent, descent);
        r = growRect(r, 0, -ascent, 0, 0);
    }
    if (flags & GF_HSCROLLBAR) r.height = clampSize(int32_t(r.height) - scrollbarWidth);
    if (flags & GF_VSCROLLBAR) r.width = clampSize(int32_t(r.width) - scrollbarWidth);
    return r;
}

void CXGroup::childrenBounds() {
    // Starts as an empty rect inside the margins, so that for a group with no visible children the
    // growth in computeBounds brings it back to the group's corner. With x 100 and side margins of
    // 4, it starts at 104 and ends at 100 with width 8.
    formattedRect = CXRect{offsetCoordinate(rect.x, leftMargin), offsetCoordinate(rect.y, topMargin), 0, 0};
    for (CXControl *child : ringSnapshot(controls)) {
        if (!child->getFlag(OF_VISIBLE)) continue;
        // Width 0 means nothing has been measured yet. The first child replaces the empty start
        // rather than being joined to it, or the group could never shrink away from its old
        // corner.
        formattedRect = formattedRect.width == 0 ? child->getRect() : rectUnion(formattedRect, child->getRect());
    }
}

// Measures the children and refits the group, answering true when its rectangle changed. An
// enclosing group relies on that answer to know whether the damage has been drawn.
bool CXGroup::computeBounds(bool redraw) {
    const CXRect oldRect = rect;
    const CXRect oldFormatted = formattedRect;
    childrenBounds();
    formattedRect = growRect(formattedRect, leftMargin, topMargin, rightMargin, bottomMargin);
    if (flags & OF_LOCK_LOCATION) {
        // A locked group keeps its rectangle; only the offsets and ranges follow the children.
        resetScrollbars(false);
    } else {
        // Builds outwards from the children: border, title, then bars. With border 2, ascent 12
        // and descent 4, the border raises the top by 2 and the title by 14 more, 16 in all.
        CXRect r = formattedRect;
        if (flags & OF_SHOW_BORDER) r = rectInset(r, int16_t(-int16_t(borderWidth)));
        if (flags & GF_SHOW_NAME) {
            int16_t ascent, descent;
            titleMetrics(ascent, descent);
            r = growRect(r, 0, int32_t(ascent) + descent - borderWidth, 0, 0);
        }
        if (flags & GF_HSCROLLBAR) r.height = clampSize(int32_t(r.height) + scrollbarWidth);
        if (flags & GF_VSCROLLBAR) r.width = clampSize(int32_t(r.width) + scrollbarWidth);
        rect = r;
        // A refitted group shows all its children, so there is nothing to scroll; the offsets are
        // cleared before the bars are laid out.
        hScroll = vScroll = 0;
        layoutScrollbars();
    }
    if (!(rect == oldRect)) {
        // An enclosing group that refits draws the damage itself.
        CXGroup *parent = owner && owner->getType() == CT_GROUP ? dynamic_cast<CXGroup *>(owner) : nullptr;
        // The parent is asked first whatever redraw says, since it must refit even when nothing is
        // drawn. Only if its own rectangle did not change is the damage drawn here, over the old
        // and new area together.
        if (!(parent && parent->computeBounds(redraw)) && redraw) damage(rectUnion(oldRect, rect));
        return true;
    }
    if (redraw || !(formattedRect == oldFormatted)) damage(rect);
    return false;
}

void CXGroup::damage(const CXRect &area) {
    if (openCount != 0) redrawRect(area, false);
}

// Tells whether nothing lies over an area as seen from a child: the area must be inside the
// content area, no visible sibling further on in the ring may overlap it, and then the owner is
// asked the same about this group. A child not found in the ring skips the sibling test.
bool CXGroup::isUncovered(CXObject *child, const CXRect &area) {
    if (!getFlag(OF_VISIBLE) && !showInvisibles) return false;
    if (!rectIsWithin(area, contentRect())) return false;
    const std::vector<CXControl *> children = ringSnapshot(controls);
    auto above = std::find(children.begin(), children.end(), child);
    if (above != children.end()) ++above;
    for (; above != children.end(); ++above)
        if ((*above)->getFlag(OF_VISIBLE) && rectIntersect((*above)->getRect(), area).width != 0 &&
            rectIntersect((*above)->getRect(), area).height != 0)
            return false;
    return owner ? owner->isUncovered(this, area) : true;
}

bool CXGroup::intersects(const CXRect &area) {
    if (!(isVisible() || showInvisibles) || !CXControl::intersects(area)) return false;
    // An empty group counts with its whole rectangle; one with children only where a child does,
    // so the gaps between them do not count.
    if (!controls) return true;
    for (CXControl *child : ringSnapshot(controls))
        if (child->intersects(area)) return true;
    return false;
}

// --- Scrolling

void CXGroup::moveChildren(int32_t dx, int32_t dy) {
    // Goes through each child's setRect, so a nested group brings its own children along.
    for (CXControl *child : ringSnapshot(controls)) child->setRect(moveRect(child->getRect(), dx, dy));
}

void CXGroup::scrollHorizontally(int32_t delta) { scrollHorizontallyBy(delta); }

void CXGroup::scrollVertically(int32_t delta, bool redraw) { scrollVerticallyBy(delta, redraw); }

void CXGroup::scrollHorizontallyBy(int32_t delta) {
    const CXRect content = contentRect();
    // Summed wide: a delta may be any 32-bit difference.
    int64_t value = int64_t(hScroll) + delta;
    // With a span of 500, a content width of 200 and an offset of 30, a delta of 400 gives 430,
    // held to 300. If the children are narrower than the content, the offset goes back to 0.
    if (value < 0 || formattedRect.width < content.width) value = 0;
    else value = std::min<int64_t>(value, int64_t(formattedRect.width) - content.width);
    // The distance really moved after the limits, here 270, not the delta asked for; the children
    // and their bounds must move by exactly this to agree with hScroll.
    const int32_t d = int32_t(value) - hScroll;
    hScroll = int32_t(value);
    if (d == 0 || !controls) return;
    moveChildren(-d, 0);
    formattedRect.x = offsetCoordinate(formattedRect.x, -d);
    // A closed group has moved its children, but neither draws nor sends a message.
    if (openCount == 0) return;
    shiftContent(d, false);
    sendMessage("scrollbarDrag");
}

void CXGroup::scrollVerticallyBy(int32_t delta, bool redraw) {
    const CXRect content = contentRect();
    // Summed wide: a delta may be any 32-bit difference.
    int64_t value = int64_t(vScroll) + delta;
    if (value < 0 || formattedRect.height < content.height) value = 0;
    else value = std::min<int64_t>(value, int64_t(formattedRect.height) - content.height);
    // As in the horizontal case, the limited distance is what the children and their bounds move
    // by.
    const int32_t d = int32_t(value) - vScroll;
    vScroll = int32_t(value);
    if (d == 0 || !controls) return;
    moveChildren(0, -d);
    formattedRect.y = offsetCoordinate(formattedRect.y, -d);
    if (openCount == 0) return;
    // Without redraw the children still move and an open group still sends its message.
    if (redraw) shiftContent(d, true);
    sendMessage("scrollbarDrag");
}

// Only the children move, so the pixels may move with them when nothing
// else shows in the content area: the group paints it in one plain colour
// and no control above the group covers any of it.  A pattern or the card
// seen through the group stays where it is, and is drawn afresh.
bool CXGroup::contentMovesWhole() {
    if (!(flags & OF_OPAQUE)) return false;
    // Climbs to the first object that supplies a background. The pattern is asked before the
    // colour at each step, so an object with both counts as patterned.
    for (CXObject *o = this; o; o = o->getParent()) {
        uint16_t index = 0;
        if (o->findPatternIndex(SLOT_BACK, index)) return false;
        if (o->findColorIndex(SLOT_BACK, index)) break;
    }
    return !owner || owner->isUncovered(this, contentRect());
}

void CXGroup::shiftContent(int32_t d, bool vertical) {
    // The children have already moved by now; what is left is to bring the screen in line, by
    // copying pixels or by drawing the area again.
    const CXRect content = contentRect();
    // The copy takes 16-bit shifts; a larger one uncovers the whole area.
    if (lockScreenCount != 0 || d < -INT16_MAX || d > INT16_MAX || !contentMovesWhole()) {
        damage(content);
        return;
    }
    if (vertical)
        scrollAreaVertically(content, int16_t(d));
    else
        scrollAreaHorizontally(content, int16_t(d));
}

// The children follow the thumbs.
void CXGroup::readScrollbars() {
    double position = 0;
    if ((flags & GF_HSCROLLBAR) && hScrollbarObject) {
        hScrollbarObject->getThumbPosition(position);
        // Scrolling takes a difference, so the current offset is subtracted: a thumb at 120 with
        // offset 30 gives 90. The clamp precedes the cast because converting a double outside the
        // int range is undefined.
        scrollHorizontallyBy(int32_t(std::clamp(position, 0.0, double(INT32_MAX))) - hScroll);
    }
    if ((flags & GF_VSCROLLBAR) && vScrollbarObject) {
        vScrollbarObject->getThumbPosition(position);
        scrollVerticallyBy(int32_t(std::clamp(position, 0.0, double(INT32_MAX))) - vScroll, true);
    }
}

// The scrollbars run along the bottom and the right inside the border and
// below half the title, and meet in the corner.
void CXGroup::layoutScrollbars() {
    CXRect area = rect;
    if (flags & OF_SHOW_BORDER) area = rectInset(area, int16_t(borderWidth));
    if (flags & GF_SHOW_NAME) {
        int16_t ascent = 0, descent = 0;
        titleMetrics(ascent, descent);
        const int32_t title = (int32_t(ascent) + descent) / 2;
        area.y = offsetCoordinate(area.y, title);
        area.height = clampSize(int32_t(area.height) - title);
    }
    const bool both = (flags & GF_HSCROLLBAR) && (flags & GF_VSCROLLBAR);
    // With both bars each is shortened by one less than the thickness, so they share a line of one
    // pixel. For an area at x 10, width 200 and thickness 16, the horizontal bar covers 10 to 194
    // and the vertical one starts at 194.
    const int32_t corner = both ? int32_t(scrollbarWidth) - 1 : 0;
    if (hScrollbarObject) {
        hScrollbarObject->setRect(CXRect{area.x, offsetCoordinate(area.y, int32_t(area.height) - scrollbarWidth),
                                         clampSize(int32_t(area.width) - corner), scrollbarWidth});
    }
    if (vScrollbarObject) {
        vScrollbarObject->setRect(CXRect{offsetCoordinate(area.x, int32_t(area.width) - scrollbarWidth), area.y,
                                         scrollbarWidth, clampSize(int32_t(area.height) - corner)});
    }
    // The content area may have changed with the rectangle, so the ranges are set again as well as
    // the thumbs.
    resetScrollbars(false);
}

// The thumbs show the offsets; a page is what the content area shows.
void CXGroup::resetScrollbars(bool positionOnly) {
    // With no scrollbar flags and no measured width there is nothing to bring up to date.
    if (!(flags & (GF_HSCROLLBAR | GF_VSCROLLBAR)) && formattedRect.width == 0) return;
    const CXRect content = contentRect();
    const double line = textHeight ? textHeight : 8;
    // One side: the offset is how far the children start before the
    // content area, the range what they span beyond it.
    auto reset = [&](CXScrollbar *bar, int32_t &scroll, int32_t contentStart, int32_t contentLength,
                     int32_t childrenStart, int32_t childrenLength) {
        // The offset is derived from where the children are, which makes their positions the
        // authority. Content at 100 and children at 70 give 30; children starting inside the
        // content area give 0.
        scroll = std::max<int32_t>(0, contentStart - childrenStart);
        if (!bar) return;
        if (positionOnly) {
            bar->moveThumb(scroll);
            return;
        }
        // What reaches from the content's start to the children's end. Content at 100 and 200
        // long, with children at 70 and 500 long, gives 470, and with the offset 30 a range of
        // 500. The larger of extent and page is used, so short children never make the range
        // smaller than the page.
        const int32_t extent = childrenStart + childrenLength - contentStart;
        bar->setScrollValues(scroll, contentLength, line, double(scroll) + std::max(extent, contentLength));
    };
    if (flags & GF_HSCROLLBAR)
        reset(hScrollbarObject, hScroll, content.x, content.width, formattedRect.x, formattedRect.width);
    if (flags & GF_VSCROLLBAR)
        reset(vScrollbarObject, vScroll, content.y, content.height, formattedRect.y, formattedRect.height);
}

// Tells a resize from a move. In a resize the children stay and the offsets change; in a move the
// children go along and the offsets are kept.
void CXGroup::setRect(const CXRect &newRect) {
    const CXRect old = rect;
    if (!controls) {
        rect = newRect;
        layoutScrollbars();
        return;
    }
    // A fixed right and bottom edge means the top left corner was dragged: x 100 with width 200
    // and x 90 with width 210 both end at 300.
    const bool edgesStay = int32_t(old.x) + old.width == int32_t(newRect.x) + newRect.width &&
                           int32_t(old.y) + old.height == int32_t(newRect.y) + newRect.height;
    if ((state & CS_SIZING) || edgesStay) {
        // The children stand still, so when the left edge goes from 100 to 90 they start 10 less
        // before it, and an offset of 30 becomes 20.
        hScroll -= int32_t(old.x) - newRect.x;
        vScroll -= int32_t(old.y) - newRect.y;
        rect = newRect;
        layoutScrollbars();
        return;
    }
    // A move: nothing draws meanwhile, and the children are moved from the
    // unscrolled origin so that the offsets come back unchanged.
    const uint32_t savedOpen = openCount;
    // At 0, the scroll steps below return before they draw or send scrollbarDrag, and damage does
    // nothing. It must be put back at the end, or the group would count as closed.
    openCount = 0;
    const int32_t savedH = hScroll, savedV = vScroll;
    scrollHorizontallyBy(-hScroll);
    scrollVerticallyBy(-vScroll, false);
    const int32_t dx = int32_t(newRect.x) - old.x, dy = int32_t(newRect.y) - old.y;
    moveChildren(dx, dy);
    // The measured bounds move with the children, because layoutScrollbars works the offsets out
    // from them.
    formattedRect = moveRect(formattedRect, dx, dy);
    rect = newRect;
    layoutScrollbars();
    // layoutScrollbars has just recomputed the offsets, so only the difference to the saved ones
    // is scrolled. With offset 30 and a move by 50, children at 70 go to 100, then 150, then 120,
    // again 30 before the content's new start at 150.
    scrollHorizontallyBy(savedH - hScroll);
    scrollVerticallyBy(savedV - vScroll, false);
    resetScrollbars(false);
    openCount = savedOpen;
}
