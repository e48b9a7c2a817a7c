// The field's text on each card: construction and copying, opening and
// closing with the card shown, the card-data operations cards and groups
// call, and the layout of the open text.
#include "CXField.h"

#include "CXCard.h"
#include "CXCdata.h"
#include "CXDispatch.h"
#include "CXFontList.h"
#include "CXGeometry.h"
#include "CXGlobals.h"
#include "CXParagraph.h"
#include "CXScrollbar.h"
#include "CXStack.h"
#include "CXUIDC.h"

#include <algorithm>
#include <cstring>

// Keeps a field's text as one record per card in the ring cardTexts, or as a single record with id
// 0 when the text is shared, and swaps the shown card's text in and out of paragraphs. While
// paragraphs is set, its record stands at the front of cardTexts: openText moves it there and
// storeText closes the ring and hands it back, so the text must be stored before that order is
// disturbed. Edits finish in textChanged, which lays out and redraws only if the edited text is
// the open one. Nested opens, made while cards change, keep the outer text in savedParagraphs
// until the inner close.
CXDC *CXField::measuringDC = nullptr;

namespace {

// A ring of paragraphs, one per line of text.
CXParagraph *paragraphsOf(CXTextSpan text) {
    CXParagraph *ring = new CXParagraph;
    ring->setText(CXTextSpan());
    // Insertion splits at line feeds and at the size limit, losing nothing.
    ring->insertText(text);
    return ring;
}

}  // namespace

CXField::CXField() {
    flags |= OF_TRAVERSAL | FF_FIXED_LINE_HEIGHT;
    leftMargin = rightMargin = topMargin = bottomMargin = FIELD_MARGIN;
}

// The records are copied in their order, so the front one stays in front, but the copy itself
// starts with no open text. Scrollbars are made anew for this field, not shared with the original.
CXField::CXField(const CXField &other)
    : CXControl(other), firstIndent(other.firstIndent), scrollbarWidth(other.scrollbarWidth),
      tabStops(other.tabStops), label(other.label), hasLabel(other.hasLabel) {
    if (other.vScrollbarObject) vScrollbarObject = CXScrollbar::copyEmbedded(*other.vScrollbarObject, *this);
    if (other.hScrollbarObject) hScrollbarObject = CXScrollbar::copyEmbedded(*other.hScrollbarObject, *this);
    // The open text of the original is the front record's, stored back
    // only on close: copy it from the paragraphs themselves.
    for (CXCdata *d : ringOf(other.cardTexts)) {
        CXCdata *copy = new CXCdata(*d);
        if (d == other.cardTexts && other.paragraphs) {
            CXParagraph *ring = nullptr;
            for (const CXParagraph *p : ringOf<const CXParagraph>(other.paragraphs))
                listAppend(ring, new CXParagraph(*p));
            delete copy;
            copy = new CXCdata(d->getId());
            copy->setParagraphs(ring);
        }
        listAppend(cardTexts, copy);
    }
}

CXField::~CXField() {
    // The found text is only forgotten: a field going away is not redrawn.
    if (found.field == this) found = Found();
    if (clickField == this) clickField = nullptr;
    // The open ring goes back into the front record before the records are destroyed. The saved
    // ring needs only closing, because its record never let go of it.
    if (paragraphs) storeText();
    if (savedParagraphs)
        for (CXParagraph *p : ringOf(savedParagraphs)) p->close();
    destroyList(cardTexts);
    delete vScrollbarObject;
    delete hScrollbarObject;
}

CXControl *CXField::clone(bool attachIt, uint16_t placement) {
    CXField *copy = new CXField(*this);
    copy->setOwner(owner);
    if (attachIt) copy->attach(placement);
    return copy;
}

// --- Card text

CXCdata *CXField::findCardData(uint32_t cardId, bool create) {
    // A shared field files its text under id 0, so the card asked for does not matter: cards 5 and
    // 7 both lead to the same record.
    if (flags & FF_SHARED_TEXT) cardId = 0;
    for (CXCdata *d : ringOf(cardTexts))
        if (d->getId() == cardId) return d;
    if (!create) return nullptr;
    CXCdata *d = new CXCdata(cardId);
    listAppend(cardTexts, d);
    return d;
}

// The card id the field shows: its stack's current card.
static uint32_t shownCardId(CXField &field) {
    CXCard *card = field.getCard(0);
    return card ? card->getId() : 0;
}

// Card 0 means the shown card. The result can be the open ring itself, so a caller that edits it
// must call textChanged afterwards. A card without a record gets one here, even when the text is
// only read.
CXParagraph *CXField::getParagraphs(uint32_t cardId) {
    if (cardId == 0) cardId = shownCardId(*this);
    if (flags & FF_SHARED_TEXT) cardId = 0;
    if (paragraphs && cardTexts && cardTexts->getId() == cardId) return paragraphs;
    return findCardData(cardId, true)->getParagraphs();
}

std::string CXField::getText(uint32_t cardId) {
    std::string out;
    CXParagraph *ring = getParagraphs(cardId);
    for (CXParagraph *p : ringOf(ring)) {
        // Line feeds go between paragraphs only: the paragraphs "a", "" and "b" give two line
        // feeds, and a single paragraph gives none.
        if (p != ring) out += '\n';
        out.append(p->getText(), p->getLength());
    }
    return out;
}

void CXField::setText(uint32_t cardId, CXTextSpan text, bool) { replaceCardText(cardId, paragraphsOf(text)); }

// Takes over the ring: it becomes the text of the card's record, and the old paragraphs are
// destroyed here.
void CXField::replaceCardText(uint32_t cardId, CXParagraph *ring) {
    // Text set by a call does not count as a pending edit, so dropKeyFocus will later send
    // exitField instead of closeField.
    setState(false, FS_CHANGED);
    if (cardId == 0) cardId = shownCardId(*this);
    if (flags & FF_SHARED_TEXT) cardId = 0;
    const bool shown = paragraphs && cardTexts && cardTexts->getId() == cardId;
    CXCdata *d = findCardData(cardId, true);
    if (shown) {
        textSelected = false;
        destroyList(paragraphs);
        paragraphs = ring;
        // The record still points at the ring just destroyed, so it must get the new one at once
        // and not wait for storeText.
        d->setParagraphs(paragraphs);
        textChanged(cardId);
        return;
    }
    CXParagraph *old = d->getParagraphs();
    destroyList(old);
    d->setParagraphs(ring);
}

// The shown text changes through the editing step, which lays out only the
// paragraphs it touches; the caret stays where it was.
bool CXField::replaceShownText(uint32_t cardId, uint32_t start, uint32_t end, CXTextSpan text) {
    // Only the open ring goes through the editing step. False tells the caller to change the
    // stored paragraphs itself.
    if (!paragraphs || getParagraphs(cardId) != paragraphs) return false;
    const uint32_t caret = caretOffset;
    replaceText(start, end, text);
    caretOffset = caret;
    return true;
}

void CXField::setRangeText(uint32_t cardId, uint32_t start, uint32_t end, CXTextSpan text) {
    setState(false, FS_CHANGED);
    if (replaceShownText(cardId, start, end, text)) return;
    CXParagraph *ring = getParagraphs(cardId);
    // A reversed range becomes an empty one at its start: start 8 with end 3 removes nothing and
    // inserts at 8.
    if (end < start) end = start;
    uint32_t from = 0, to = 0;
    CXParagraph *first = locateOffset(ring, start, from);
    CXParagraph *last = locateOffset(ring, end, to);
    CXParagraph::replaceBetween(ring, first, from, last, to, text);
    textChanged(cardId);
}

void CXField::appendText(uint32_t cardId, CXTextSpan text) {
    setState(false, FS_CHANGED);
    // The largest offset at both ends asks for an empty range at the very end of the text, so
    // nothing is replaced.
    if (replaceShownText(cardId, UINT32_MAX, UINT32_MAX, text)) return;
    // The ring is circular, so the paragraph before the first is the last.
    CXParagraph *last = listPrev(getParagraphs(cardId));
    last->setCaret(last->getLength());
    last->insertText(text);
    textChanged(cardId);
}

void CXField::textChanged(uint32_t cardId) {
    if (cardId == 0) cardId = shownCardId(*this);
    if (flags & FF_SHARED_TEXT) cardId = 0;
    // Text of a card that is not shown needs no more work: openText lays it out when its card
    // comes up.
    if (!paragraphs || !cardTexts || cardTexts->getId() != cardId) return;
    forgetPositions();
    for (CXParagraph *p : ringOf(paragraphs)) {
        // An edit can add paragraphs that have no parent and are not open yet. Those already open
        // are passed over, so that the one close in storeText matches their one open.
        if (p->getOwner() != this) p->setParent(this);
        if (!p->isOpen()) p->open();
    }
    layout();
    redrawIfOpen(rect);
}

void CXField::openText() {
    const uint32_t cardId = (flags & FF_SHARED_TEXT) ? 0 : shownCardId(*this);
    CXCdata *d = findCardData(cardId, true);
    CXParagraph *ring = d->getParagraphs();
    listMoveToFront(cardTexts, d);
    // The ring is open already. Going on would open its paragraphs a second time and throw away
    // the scroll position.
    if (ring == paragraphs) return;
    forgetPositions();
    textSelected = false;
    paragraphs = ring;
    for (CXParagraph *p : ringOf(paragraphs)) {
        p->setParent(this);
        p->open();
    }
    hScroll = vScroll = 0;
    layout();
}

// Writes to whatever record is in front, so it has to run before cardTexts is reordered or its
// front record removed. Without open text it does nothing.
void CXField::storeText() {
    if (!paragraphs) return;
    forgetPositions();
    textSelected = false;
    for (CXParagraph *p : ringOf(paragraphs)) p->close();
    if (cardTexts) cardTexts->setParagraphs(paragraphs);
    paragraphs = nullptr;
    layoutCurrent = false;
}

void CXField::open() {
    CXControl::open();
    if (getOpenCount() == 1) {
        for (CXScrollbar *bar : {hScrollbarObject, vScrollbarObject}) {
            if (!bar) continue;
            bar->open();
            // With both bars present the vertical one comes last, so its thickness is the one kept
            // for both.
            scrollbarWidth = bar->getThickness();
        }
        layoutScrollbars();
    }
    if (getOpenCount() > 1 && paragraphs) {
        // Opened again for another card (a background field while cards
        // change): the outer text is kept aside until the outer close,
        // unless it is the text this card shows too.
        const uint32_t cardId = (flags & FF_SHARED_TEXT) ? 0 : shownCardId(*this);
        // Nothing is saved on this path, so the matching close finds no saved ring and leaves the
        // text open for the outer open.
        if (cardTexts && cardTexts->getId() == cardId) return;
        // Example: the field is open for card 5 and is opened again for card 7. Record 5 is kept
        // here and record 7 moves to the front. The first close then closes the paragraphs of 5,
        // and the last one stores the text of 7.
        savedText = cardTexts;
        savedParagraphs = paragraphs;
        paragraphs = nullptr;
    }
    openText();
    // The bars were laid out before the text was: their range is the text's.
    if (getOpenCount() == 1 && (hScrollbarObject || vScrollbarObject)) resetScrollbars(false);
}

void CXField::close() {
    if (getOpenCount() == 0) return;
    if (selectedField == this) selectedField = nullptr;
    dropIbeam();
    if (clickField == this) clickField = nullptr;
    // Tested before CXControl::close lowers the count: 1 means this is the last close, the
    // counterpart of the first open that opened the bars.
    if (getOpenCount() == 1) {
        if (vScrollbarObject) vScrollbarObject->close();
        if (hScrollbarObject) hScrollbarObject->close();
    }
    CXControl::close();
    if (getOpenCount() > 0) {
        // The outer open's text goes back into its own record.
        // The outer text's record still holds its ring: closing is all.
        if (savedParagraphs)
            for (CXParagraph *p : ringOf(savedParagraphs)) p->close();
        savedParagraphs = nullptr;
        savedText = nullptr;
        return;
    }
    storeText();
}

// Must be called before a record is deleted or given away. Otherwise savedParagraphs would outlive
// the record that holds them, and the next close would walk freed paragraphs.
void CXField::forgetSaved(const CXCdata *record) {
    if (!savedParagraphs || record != savedText) return;
    for (CXParagraph *p : ringOf(savedParagraphs)) p->close();
    savedParagraphs = nullptr;
    savedText = nullptr;
}

CXCdata *CXField::takeCardData(uint32_t cardId, bool copyIt) {
    // The open text goes back first, so that the record copied or handed out below is complete and
    // its paragraphs are closed.
    if (paragraphs && cardTexts) storeText();
    CXCdata *d = findCardData(cardId, false);
    CXCdata *out = nullptr;
    if (!d) out = new CXCdata(cardId);
    else if (copyIt || (flags & FF_SHARED_TEXT)) out = new CXCdata(*d);
    else {
        forgetSaved(d);
        out = listRemove(cardTexts, d);
    }
    // If the shown card's record was just taken, this creates a new one, so an open field is never
    // left without text.
    if (getOpenCount() > 0) openText();
    return out;
}

void CXField::restoreCardData(CXCdata *data) {
    if (!data) return;
    // A shared field takes only the record with id 0. The field owns what it is handed, so a
    // refused record is deleted.
    if ((flags & FF_SHARED_TEXT) && data->getId() != 0) {
        delete data;
        return;
    }
    const bool wasOpen = paragraphs != nullptr;
    // Stored before the new record is put in front, since storeText would otherwise write the open
    // text into that one. openText then finds the shown card's record again and moves it to the
    // front.
    if (wasOpen) storeText();
    if (CXCdata *old = findCardData(data->getId(), false)) {
        forgetSaved(old);
        delete listRemove(cardTexts, old);
    }
    listPrepend(cardTexts, data);
    if (wasOpen) {
        openText();
        redrawIfOpen(rect);
    }
}

void CXField::addNewCardData(CXCdata *data) {
    if ((flags & FF_SHARED_TEXT) && data->getId() != 0) {
        delete data;
        return;
    }
    listPrepend(cardTexts, data);
}

void CXField::purgeCardData() {
    CXStack *stack = getStack();
    // The outermost group decides which cards show the field.
    CXObject *top = this;
    while (top->getOwner() && top->getOwner()->getType() == CT_GROUP) top = top->getOwner();
    // The loop runs over a snapshot because it removes records from the ring as it goes.
    for (CXCdata *d : ringSnapshot(cardTexts)) {
        // The shared record and the one whose text is open stay in any case.
        if (d->getId() == 0 || (paragraphs && d == cardTexts)) continue;
        if ((flags & FF_SHARED_TEXT) || !stack || !stack->cardHasObject(d->getId(), top->getId())) {
            forgetSaved(d);
            delete listRemove(cardTexts, d);
        }
    }
}

void CXField::remapFromStack(CXStack *oldStack) {
    if (paragraphs) storeText();
    CXStack *stack = getStack();
    if (cardTexts) {
        // Only the front record, the last one shown, moves to the new stack. The ids of the others
        // refer to cards of the old one.
        for (CXCdata *d : ringSnapshot(cardTexts))
            if (d != cardTexts) {
                forgetSaved(d);
                delete listRemove(cardTexts, d);
            }
        // Block font indexes refer to the old stack's font table, so each is registered anew
        // before the text is opened and laid out again.
        for (CXParagraph *p : ringOf(cardTexts->getParagraphs()))
            for (CXBlock *b : ringOf(p->getBlocks())) b->remapFonts(oldStack, stack);
        if (!(flags & FF_SHARED_TEXT) && stack && stack->getCurrentCard())
            cardTexts->setId(stack->getCurrentCard()->getId());
    }
    CXControl::remapFromStack(oldStack);
    if (getOpenCount() > 0) openText();
}

// --- Keyboard focus and selection

void CXField::unselectText(CXObject *field, bool forget, bool) {
    if (!field) return;
    if (CXField *f = dynamic_cast<CXField *>(field)) {
        // A list's hilited lines are its value, not a text selection.
        if (f->paragraphs && !(f->flags & FF_LIST_BEHAVIOR)) {
            ++f->hiliteChanges;
            if (f->marksKnown()) {
                // Only the paragraphs of the kept selection hold marks.
                if (!f->marksNone) {
                    int32_t top = 0, bottom = 0;
                    f->markParagraphs(f->marksStart, f->marksEnd, 0, 0, 0, top, bottom);
                    f->redrawTextFrom(top, bottom - top);
                }
            } else {
                bool any = false;
                for (CXParagraph *p : ringOf(f->paragraphs)) {
                    any = any || p->hasSelection();
                    p->setHilite(false);
                }
                if (any) f->redrawIfOpen(f->rect);
            }
            // Records that this version of the text has no marks, so that hasSelection can answer
            // without walking the paragraphs.
            f->marksNone = true;
            f->marksStamp = f->textStamp;
        }
        f->textSelected = false;
    }
    // The focused field stays the selected field: it is where a paste goes.
    if (forget || (selectedField == field && !field->getStateBit(CS_KEY_FOCUS))) selectedField = nullptr;
}

bool CXField::hasSelection() const {
    if (!paragraphs) return false;
    if (marksKnown()) return !marksNone && marksEnd > marksStart;
    for (CXParagraph *p : ringOf(paragraphs))
        if (p->hasSelection()) return true;
    return false;
}

void CXField::takeKeyFocus() {
    // Nothing happens for a closed field, one that has the focus already, or one that takes no
    // part in traversal, so focus messages are not sent twice.
    if (getOpenCount() == 0 || (state & CS_KEY_FOCUS) || !(flags & OF_TRAVERSAL)) return;
    setState(true, CS_KEY_FOCUS);
    if (flags & FF_LIST_BEHAVIOR) {
        // A list shows where the keys act: its first line, unless one is
        // hilited already.
        if (!(flags & FF_TOGGLE_HILITES) && paragraphs && !(listNext(paragraphs) == paragraphs && paragraphs->getLength() == 0)) {
            bool any = false;
            for (CXParagraph *p : ringOf(paragraphs)) any = any || p->isHilited();
            if (!any) {
                paragraphs->setHilite(true);
                ++hiliteChanges;
                redrawIfOpen(rect);
            }
        }
        sendMessage("focusIn");
        return;
    }
    if (selectedField && selectedField != this) unselectText(selectedField, false, false);
    selectedField = this;
    if (lookAndFeel == LF_MOTIF && !(flags & FF_LOCK_TEXT) && borderWidth != 0) {
        // The negative inset makes the rect grow on each side to hold the focus border.
        // focusEnlarged remembers this, so that dropKeyFocus shrinks only a rect that was
        // enlarged.
        rect = rectInset(rect, int16_t(-focusBorderWidth));
        focusEnlarged = true;
    }
    redrawRect(rect, false);
    sendMessage((flags & FF_LOCK_TEXT) ? "focusIn" : "openField");
}

void CXField::dropKeyFocus() {
    if (!(state & CS_KEY_FOCUS)) return;
    // Cleared before anything else, because unselectText keeps a field with the focus as
    // selectedField, and because the checks after the messages must see only a focus regained in a
    // handler.
    setState(false, CS_KEY_FOCUS);
    stopBlinking();
    if (flags & FF_LIST_BEHAVIOR) {
        if (selectedField == this) unselectText(this, false, false);
        redrawIfOpen(rect);
        sendMessage("focusOut");
        return;
    }
    // The enlarged rect is kept for the redraw, since the shrunken one would leave the focus
    // border on the screen.
    const CXRect focused = rect;
    if (focusEnlarged) {
        rect = rectInset(rect, focusBorderWidth);
        focusEnlarged = false;
    }
    redrawRect(focused, true);
    if (flags & FF_LOCK_TEXT) {
        sendMessage("focusOut");
    } else if (state & FS_CHANGED) {
        sendMessage("closeField");
        // A handler that gave the focus back keeps the change pending.
        if (!(state & CS_KEY_FOCUS)) setState(false, FS_CHANGED);
    } else {
        sendMessage("exitField");
    }
    // A field that still has selected text stays the selected field, even without the focus.
    if (!(state & CS_KEY_FOCUS) && selectedField == this && !hasSelection()) selectedField = nullptr;
}

// --- The lists of buttons

void CXField::initMenuList(CXTextSpan text, uint16_t lineHeight, bool withScrollbar) {
    // autoArm, listBehavior, sharedText, lockText, fixedLineHeight,
    // dontWrap, traversalOn, visible, threeD, opaque, showBorder.
    flags = 0x80372960u | (withScrollbar ? FF_VSCROLLBAR : 0);
    // The list's own bar, laid out with the field's rect.
    if (withScrollbar && !vScrollbarObject) vScrollbarObject = CXScrollbar::makeEmbedded(*this);
    textHeight = lineHeight;
    topMargin = bottomMargin = 6;
    borderWidth = 0;
    setText(0, text, false);
}

void CXField::initComboBox(CXControl *button, CXTextSpan text) {
    setOwner(button);
    if (button) {
        id = button->getId();
        name = button->getName();
    }
    borderWidth = 0;
    topMargin = 6;
    // sharedText, fixedLineHeight, dontWrap, autoTab, traversalOn, visible,
    // threeD, opaque, showBorder.
    flags = 0x136960u;
    setText(0, text, false);
}

// --- Layout

int32_t CXField::getContentWidth() const {
    // Example: a width of 200 with a border of 2 and a vertical bar of 16 leaves 200 - 4 - 16 =
    // 180. A field narrower than its border and bar gives 0, not a negative width.
    int32_t w = int32_t(rect.width) - 2 * int32_t(borderWidth);
    if (flags & FF_VSCROLLBAR) w -= scrollbarWidth;
    return std::max<int32_t>(0, w);
}

int32_t CXField::getContentHeight() const {
    int32_t h = int32_t(rect.height) - 2 * int32_t(borderWidth);
    if (flags & FF_HSCROLLBAR) h -= scrollbarWidth;
    return std::max<int32_t>(0, h);
}

CXTextFont CXField::textFont() {
    CXTextFont f;
    effectiveFont(f.name, f.size, f.style);
    f.stack = getStack();
    return f;
}

CXLayoutContext CXField::layoutContext(CXDC *dc) {
    CXLayoutContext c;
    c.dc = dc ? dc : (measuringDC ? measuringDC : static_cast<CXDC *>(screen));
    const CXTextFont f = textFont();
    // The dispatcher makes its font list on the first request.
    c.fieldFont = dispatcher ? dispatcher->getFont(CXTextSpan(f.name.data(), uint32_t(f.name.size())), f.size, f.style, false)
                             : nullptr;
    CXStack *stack = f.stack;
    // The lambda holds the stack pointer, not the field, so the context must not be used after the
    // stack is gone.
    c.blockFont = [stack](uint16_t index) { return stack ? stack->getFont(index) : nullptr; };
    for (int16_t stop : tabStops) c.tabStops.push_back(stop);
    if (c.tabStops.empty()) {
        // Without tab stops of its own the field gets one at eight spaces: 32 for a space 4 wide,
        // or 8 when there is nothing to measure with.
        const int32_t space = c.dc ? c.dc->textWidth(c.fieldFont, " ", 1) : 1;
        c.tabStops.push_back(std::max<int32_t>(1, 8 * space));
    }
    c.contentWidth = getContentWidth();
    c.leftMargin = leftMargin;
    c.rightMargin = rightMargin;
    c.wrap = !(flags & FF_DONT_WRAP);
    c.firstIndent = c.wrap ? firstIndent : 0;
    c.align = flags & (OF_ALIGN_CENTER | OF_ALIGN_RIGHT);
    c.fixedHeight = fixedLineHeight;
    c.fixedAscent = fixedAscent;
    return c;
}

void CXField::layout() {
    if (!paragraphs) return;
    const CXLayoutContext c = layoutContext(nullptr);
    widestLine = 0;
    widestCount = 0;
    int32_t ascent = 0;
    largestDescent = 0;
    for (CXParagraph *p : ringOf(paragraphs)) {
        // Only paragraphs marked as changed are laid out again, but the totals below are gathered
        // from all of them.
        if (p->needsLayout()) p->layout(c);
        int32_t w = 0, a = 0, d = 0;
        p->getMaxLineMetrics(w, a, d);
        // widestCount is the number of paragraphs that reach the greatest width. Widths 50, 80, 80
        // give 1, then restart at 1 for the first 80, and end at 2.
        if (w > widestLine) widestCount = 0;
        if (w >= widestLine) ++widestCount;
        widestLine = std::max(widestLine, w);
        ascent = std::max(ascent, a);
        largestDescent = std::max(largestDescent, d);
    }
    fixedLineHeight = 0;
    fixedAscent = 0;
    if (flags & FF_FIXED_LINE_HEIGHT) {
        const CXTextFont f = textFont();
        // At least 1: a line height of 0 or less would never advance.
        fixedLineHeight = std::max<int32_t>(1, textHeight > 0 ? textHeight : int32_t(f.size) * 4 / 3);
        fixedAscent = fixedLineHeight - largestDescent;
    }
    totalHeight = 0;
    for (CXParagraph *p : ringOf(paragraphs)) totalHeight += p->getHeight(fixedLineHeight);
    layoutCurrent = true;
}

// For changes that affect every line, such as width, margins or font. Each paragraph is marked
// first, since layout passes over those that are not.
void CXField::relayout() {
    if (!paragraphs) return;
    forgetPositions();
    for (CXParagraph *p : ringOf(paragraphs)) p->markNeedsLayout();
    layout();
    redrawIfOpen(rect);
}
