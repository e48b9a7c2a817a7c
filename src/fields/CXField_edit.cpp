// Editing the open text of a field: the one replace step every edit goes
// through, which lays out only the paragraphs it touches, and the editing
// functions the key bindings name (typing, deleting, return, tab, kill,
// cut, copy, paste and undo).
#include "CXField.h"

#include "CXCard.h"
#include "CXClipStore.h"
#include "CXGlobalProperties.h"
#include "CXGlobals.h"
#include "CXParagraph.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXUndoLog.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace {

// The id of the card whose text the field shows (0 for shared text).
uint32_t shownTextId(CXField &field, uint32_t flags) {
    // Shared text answers 0 on each card, so an undo record made from it matches whichever card is
    // shown, while other text matches only its own card's id.
    if (flags & FF_SHARED_TEXT) return 0;
    CXCard *card = field.getCard(0);
    return card ? card->getId() : 0;
}

// Modifier bit of the extend key: typing with it held sets the high bit.
bool extendKeyHeld() { return extendKey < 15 && (modifierState & (2u << extendKey)) != 0; }

}  // namespace

// --- Finding paragraphs and the one replace step

CXParagraph *CXField::paragraphOf(uint32_t offset, uint32_t &start, int32_t &top) {
    // The walk starts from the kept spot while its stamp matches the text, else from the head, and
    // goes either way. The field must have paragraphs. An offset just before a line end belongs to
    // the paragraph it ends: with "abc" first, offset 3 answers that paragraph and offset 4 the
    // next. An offset past the text answers the last paragraph, so callers cut the remainder to
    // its length.
    CXParagraph *p = paragraphs;
    start = 0;
    top = 0;
    if (spotParagraph && spotStamp == textStamp) {
        p = spotParagraph;
        start = spotStart;
        top = spotTop;
    }
    // Going back, the step comes before the subtraction, because the sums shrink by the paragraph
    // stepped onto; going forward below, the paragraph being left is added first.
    while (p != paragraphs && offset < start) {
        p = listPrev(p);
        start -= p->getTextSize();
        top -= p->getHeight(fixedLineHeight);
    }
    while (offset > start + p->getLength() && listNext(p) != paragraphs) {
        start += p->getTextSize();
        top += p->getHeight(fixedLineHeight);
        p = listNext(p);
    }
    rememberSpot(p, start, top);
    return p;
}

// Finds the paragraph covering y, counted from the top of the text, and hands back its first
// offset and its top. A y above the text gives the first paragraph and one below it the last.
// Drawing calls this, so it keeps a position of its own and leaves the caret's spot where it was.
CXParagraph *CXField::paragraphAtY(int64_t y, uint32_t &start, int32_t &top) {
    CXParagraph *p = paragraphs;
    start = 0;
    top = 0;
    // From whichever kept position is nearer the y asked for.
    const auto distance = [y](int32_t from) { return y > from ? y - from : int64_t(from) - y; };
    // The head is the first candidate, at distance y, and each kept position must beat the best so
    // far. For y 900 with the view at 800 and the spot at 100, the distances are 900, 100 and 800,
    // so the walk starts from the view.
    if (viewParagraph && viewStamp == textStamp && distance(viewTop) < distance(top)) {
        p = viewParagraph;
        start = viewStart;
        top = viewTop;
    }
    if (spotParagraph && spotStamp == textStamp && distance(spotTop) < distance(top)) {
        p = spotParagraph;
        start = spotStart;
        top = spotTop;
    }
    while (p != paragraphs && y < top) {
        p = listPrev(p);
        start -= p->getTextSize();
        top -= p->getHeight(fixedLineHeight);
    }
    // A paragraph covers its top but not its bottom: with top 0 and height 20, y 20 already
    // belongs to the next one.
    while (y >= int64_t(top) + p->getHeight(fixedLineHeight) && listNext(p) != paragraphs) {
        start += p->getTextSize();
        top += p->getHeight(fixedLineHeight);
        p = listNext(p);
    }
    viewParagraph = p;
    viewStart = start;
    viewTop = top;
    viewStamp = textStamp;
    return p;
}

// start and top must be the sums of the text sizes and heights of the paragraphs before p. The
// stamp is stored with them, so the position is used only while textStamp keeps this value.
void CXField::rememberSpot(CXParagraph *p, uint32_t start, int32_t top) {
    spotParagraph = p;
    spotStart = start;
    spotTop = top;
    spotStamp = textStamp;
}

// Here top counts from the start of the text, and a height of INT32_MAX means down to the bottom
// of the view. The strip is cut to the text rect grown by 2 pixels, and one wholly outside it
// draws nothing.
void CXField::redrawTextFrom(int32_t top, int32_t height) {
    const CXRect text = getTextRect();
    // This is the same sum drawText uses for its first line, and the two must agree or the wrong
    // strip is redrawn. With text.y 10, topMargin 8, no scroll and top 40, the strip begins at 52.
    const int64_t y = int64_t(text.y) + topMargin - vScroll - 6 + top;
    const int64_t bottom = int64_t(text.y) + text.height + 2;
    const int64_t from = std::max<int64_t>(y, int64_t(text.y) - 2);
    const int64_t to = height == INT32_MAX ? bottom : std::min<int64_t>(bottom, y + height);
    if (to <= from) return;
    CXRect area;
    area.x = int16_t(text.x - 2);
    area.width = uint16_t(text.width + 4);
    area.y = int16_t(from);
    area.height = uint16_t(std::min<int64_t>(UINT16_MAX, to - from));
    redrawIfOpen(area);
}

// Offsets count through the whole text with one for each line end, and may come in either order.
// Equal offsets insert and an empty text deletes. Afterwards caretOffset, the text height, the
// widest line and the scroll limits fit the new text. Undo records, FS_CHANGED and hiding the
// caret are left to the callers.
void CXField::replaceText(uint32_t start, uint32_t end, CXTextSpan text) {
    if (!paragraphs) return;
    if (end < start) std::swap(start, end);
    // The found range is kept as offsets into the old text, so it is dropped before they stop
    // fitting.
    if (foundLength != 0) clearFound();
    uint32_t firstStart = 0;
    int32_t top = 0;
    CXParagraph *first = paragraphOf(start, firstStart, top);
    // The inner minimum keeps the unsigned subtraction from wrapping, and the outer one cuts an
    // offset past the text to the end of its paragraph.
    const uint32_t from = std::min(start - std::min(start, firstStart), first->getLength());
    // The paragraphs the range covers, with what they held of the layout.
    CXParagraph *last = first;
    uint32_t lastStart = firstStart;
    // Heights and widths are read before replaceBetween runs, since the differences worked out
    // below need the values from before the change.
    int32_t oldHeight = first->getHeight(fixedLineHeight);
    int32_t oldWidest = first->getWidth() >= widestLine ? 1 : 0;
    // With "abc" and "de", an end of 4 passes the first paragraph's length of 3, so last becomes
    // "de" with to at 0. The range then takes in the line end and the two are joined.
    while (end > lastStart + last->getLength() && listNext(last) != paragraphs) {
        lastStart += last->getTextSize();
        last = listNext(last);
        oldHeight += last->getHeight(fixedLineHeight);
        if (last->getWidth() >= widestLine) ++oldWidest;
    }
    // Taken before the replacement, this marks where the later walk stops however many paragraphs
    // the new text makes. It is the head of the ring when last was the final paragraph.
    CXParagraph *after = listNext(last);
    const uint32_t to = std::min(end - std::min(end, lastStart), last->getLength());
    // The kept view position stays good only before the paragraphs that
    // change; marks of a selection may move with the text.
    if (viewStamp == textStamp && viewStart >= firstStart) viewStamp = 0;
    if (!marksNone) marksStamp = 0;
    armedStamp = 0;
    CXParagraph *caretParagraph = CXParagraph::replaceBetween(paragraphs, first, from, last, to, text);
    // Only what changed is laid out again; the text height follows by the
    // difference, the widest line by the widths of these paragraphs.
    const CXLayoutContext context = layoutContext(nullptr);
    int32_t newHeight = 0, newWidest = 0, deepest = 0;
    std::vector<int32_t> widths;
    uint32_t at = firstStart;
    // Nothing before first has changed, so its offset and top still hold, and the walk adds up the
    // new positions from there.
    int32_t y = top;
    for (CXParagraph *p = first;; p = listNext(p)) {
        if (p->needsLayout()) p->layout(context);
        int32_t w = 0, a = 0, d = 0;
        p->getMaxLineMetrics(w, a, d);
        newWidest = std::max(newWidest, w);
        widths.push_back(w);
        deepest = std::max(deepest, d);
        // The paragraph knows its caret only from its own start, so at is added. The spot moves
        // here as well, and the next key finds its paragraph without a long walk.
        if (p == caretParagraph) {
            caretOffset = at + p->getCaret();
            rememberSpot(p, at, y);
        }
        const int32_t h = p->getHeight(fixedLineHeight);
        newHeight += h;
        y += h;
        at += p->getTextSize();
        if (listNext(p) == after || listNext(p) == paragraphs) break;
    }
    totalHeight += newHeight - oldHeight;
    // The widest line is counted, so that narrowing one of several equally
    // wide paragraphs needs no walk; only the last one going does.
    const auto count = [&widths](int32_t width) {
        return int32_t(std::count(widths.begin(), widths.end(), width));
    };
    // A new width above the old maximum beats the untouched paragraphs too, so only the ones just
    // laid out can share it.
    if (newWidest > widestLine) {
        widestLine = newWidest;
        widestCount = count(newWidest);
    } else {
        // With two paragraphs at 300 and one of them now 250, the count goes 2 + 0 - 1 = 1 and 300
        // stands. Had it been the only one, the count would reach 0 and the walk below would find
        // the new maximum.
        widestCount += count(widestLine) - oldWidest;
        if (widestCount <= 0) {
            widestLine = widestCount = 0;
            for (CXParagraph *p : ringOf(paragraphs)) {
                const int32_t w = p->getWidth();
                // The count is reset before widestLine is raised, so one pass finds both. Widths
                // 100, 300, 300 give a count of 1, then 1 again after the reset, then 2.
                if (w > widestLine) widestCount = 0;
                if (w >= widestLine) ++widestCount;
                widestLine = std::max(widestLine, w);
            }
        }
    }
    // A deeper descent moves every fixed baseline: the cheap sums again.
    if (deepest > largestDescent) {
        layout();
        forgetPositions();
    }
    // A text grown shorter or narrower is not left scrolled past its end.
    const int32_t maxV = getMaxVScroll(), maxH = getMaxHScroll();
    // Compared before the offsets are cut, because afterwards the two cases look alike. A pulled
    // back offset moves the whole view; otherwise the redraw starts at the first changed
    // paragraph.
    const bool pulledBack = vScroll > maxV || hScroll > maxH;
    vScroll = std::min(vScroll, maxV);
    hScroll = std::min(hScroll, maxH);
    if (hScrollbarObject || vScrollbarObject) resetScrollbars(false);
    // With an unchanged height the paragraphs below stay in place and only the edited strip is
    // drawn; otherwise everything beneath it has moved.
    if (pulledBack) redrawIfOpen(getScrollArea());
    else redrawTextFrom(top, newHeight == oldHeight ? newHeight : INT32_MAX);
}

// Line ends inside the range come out as newlines: from "abc" and "de", the range 2 to 5 gives
// "c", a newline and "d". A range that stops at a paragraph's end leaves its line end out. The
// lookup also moves the kept spot.
std::string CXField::textOfRange(uint32_t start, uint32_t end) {
    std::string out;
    if (!paragraphs || end <= start) return out;
    uint32_t at = 0;
    int32_t top = 0;
    CXParagraph *p = paragraphOf(start, at, top);
    for (;;) {
        const uint32_t from = start > at ? start - at : 0;
        const uint32_t to = std::min(end - at, p->getLength());
        if (to > from) out.append(p->getText() + from, to - from);
        if (end <= at + p->getLength() || listNext(p) == paragraphs) break;
        out += '\n';
        at += p->getTextSize();
        p = listNext(p);
    }
    return out;
}

// Callers note the card before sending a message and ask this afterwards, because a script may
// have gone to another card or closed the field.
bool CXField::stillOn(const CXObject *card) const {
    const CXStack *stack = const_cast<CXField *>(this)->getStack();
    return paragraphs && getOpenCount() > 0 && (stack ? stack->getCurrentCard() : nullptr) == card;
}

// --- Selections

bool CXField::deleteSelection(bool force) {
    // Answers true when text was removed, and force when there was nothing to remove. On removal
    // caretOffset has moved, so callers read it afterwards.
    if (!paragraphs) return false;
    uint32_t start = caretOffset, end = caretOffset;
    if (textSelected || (flags & FF_LIST_BEHAVIOR)) {
        // selectedField names this field only during the range lookup and is then put back.
        const CXObject *saved = selectedField;
        selectedField = this;
        getSelectionRange(start, end);
        selectedField = const_cast<CXObject *>(saved);
    }
    if (end <= start) {
        // Only an empty selection was left: later edits need not look.
        textSelected = false;
        return force;
    }
    // The text is read while it is still there, and becomes the only record in the undo log.
    std::string gone = textOfRange(start, end);
    if (undoLog) {
        undoLog->clear();
        CXUndoRecord *record = CXUndoRecord::fieldText(UK_TEXT_DELETED, start, gone);
        record->cardId = shownTextId(*this, flags);
        undoLog->add(this, record);
    }
    // The marks go before the text: a join that cannot happen keeps the
    // second paragraph, which must not stay selected.
    uint32_t at = 0;
    int32_t top = 0;
    CXParagraph *p = paragraphOf(start, at, top);
    ++hiliteChanges;
    // The loop stops once the next start is past end, not at it. A range ending at the very start
    // of a paragraph joins that paragraph, so its mark is cleared too.
    for (;;) {
        p->setHilite(false);
        at += p->getTextSize();
        p = listNext(p);
        if (p == paragraphs || at > end) break;
    }
    textSelected = false;
    // Set ahead of replaceText, which drops marksStamp unless marksNone already holds.
    marksNone = true;
    marksStamp = textStamp;
    replaceText(start, end, CXTextSpan());
    return true;
}

// In a list whole marked paragraphs are copied, elsewhere just the selected part of each. The
// copies are gathered before the clipboard is cleared, so a call that finds nothing leaves its
// former contents alone.
bool CXField::copySelection() {
    if (!paragraphs || !clipboard) return false;
    if (!textSelected && !(flags & FF_LIST_BEHAVIOR)) return false;
    std::vector<CXParagraph *> copies;
    const bool list = (flags & FF_LIST_BEHAVIOR) != 0;
    for (CXParagraph *p : ringOf(paragraphs)) {
        if (list ? !p->isHilited() : !p->hasSelection()) continue;
        copies.push_back(list ? new CXParagraph(*p) : p->copySelectionAsParagraph());
    }
    if (copies.empty()) return false;
    clipboard->clear();
    CXStack *stack = getStack();
    for (CXParagraph *copy : copies) clipboard->appendText(copy, stack ? stack->getWindow() : 0);
    return true;
}

void CXField::cutSelection() {
    // A copy that yields nothing ends the cut before any text is removed.
    if (!copySelection()) return;
    hideCaret();
    deleteSelection(true);
    setState(true, FS_CHANGED);
    showCaret(true, true);
}

// --- Undo

void CXField::undo(CXUndoRecord *record) {
    if (record->kind != UK_TEXT_DELETED && record->kind != UK_TEXT_INSERTED) {
        CXControl::undo(record);
        return;
    }
    // The record belongs to the text of one card: after going to another
    // card it leaves that card's text alone.
    if (!paragraphs || shownTextId(*this, flags) != record->cardId) return;
    hideCaret();
    if (textSelected) unselectText(this, false, false);
    // Each undo turns the record into its opposite, so undoing again does the step over. A deleted
    // "cat" at 5 is put back, selected from 5 to 8 and marked as an insertion of length 3; the
    // next undo reads those 3 characters and removes them.
    if (record->kind == UK_TEXT_DELETED) {
        replaceText(record->start, record->start, CXTextSpan(record->text));
        record->length = uint32_t(record->text.size());
        selectRange(record->start, record->start + record->length);
        caretOffset = record->start + record->length;
        record->kind = UK_TEXT_INSERTED;
    } else {
        // Insertion records made while typing hold only a start and a length, so the characters
        // are fetched here, before they go.
        record->text = textOfRange(record->start, record->start + record->length);
        replaceText(record->start, record->start + record->length, CXTextSpan());
        record->kind = UK_TEXT_DELETED;
    }
    setState(true, FS_CHANGED);
    showCaret(true, true);
}

// Typing adds to one insertion record while it goes on where it stopped.
static void recordInsertion(CXField &field, uint32_t cardId, uint32_t start, uint32_t length) {
    if (!undoLog || length == 0) return;
    CXUndonode *entry = undoLog->getEntries();
    // A ring of one entry means nothing else has been logged since. The record grows only if the
    // new text begins where it ends: 3 characters at 10 are extended by typing at 13, but typing
    // at 20 starts a new record.
    if (entry && listNext(entry) == entry && entry->getObject() == &field) {
        CXUndoRecord *r = entry->getRecord();
        if (r->kind == UK_TEXT_INSERTED && r->cardId == cardId && r->start + r->length == start) {
            r->length += length;
            return;
        }
    }
    undoLog->clear();
    CXUndoRecord *record = CXUndoRecord::fieldText(UK_TEXT_INSERTED, start, std::string());
    record->length = length;
    record->cardId = cardId;
    undoLog->add(&field, record);
}

// --- The editing functions

void CXField::typeChar(CXTextSpan text) {
    if (text.empty()) return;
    setState(true, FS_CHANGED);
    hideCaret();
    const bool replaced = deleteSelection(false);
    std::string chars(text.view());
    // The text is not empty here, so there is a first character, and it alone is kept: 'a', 0x61,
    // becomes 0xE1.
    if (extendKeyHeld()) chars.assign(1, char(uint8_t(chars[0]) | 0x80));
    const uint32_t at = caretOffset;
    replaceText(at, at, CXTextSpan(chars));
    // Typing over a selection keeps the deletion's record, so undo brings the old text back.
    // Recording the insertion would clear that record from the log.
    if (!replaced) recordInsertion(*this, shownTextId(*this, flags), at, caretOffset - at);
    showCaret(true, true);
}

void CXField::deleteText(int code) {
    if (modifierState & MS_SHIFT) {
        cutSelection();
        return;
    }
    hideCaret();
    if (deleteSelection(false)) {
        setState(true, FS_CHANGED);
        showCaret(true, true);
        return;
    }
    uint32_t pStart = 0;
    int32_t top = 0;
    CXParagraph *p = paragraphOf(caretOffset, pStart, top);
    // deletionRange is told only the code, so the paragraph's own caret has to be set first.
    p->setCaret(caretOffset - pStart);
    uint32_t from = 0, to = 0;
    const int edge = p->deletionRange(code, from, to);
    uint32_t start = pStart + from, end = pStart + to;
    // A nonzero edge means the deletion crosses a line end, which deletionRange cannot express
    // within one paragraph. For a paragraph starting at 4 the line end before it is the range 3 to
    // 4.
    if (edge < 0) {
        // At a paragraph's start: its line end goes, joining the previous.
        if (p == paragraphs) return;
        start = pStart - 1;
        end = pStart;
    } else if (edge > 0) {
        if (listNext(p) == paragraphs) return;
        start = pStart + p->getLength();
        end = start + 1;
    }
    std::string gone = textOfRange(start, end);
    replaceText(start, end, CXTextSpan());
    // The deleted characters can be typed back by undo while they are the
    // last edit.
    if (undoLog) {
        undoLog->clear();
        CXUndoRecord *record = CXUndoRecord::fieldText(UK_TEXT_DELETED, start, gone);
        record->cardId = shownTextId(*this, flags);
        undoLog->add(this, record);
    }
    setState(true, FS_CHANGED);
    showCaret(true, true);
}

void CXField::returnKey() {
    int64_t x = 0, top = 0;
    int32_t height = 0;
    // With auto tab, return leaves the field when another line would not fit below the caret's.
    // For rect.y 100, a content height of 60 and lines of 20, a caret line at 120 still takes a
    // line end, since 160 is not below 160, while one at 121 moves the focus.
    if ((flags & FF_AUTO_TAB) && locateCaret(caretOffset, x, top, height) &&
        int64_t(rect.y) + getContentHeight() < top + 2 * int64_t(height)) {
        moveFocus(14);
        return;
    }
    hideCaret();
    const bool replaced = deleteSelection(false);
    const uint32_t at = caretOffset;
    replaceText(at, at, CXTextSpan("\n"));
    if (!replaced) recordInsertion(*this, shownTextId(*this, flags), at, 1);
    setState(true, FS_CHANGED);
    showCaret(true, true);
}

void CXField::tabKey(CXTextSpan text) {
    CXStack *stack = getStack();
    CXCard *card = stack ? stack->getCurrentCard() : nullptr;
    // Scripts get the key first, and ES_NORMAL means one handled it. Otherwise an unlocked field
    // with tab stops takes a tab character, and any other field passes the focus on, backwards
    // with shift.
    if (sendMessageWithText("tabKey", text) == ES_NORMAL) return;
    if (!stillOn(card)) return;
    if (!tabStops.empty() && !(flags & FF_LOCK_TEXT)) {
        typeChar(CXTextSpan("\t"));
        return;
    }
    if (!card) return;
    if (modifierState & MS_SHIFT) card->focusPrevious(false);
    else card->focusNext(false);
}

void CXField::moveFocus(int code) {
    CXStack *stack = getStack();
    CXCard *card = stack ? stack->getCurrentCard() : nullptr;
    if (!card) return;
    // Codes 12 and 14 go forward and the others back; 12 and 13 pass true to the card, 14 and 15
    // false.
    if (code == 12 || code == 14) card->focusNext(code == 12);
    else card->focusPrevious(code == 13);
}

// Kills the rest of the paragraph, or its line end when the caret already stands there. Kills in a
// row gather in the clipboard; FS_LAST_KILL carries the run, and runEditFunction clears it for
// other functions, so the next kill starts afresh.
void CXField::killLine() {
    if (!clipboard) return;
    if (!(state & FS_LAST_KILL)) clipboard->clear();
    // The two bits are saved around placeCaret and put back, so placing the caret cannot end a run
    // of kills.
    const uint32_t killedBits = state & (FS_TEXT_KILLED | FS_LAST_KILL);
    hideCaret();
    placeCaret(caretOffset, false);
    state |= killedBits;
    uint32_t pStart = 0;
    int32_t top = 0;
    CXParagraph *p = paragraphOf(caretOffset, pStart, top);
    const uint32_t inside = caretOffset - pStart;
    CXParagraph *taken = nullptr;
    if (inside < p->getLength()) {
        // A line end killed before stands last in the clipboard: the text
        // killed now goes on that line.
        if (!(state & FS_TEXT_KILLED)) clipboard->dropTrailingBreak();
        state |= FS_TEXT_KILLED;
        ++hiliteChanges;
        // The selection exists only so that copySelectionAsParagraph can take the text, and is
        // cleared before the text is removed.
        p->setSelection(inside, p->getLength(), false, false);
        taken = p->copySelectionAsParagraph();
        p->setHilite(false);
        replaceText(caretOffset, pStart + p->getLength(), CXTextSpan());
    } else if (listNext(p) != paragraphs) {
        replaceText(caretOffset, caretOffset + 1, CXTextSpan());
        // With "ab" and "cd" and the caret at 0, the first kill takes "ab". The second takes the
        // line end and leaves "cd" at the caret, so the bit is cleared. The third then drops the
        // trailing break, and "cd" goes on the line after "ab".
        if (paragraphOf(caretOffset, pStart, top)->getLength() != 0) state &= ~FS_TEXT_KILLED;
        // An empty paragraph stands for the killed line end in the clipboard.
        taken = new CXParagraph;
        taken->setParent(this);
        taken->setText(CXTextSpan());
    } else {
        showCaret(true, true);
        return;
    }
    CXStack *stack = getStack();
    clipboard->appendText(taken, stack ? stack->getWindow() : 0);
    state |= FS_LAST_KILL | FS_CHANGED;
    showCaret(true, true);
}

void CXField::pasteText(CXTextSpan text) {
    if (!paragraphs) return;
    std::string rest(text.view());
    CXStack *stack = getStack();
    CXCard *card = stack ? stack->getCurrentCard() : nullptr;
    hideCaret();
    deleteSelection(false);
    // A short paste arrives as typing: each character goes to the scripts
    // first, and the ones they take are not inserted.
    if (!rest.empty() && rest.size() <= 32) {
        std::string kept;
        for (char c : rest) {
            const std::string one(1, c);
            // keyUp is sent even for a character that a script took, so scripts see both messages
            // for each one.
            const bool taken = sendMessageWithText("keyDown", CXTextSpan(one)) == ES_NORMAL;
            sendMessageWithText("keyUp", CXTextSpan(one));
            if (!taken) kept += c;
        }
        // The handlers may have left the card, and then nothing is inserted. They may also have
        // selected text or moved the caret, which is why the selection is checked again and
        // caretOffset is read only after them.
        if (!stillOn(card)) return;
        rest = kept;
        if (textSelected) deleteSelection(false);
    }
    const uint32_t at = caretOffset;
    replaceText(at, at, CXTextSpan(rest));
    recordInsertion(*this, shownTextId(*this, flags), at, caretOffset - at);
    setState(true, FS_CHANGED);
    showCaret(true, true);
}

void CXField::recenter() {
    int64_t x = 0, top = 0;
    int32_t height = 0;
    if (!locateCaret(caretOffset, x, top, height)) return;
    const CXRect text = getTextRect();
    // Brings the caret's line to about half the content height. With vScroll 200, the caret at
    // 150, text.y 50 and a height of 120, the new offset is 200 + 100 - 60 = 240, which scrollTo
    // then keeps within the limits.
    setScroll(true, int32_t(vScroll + (top - text.y) - getContentHeight() / 2));
    resetScrollbars(false);
}

void CXField::scrollByKey(bool forward) {
    const bool across = (modifierState & MS_SHIFT) != 0;
    // A step is 15 percent of what shows, multiplied before dividing to keep the whole number
    // exact: 300 pixels give 45. Shift scrolls sideways.
    const int32_t step = (across ? getContentWidth() : getContentHeight()) * 15 / 100;
    const int32_t delta = forward ? step : -step;
    setScroll(!across, (across ? hScroll : vScroll) + delta);
    resetScrollbars(false);
}

void CXField::runEditFunction(uint8_t code, CXTextSpan keyText) {
    // Done before the switch, since killLine reads the bit to tell whether it continues a run.
    if (code != 8) state &= ~FS_LAST_KILL;
    switch (code) {
    case 0: typeChar(keyText); return;
    case 1:
    case 2:
    case 3:
    case 4: deleteText(code); return;
    case 5: sendMessageWithText("help", keyText); return;
    case 6:
        if (undoLog) undoLog->undo();
        return;
    case 7: cutSelection(); return;
    case 8: killLine(); return;
    case 9: copySelection(); return;
    case 10:
        if (clipboard) {
            CXObject *pasted = nullptr;
            clipboard->paste(pasted);
            setState(true, FS_CHANGED);
        }
        return;
    case 11: tabKey(keyText); return;
    case 12:
    case 13:
    case 14:
    case 15: moveFocus(code); return;
    case 16: returnKey(); return;
    case 35: recenter(); return;
    case 36:
    case 37: scrollByKey(code == 37); return;
    // Codes without a case here are left to the caret movements.
    default: moveCaretByFunction(code); return;
    }
}
