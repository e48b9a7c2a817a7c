// The caret and the text selection of a field: where the caret stands on
// the card, its blinking, keeping it in view, moving it by the movement
// keys, and selecting with the mouse (drag, double click for words, a third
// click for lines, Shift to extend).
#include "CXField.h"

#include "CXCard.h"
#include "CXGlobalProperties.h"
#include "CXGlobals.h"
#include "CXOsProcess.h"
#include "CXParagraph.h"
#include "CXStack.h"
#include "CXTools.h"
#include "CXUIDC.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Pending message names, compared by identity by the timer queue.
const char *const BLINK_MESSAGE = "internal";
// Each tick adds this message again while a drag lasts, so a pointer held still outside the text
// goes on extending the selection. endSelection cancels it.
const char *const DRAG_MESSAGE = "internal2";

}  // namespace

// --- Where the caret is

bool CXField::locateCaret(uint32_t offset, int64_t &x, int64_t &top, int32_t &height) {
    // The results are card coordinates, worked out in 64 bits because the scroll offset can put
    // the caret far outside the 16-bit range. On false, which means there are no paragraphs, all
    // three are zero.
    x = top = 0;
    height = 0;
    if (!paragraphs) return false;
    ensureLayout();
    uint32_t start = 0;
    int32_t paragraphTop = 0;
    CXParagraph *p = paragraphOf(offset, start, paragraphTop);
    // Laying out can change paragraph heights, so the remembered positions are dropped and the
    // paragraph is looked up again. Without that, paragraphTop could be the old one.
    if (p->needsLayout()) {
        layout();
        forgetPositions();
        p = paragraphOf(offset, start, paragraphTop);
    }
    const CXLayoutContext context = layoutContext(nullptr);
    // The inner min keeps the unsigned subtraction from wrapping, the outer one keeps the index
    // within the paragraph. Offset 50 with start 10 and length 20 gives 20; an offset below start
    // gives 0.
    const uint32_t inside = std::min(offset - std::min(offset, start), p->getLength());
    int32_t px = 0, py = 0;
    p->getPointOfIndex(context, inside, px, py);
    const std::vector<CXLine> &lines = p->getLines();
    height = lines.empty() ? std::max<int32_t>(1, fixedLineHeight) : context.lineHeight(lines[p->findLine(inside)]);
    const CXRect text = getTextRect();
    x = textOriginX(context) + px;
    // offsetAtPoint and trackMenuHilite use the same base, text.y + topMargin - vScroll - 6.
    // Change it in all three together, or clicks land on other lines than the caret shows.
    top = int64_t(text.y) + topMargin - vScroll - 6 + paragraphTop + py - 1;
    return true;
}

// Returns -1 above the text or without paragraphs, 1 below the last paragraph with offset at the
// end of the text, and 0 when a line was hit. Callers test for a negative result, since offset is
// then 0 and not a real position.
int CXField::offsetAtPoint(int32_t x, int32_t y, uint32_t &offset) {
    offset = 0;
    if (!paragraphs) return -1;
    ensureLayout();
    const CXRect text = getTextRect();
    const int64_t py = int64_t(y) - (int64_t(text.y) + topMargin - vScroll - 6);
    if (py < 0) return -1;
    // From the paragraph last asked for, towards the point.
    uint32_t start = 0;
    int32_t top = 0;
    CXParagraph *p = paragraphOf(caretOffset, start, top);
    while (p != paragraphs && py < top) {
        p = listPrev(p);
        // start and top must move together with p: text size for the offset, height for the y.
        // Going back subtracts the values of the paragraph entered, going forward adds those of
        // the one left.
        start -= p->getTextSize();
        top -= p->getHeight(fixedLineHeight);
    }
    while (py >= top + p->getHeight(fixedLineHeight)) {
        if (listNext(p) == paragraphs) {
            offset = start + p->getLength();
            return 1;
        }
        start += p->getTextSize();
        top += p->getHeight(fixedLineHeight);
        p = listNext(p);
    }
    rememberSpot(p, start, top);
    const CXLayoutContext context = layoutContext(nullptr);
    const std::vector<CXLine> &lines = p->getLines();
    if (lines.empty()) {
        offset = start;
        return 0;
    }
    int64_t ly = py - top;
    uint32_t line = 0;
    while (line + 1 < lines.size() && ly >= context.lineHeight(lines[line])) ly -= context.lineHeight(lines[line++]);
    const int64_t lx = int64_t(x) - textOriginX(context) - p->getLineX(context, line);
    const int32_t clamped = int32_t(std::max<int64_t>(INT32_MIN / 2, std::min<int64_t>(INT32_MAX / 2, lx)));
    offset = start + p->indexAtX(context, line, clamped, false);
    return 0;
}

// --- Showing the caret

void CXField::redrawCaret() {
    int64_t x = 0, top = 0;
    int32_t height = 0;
    if (!locateCaret(caretOffset, x, top, height)) return;
    CXRect area;
    area.x = int16_t(std::max<int64_t>(INT16_MIN, std::min<int64_t>(INT16_MAX, x - 2)));
    area.y = int16_t(std::max<int64_t>(INT16_MIN, std::min<int64_t>(INT16_MAX, top - 2)));
    // The box reaches 2 beyond the caret on every side: a caret at x 100, top 50, height 16
    // redraws 98, 48, 5 wide and 20 high.
    area.width = 5;
    area.height = uint16_t(std::min<int64_t>(UINT16_MAX, int64_t(height) + 4));
    redrawIfOpen(area);
}

// Call this before changing caretOffset: redrawCaret finds its area from that offset, so a caret
// moved first would leave its old image on the card. caretOff is set before the redraw so that the
// redraw sees it hidden.
void CXField::hideCaret() {
    if (caretOff) return;
    caretOff = true;
    if (state & CS_KEY_FOCUS) redrawCaret();
}

// Call this after caretOffset has its new value. Scrolling is done even without the key focus;
// only the redraw and the blinking need it.
void CXField::showCaret(bool scrollIntoView, bool rememberX) {
    caretOff = false;
    int64_t x = 0, top = 0;
    int32_t height = 0;
    if (!locateCaret(caretOffset, x, top, height)) return;
    // Kept relative to the text rather than the card, so it still holds after a horizontal scroll.
    // moveCaretByFunction takes hScroll off again.
    if (rememberX) rememberedX = x + hScroll;
    if (scrollIntoView) {
        const CXRect text = getTextRect();
        // The scroll changes by just the distance the caret is out of view. With the text area
        // ending at 200 and bottom at 215, vScroll grows by 15; with text.y 100 and top 90 it
        // shrinks by 11, which puts the top at 101.
        const int64_t bottom = top + height + 2;
        if (top < text.y) setScroll(true, int32_t(vScroll - (text.y + 1 - top)));
        else if (bottom > int64_t(text.y) + text.height) setScroll(true, int32_t(vScroll + bottom - (text.y + text.height)));
        if (!(flags & FF_LIST_BEHAVIOR)) {
            if (x < text.x + 2) setScroll(false, int32_t(hScroll - (text.x + 2 - x)));
            else if (x > int64_t(text.x) + text.width) setScroll(false, int32_t(hScroll + x - (text.x + text.width)));
        }
    }
    if (!(state & CS_KEY_FOCUS)) return;
    redrawCaret();
    if (screen) screen->addTimer(this, BLINK_MESSAGE, std::max<uint16_t>(1, blinkRate));
}

void CXField::stopBlinking() {
    if (screen) screen->cancelMessages(this, BLINK_MESSAGE);
}

ExecStatus CXField::onTimer(CXTextSpan message, CXArgNode *parameters) {
    if (message.view() == BLINK_MESSAGE) {
        // Returning without adding the timer again is what ends the blinking once the field is
        // closed or loses the focus.
        if (getOpenCount() == 0 || !(state & CS_KEY_FOCUS)) return ES_NORMAL;
        caretOff = !caretOff;
        redrawCaret();
        if (screen) screen->addTimer(this, BLINK_MESSAGE, std::max<uint16_t>(1, blinkRate));
        return ES_NORMAL;
    }
    if (message.view() == DRAG_MESSAGE) {
        if (!(state & FS_DRAG_SELECTING) || getOpenCount() == 0) return ES_NORMAL;
        const CXRect text = getTextRect();
        const bool outside = mouseX < text.x || mouseY < text.y || mouseX >= text.x + text.width ||
                             mouseY >= text.y + text.height;
        // The caret end moves to the pointer and showCaret scrolls it into view, so each tick
        // outside the text can scroll further. Inside the text a tick changes nothing.
        if (outside) extendSelection(mouseX, mouseY);
        if (screen) screen->addTimer(this, DRAG_MESSAGE, std::max<uint32_t>(1, syncRate));
        return ES_NORMAL;
    }
    return CXControl::onTimer(message, parameters);
}

// --- Moving the caret

void CXField::placeCaret(uint32_t offset, bool extend) {
    state &= ~(FS_TEXT_KILLED | FS_LAST_KILL);
    if (!extend) {
        if (textSelected) unselectText(this, false, false);
        caretOffset = offset;
        return;
    }
    // With nothing selected yet, the selection grows from where the caret stands, so this must
    // come before caretOffset is changed.
    if (!textSelected) selectionAnchor = selectionAnchorEnd = caretOffset;
    const uint32_t anchor = selectionAnchor, anchorEnd = selectionAnchorEnd;
    // Past the anchor the far end of the first unit stays selected.
    const uint32_t from = offset < anchor ? offset : anchor;
    // With a word at 10 to 15 as the anchor unit, offset 4 selects 4 to 15 and offset 20 selects
    // 10 to 20.
    const uint32_t to = offset < anchor ? std::max(anchor, anchorEnd) : offset;
    selectRange(from, std::max(from, to));
    // The anchor pair is put back after selectRange, so that the next extension still starts from
    // the first unit and not from the range just selected.
    selectionAnchor = anchor;
    selectionAnchorEnd = anchorEnd;
    caretOffset = offset;
}

// The movements of a list field: the hilite goes to another line.
static uint32_t listTarget(int code, uint32_t line, uint32_t count, uint32_t page) {
    switch (code) {
    case 17:
    case 21: return line > 0 ? line - 1 : 0;
    case 19:
    // count must be at least 1, or count - 1 wraps round. The caller meets this by counting a ring
    // that has a paragraph.
    case 22: return std::min(line + 1, count - 1);
    case 23: return line > page ? line - page : 0;
    case 24: return std::min(line + page, count - 1);
    case 25: return 0;
    case 26: return count - 1;
    default: return line;
    }
}

// Finds a target offset for the movement code, then hands it to placeCaret and showCaret. A list
// field instead moves its hilite and returns early. Code 0 and codes not listed leave the offset
// alone, but without Shift the selection is still dropped.
void CXField::moveCaretByFunction(int code) {
    if (!paragraphs) return;
    hideCaret();
    if (flags & FF_LIST_BEHAVIOR) {
        uint32_t count = 0, line = UINT32_MAX;
        for (CXParagraph *p : ringOf(paragraphs)) {
            if (line == UINT32_MAX && p->isHilited()) line = count;
            ++count;
        }
        const uint32_t page = uint32_t(std::max<int32_t>(1, getContentHeight() / std::max<int32_t>(1, fixedLineHeight)));
        const uint32_t target = listTarget(code, line == UINT32_MAX ? 0 : line, count, page);
        // Tells trackMenuHilite that the line it armed last may no longer be the hilited one, so
        // it checks every line next time.
        ++hiliteChanges;
        uint32_t n = 0, offset = 0;
        for (CXParagraph *p : ringOf(paragraphs)) {
            p->setHilite(n == target);
            if (n < target) offset += p->getTextSize();
            ++n;
        }
        caretOffset = offset;
        redrawIfOpen(rect);
        showCaret(true, false);
        return;
    }
    const bool extend = (modifierState & MS_SHIFT) && code != 0;
    uint32_t target = caretOffset;
    uint32_t start = 0;
    int32_t top = 0;
    CXParagraph *p = paragraphOf(caretOffset, start, top);
    const uint32_t inside = caretOffset - start;
    int64_t x = 0, caretTop = 0;
    int32_t height = 0;
    switch (code) {
    case 0: break;
    case 17:
    case 18:
    case 28:
    case 29:
    case 19:
    case 20:
    case 32:
    case 33: {
        p->setCaret(inside);
        // A nonzero result means the movement met the paragraph's edge. It then goes on in the
        // neighbour, unless p is the first or last paragraph, where the ring would otherwise lead
        // round to the other end of the text.
        const int edge = p->moveCaret(code);
        target = start + p->getCaret();
        const bool back = code == 17 || code == 18 || code == 28 || code == 29;
        if (edge != 0 && back && p != paragraphs) {
            // Into the previous paragraph: at its end for a character, else
            // the same movement from its end.
            CXParagraph *prev = listPrev(p);
            // If the previous paragraph has length 5 and text size 6 and starts at 0, code 17 from
            // offset 6 gives 5, the end of its text.
            const uint32_t prevStart = start - prev->getTextSize();
            prev->setCaret(prev->getLength());
            if (code != 17) prev->moveCaret(code);
            target = prevStart + prev->getCaret();
        } else if (edge != 0 && !back && listNext(p) != paragraphs) {
            CXParagraph *next = listNext(p);
            next->setCaret(0);
            if (code != 19) next->moveCaret(code);
            target = start + p->getTextSize() + next->getCaret();
        }
        break;
    }
    case 21:
    case 22:
    case 23:
    case 24: {
        if (!locateCaret(caretOffset, x, caretTop, height)) break;
        if (rememberedX < 0) rememberedX = x + hScroll;
        // A page is one line less than the visible height, so one line stays in view: 200 high
        // with lines of 16 moves by 184.
        const int64_t page = int64_t(getContentHeight()) - std::max<int32_t>(1, fixedLineHeight > 0 ? fixedLineHeight : height);
        // Up and down aim 4 beyond the caret's top or bottom, to land in the neighbouring line;
        // offsetAtPoint then finds the offset there.
        const int64_t y = code == 21 ? caretTop - 4 : code == 22 ? caretTop + height + 4 : code == 23 ? caretTop - page : caretTop + page;
        const int64_t px = rememberedX >= 0 ? rememberedX - hScroll : x;
        uint32_t offset = 0;
        // Below the last line offset comes back as the end of the text, so moving down from the
        // last line goes to the end.
        const int where = offsetAtPoint(int32_t(std::max<int64_t>(INT32_MIN / 2, std::min<int64_t>(INT32_MAX / 2, px))),
                                        int32_t(std::max<int64_t>(INT32_MIN / 2, std::min<int64_t>(INT32_MAX / 2, y))), offset);
        // Above the first line the caret stays, except that a page up goes
        // to the start.
        if (where < 0) target = code == 23 ? 0 : caretOffset;
        else target = offset;
        break;
    }
    case 25:
    case 27:
    case 26:
    case 31: {
        const std::vector<CXLine> &lines = p->getLines();
        if (lines.empty()) break;
        const uint32_t n = p->findLine(inside);
        const CXLine &line = lines[n];
        const bool toEnd = code == 26 || code == 31;
        // The end of a wrapped line is before the character it broke after.
        uint32_t at = toEnd ? line.end() : line.start;
        // Only a line with another after it in the same paragraph is shortened: end() 18 gives 17,
        // as offset 18 would show at the start of the next line. The last line keeps its full end.
        if (toEnd && n + 1 < lines.size() && line.length > 0) at = line.end() - 1;
        target = start + at;
        break;
    }
    case 30: target = 0; break;
    case 34: {
        uint32_t lastStart = 0;
        int32_t lastTop = 0;
        // An offset past the end yields the last paragraph, which saves walking the ring here.
        CXParagraph *last = paragraphOf(UINT32_MAX, lastStart, lastTop);
        target = lastStart + last->getLength();
        break;
    }
    default: break;
    }
    // placeCaret comes first because showCaret works from caretOffset. Page moves use the
    // remembered x but store a new one afterwards, unlike up and down.
    placeCaret(target, extend);
    // Up and down keep the x they started from.
    showCaret(true, !(code == 21 || code == 22));
    if (extend) sendMessage("selectionChanged");
}

// --- Selecting with the mouse

void CXField::selectionUnit(uint32_t offset, uint32_t &start, uint32_t &end) {
    // Widens an offset to what one click step selects: nothing in mode 0, the paragraph in mode 2,
    // otherwise the word around it.
    start = end = offset;
    if (selectMode == 0) return;
    uint32_t pStart = 0;
    int32_t top = 0;
    CXParagraph *p = paragraphOf(offset, pStart, top);
    if (selectMode == 2) {
        start = pStart;
        // Up to the start of the next paragraph, so the break is selected too. The last paragraph
        // has none after it and ends at its length.
        end = pStart + (listNext(p) == paragraphs ? p->getLength() : p->getTextSize());
        return;
    }
    uint32_t from = 0, to = 0;
    p->wordAround(offset - pStart, from, to);
    start = pStart + from;
    end = pStart + to;
}

void CXField::setCaretAtPoint(int32_t x, int32_t y, bool extend) {
    uint32_t offset = 0;
    const int where = offsetAtPoint(x, y, offset);
    // Above the text a click only drops the selection.
    if (where < 0) {
        if (!extend) placeCaret(caretOffset, false);
        return;
    }
    if (!extend) {
        placeCaret(offset, false);
        uint32_t from = 0, to = 0;
        // In mode 0 the unit is empty, so nothing is selected and both anchors and the caret stand
        // at the click. For a word at 10 to 15 the range is selected and the caret goes to 15.
        selectionUnit(offset, from, to);
        selectionAnchor = from;
        selectionAnchorEnd = to;
        if (to > from) {
            selectRange(from, to);
            selectionAnchorEnd = to;
        }
        caretOffset = to;
        return;
    }
    uint32_t from = 0, to = 0;
    selectionUnit(offset, from, to);
    // The moving end snaps to the far side of its unit, so a drag grows by whole words. From an
    // anchor word at 10 to 15, a point in a word at 20 to 25 selects 10 to 25, and one in a word
    // at 2 to 6 selects 2 to 15.
    placeCaret(offset < selectionAnchor ? from : to, true);
}

void CXField::beginSelection(int32_t x, int32_t y, int mode) {
    if ((flags & FF_NO_AUTO_HILITE) || !paragraphs) return;
    hideCaret();
    // selectedField names a single field, so another field's selection is dropped before this one
    // takes its place.
    if (selectedField && selectedField != this) unselectText(selectedField, false, false);
    selectMode = mode;
    // In a list field without multiple hilites Shift is ignored, and the click selects afresh.
    const bool extend = (modifierState & MS_SHIFT) && !((flags & FF_LIST_BEHAVIOR) && !(flags & FF_MULTIPLE_HILITES));
    // placeCaret would set the anchors too, but setCaretAtPoint compares the offset with
    // selectionAnchor before it calls placeCaret.
    if (extend && !textSelected) selectionAnchor = selectionAnchorEnd = caretOffset;
    setCaretAtPoint(x, y, extend);
    setState(true, FS_DRAG_SELECTING);
    selectedField = this;
    if (!(flags & FF_LOCK_TEXT)) showCaret(true, true);
    if (screen) screen->addTimer(this, DRAG_MESSAGE, std::max<uint32_t>(1, syncRate));
}

void CXField::extendSelection(int32_t x, int32_t y) {
    if (!(state & FS_DRAG_SELECTING) || !paragraphs) return;
    if (!textSelected) selectionAnchor = selectionAnchorEnd = caretOffset;
    setCaretAtPoint(x, y, true);
    showCaret(true, false);
}

void CXField::endSelection() {
    // The drag ends even when nothing was selected: with the flag off, extendSelection and a late
    // drag tick do nothing.
    setState(false, FS_DRAG_SELECTING);
    selectMode = 0;
    if (screen) screen->cancelMessages(this, DRAG_MESSAGE);
    if (!textSelected || !hasSelection()) return;
    const std::string text = getSelectedText();
    CXStack *stack = getStack();
    if (!screen || !stack) return;
    // The copy includes the closing zero, as pasteSelectionAt reads it back as a C string.
    // Ownership passes to setSelection.
    std::unique_ptr<char[]> copy(new char[text.size() + 1]);
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    if (screen->setSelection(stack->getWindow(), false, std::move(copy))) selectedField = this;
}

void CXField::trackMenuHilite(int32_t x, int32_t y) {
    if (!paragraphs) return;
    const CXRect text = getTextRect();
    // Outside the text area the armed line is left as it is.
    if (x < text.x || y < text.y || x >= int32_t(text.x) + text.width || y >= int32_t(text.y) + text.height) return;
    ensureLayout();
    // Above the first line and below the last there is no line to arm.
    const int64_t py = int64_t(y) - (int64_t(text.y) + topMargin - vScroll - 6);
    if (py < 0 || py >= totalHeight) return;
    uint32_t start = 0;
    int32_t top = 0;
    CXParagraph *under = paragraphAtY(py, start, top);
    caretOffset = start;
    // The stamps are checked before armedParagraph is used, because after a text change the
    // pointer may belong to a paragraph that is gone. If either stamp differs, the full pass below
    // runs.
    if (armedParagraph && armedStamp == textStamp && armedChanges == hiliteChanges) {
        // Only the line armed last holds a hilite: two lines change at most.
        if (armedParagraph == under) return;
        uint32_t oldStart = 0;
        int32_t oldTop = 0;
        // Only the start offset was kept, so the old line's top is looked up for its redraw.
        paragraphOf(armedStart, oldStart, oldTop);
        armedParagraph->setHilite(false);
        redrawTextFrom(oldTop, armedParagraph->getHeight(fixedLineHeight));
        under->setHilite(true);
        redrawTextFrom(top, under->getHeight(fixedLineHeight));
    } else {
        // y0 adds up the heights of all lines, changed or not, so it is the top of each line when
        // that line needs a redraw.
        int32_t y0 = 0;
        for (CXParagraph *p : ringOf(paragraphs)) {
            const bool on = p == under;
            const int32_t height = p->getHeight(fixedLineHeight);
            if (p->isHilited() != on) {
                p->setHilite(on);
                redrawTextFrom(y0, height);
            }
            y0 += height;
        }
    }
    armedParagraph = under;
    armedStart = start;
    armedStamp = textStamp;
    armedChanges = hiliteChanges;
    // Unwrapped lines of one height: the line's number follows from its
    // top, and a button's menu list keeps it for its keys.
    if ((flags & FF_DONT_WRAP) && fixedLineHeight > 0) keepMenuLit(under, uint32_t(top / fixedLineHeight) + 1, top, start);
    else menuLitStamp = 0;
}

bool CXField::pasteSelectionAt(int32_t x, int32_t y) {
    CXStack *stack = getStack();
    if (!paragraphs || !stack || !screen || (flags & FF_LOCK_TEXT) || stack->getCantModify() ||
        stackEffectiveTool(stack) != T_BROWSE)
        return false;
    // Fetched before this field's selection is dropped, so a field can paste its own selected text
    // at another place.
    std::unique_ptr<char[]> text = screen->getSelection(stack->getWindow(), false);
    if (!text) return false;
    const std::string copy(text.get());
    hideCaret();
    if (selectedField == this) unselectText(this, false, false);
    uint32_t offset = 0;
    const int where = offsetAtPoint(x, y, offset);
    // A point above the text pastes at the present caret. The caret must be placed before
    // pasteText, which is given no position.
    placeCaret(where < 0 ? caretOffset : offset, false);
    pasteText(CXTextSpan(copy));
    return true;
}

bool CXField::onDoubleDown(uint16_t button) {
    const bool browsing = stackEffectiveTool(getStack()) == T_BROWSE;
    // Locked text, list fields and Control clicks go to the base class instead.
    if (button == 1 && browsing && !(flags & (FF_LOCK_TEXT | FF_LIST_BEHAVIOR)) && !(modifierState & MS_CONTROL)) {
        clickField = this;
        state |= CS_PRESSED;
        lastDoubleClick = osTimeNow();
        beginSelection(mouseX, mouseY, 1);
        return true;
    }
    return CXControl::onDoubleDown(button);
}

bool CXField::onDoubleUp(uint16_t button) {
    // The drag flag is tested, not the tool or field flags, so a selection that was begun is
    // finished even if those changed meanwhile.
    if (button == 1 && (state & FS_DRAG_SELECTING)) {
        state &= ~CS_PRESSED;
        // The selection is finished before the message is sent, so a handler finds the drag over.
        endSelection();
        sendMessage("selectionChanged");
        return true;
    }
    return CXControl::onDoubleUp(button);
}
