// How a field draws: its background, the lines of its text that meet the
// dirty area (block fonts, colours and styles, the selection, the found box),
// the caret and its frame; and the scroll offsets with their limits.
#include "CXField.h"

#include "CXDC.h"
#include "CXFontList.h"
#include "CXGeometry.h"
#include "CXGlobals.h"
#include "CXParagraph.h"
#include "CXScrollbar.h"
#include "CXStack.h"
#include "CXTextStyle.h"
#include "CXUIDC.h"

#include <algorithm>
#include <climits>
#include <string>

namespace {

constexpr uint16_t SLOT_FORE = 0, SLOT_BACK = 1, SLOT_HILITE = 2;
constexpr uint16_t FILL_SOLID = 0, FILL_STIPPLED = 2;
constexpr int16_t SHIFT_LIMIT = 1000;

// A device coordinate from a 32-bit one; the clip keeps what is drawn
// inside the card, so only the far ends are cut.
int16_t clamp16(int64_t v) { return int16_t(std::max<int64_t>(INT16_MIN, std::min<int64_t>(INT16_MAX, v))); }

bool nonEmpty(const CXRect &r) { return r.width != 0 && r.height != 0; }

CXRect rect32(int64_t x, int64_t y, int64_t width, int64_t height) {
    CXRect r;
    r.x = clamp16(x);
    r.y = clamp16(y);
    r.width = uint16_t(std::max<int64_t>(0, std::min<int64_t>(UINT16_MAX, width)));
    r.height = uint16_t(std::max<int64_t>(0, std::min<int64_t>(UINT16_MAX, height)));
    return r;
}

} // namespace

// The drawing of one field into one device: the geometry worked out once,
// then each visible paragraph line by line.
struct CXFieldDraw {
    CXField &field;
    CXDC &dc;
    CXLayoutContext context;
    CXRect textRect;   // where the text shows
    CXRect textArea;   // textRect, grown by 2 without a border
    CXRect area;       // textArea met with the dirty rectangle
    CXTextFont fieldFont;
    CXColor fore, back, hilite;
    bool selectedInBack = true;   // selected characters take the background colour
    CXCharWidths widths;

    CXFieldDraw(CXField &f, CXDC &d) : field(f), dc(d), context(f.layoutContext(nullptr)) {
        textRect = field.getTextRect();
        textArea = (field.flags & OF_SHOW_BORDER) ? textRect : rectInset(textRect, -2);
        fieldFont = field.textFont();
        fore = colorOf(SLOT_FORE);
        back = colorOf(SLOT_BACK);
        hilite = colorOf(SLOT_HILITE);
        if (lookAndFeel == LF_MACINTOSH)
            selectedInBack = (field.flags & FF_AUTO_ARM) || (fore.pixel == hilite.pixel && fore.red == hilite.red &&
                                                              fore.green == hilite.green && fore.blue == hilite.blue);
    }

    CXColor colorOf(uint16_t slot) {
        CXColor c;
        CXPixmap pattern = 0;
        int16_t x = 0, y = 0;
        if (!field.getColorOrPattern(slot, false, true, dc, c, pattern, x, y))
            c = slot == SLOT_BACK ? dc.getWhite() : dc.getBlack();
        return c;
    }

    // Where the text starts horizontally: the text rect's left less the
    // scroll and the 2 pixels the content reaches past it.
    int64_t originX() const { return int64_t(textRect.x) - field.hScroll - 2; }

    // x of a line's start from the origin: the margins and the alignment.
    int32_t lineOffset(const CXLine &line, bool firstLine) const {
        const int32_t room = context.contentWidth - context.leftMargin - context.rightMargin;
        if (context.align & OF_ALIGN_RIGHT) return context.leftMargin + room - line.width;
        if (context.align & OF_ALIGN_CENTER) return context.leftMargin + (room - line.width) / 2;
        return context.leftMargin + (firstLine ? context.firstIndent : 0);
    }

    CXFont *fontOf(const CXBlock &b) const { return context.fontOf(b); }
    int32_t charWidth(CXFont *font, unsigned char c) { return widths.get(context.dc, font, c); }

    // The width of [from, to) of a line whose characters start at lineX
    // (relative x, for the tab stops) measured as layout measures it.
    int32_t widthOf(CXParagraph &p, uint32_t from, uint32_t to, int32_t relX) {
        const char *text = p.getText();
        CXBlock *blocks = p.getBlocks();
        CXBlock *block = p.findBlock(from);
        int32_t x = relX;
        for (uint32_t i = from; i < to; ++i) {
            while (i >= block->getEnd() && listNext(block) != blocks) block = listNext(block);
            const unsigned char c = static_cast<unsigned char>(text[i]);
            x += c == '\t' ? context.tabWidth(x) : charWidth(fontOf(*block), c);
        }
        return x - relX;
    }

    // Draws [from, to) of one block's text with tabs advancing to the tab
    // stops; characters wholly outside the area are skipped.  relX is the
    // x from the line origin (x0 on the device).  Answers the new relX.
    int32_t drawRun(const char *text, uint32_t from, uint32_t to, CXFont *font, int64_t x0, int32_t relX,
                    int64_t baseline, bool image) {
        const int64_t left = area.x, right = int64_t(area.x) + area.width;
        uint32_t runStart = from;
        int32_t runX = relX;
        auto flush = [&](uint32_t end) {
            // Leading characters left of the area are not sent.
            int32_t x = runX;
            uint32_t i = runStart;
            while (i < end && x0 + x + charWidth(font, static_cast<unsigned char>(text[i])) <= left)
                x += charWidth(font, static_cast<unsigned char>(text[i++]));
            uint32_t j = i;
            int32_t xe = x;
            while (j < end && x0 + xe < right) xe += charWidth(font, static_cast<unsigned char>(text[j++]));
            if (j > i) dc.drawText(clamp16(x0 + x), clamp16(baseline), text + i, j - i, font, image);
        };
        int32_t x = relX;
        for (uint32_t i = from; i < to; ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if (c == '\t') {
                flush(i);
                x += context.tabWidth(x);
                runStart = i + 1;
                runX = x;
            } else {
                x += charWidth(font, c);
            }
        }
        flush(to);
        return x;
    }

    // One line's selection fill: bit 0 of the hilite runs it in from the
    // area's left on the first line, bit 1 on to its right on the last.
    void drawSelection(CXParagraph &p, size_t lineNumber, int64_t x0, int64_t top, int32_t height, uint32_t s,
                       uint32_t e) {
        const std::vector<CXLine> &lines = p.getLines();
        const CXLine &line = lines[lineNumber];
        const uint8_t bits = p.getHiliteBits();
        const bool first = lineNumber == 0, last = lineNumber + 1 == lines.size();
        const bool meets = s < e && s < line.end() && e > line.start;
        if (!meets && !(first && (bits & 1)) && !(last && (bits & 2))) return;
        const int64_t textLeft = textArea.x, textRight = int64_t(textArea.x) + textArea.width;
        const bool fromLeft = ((bits & 1) && first) || s < line.start || bits == 3;
        const bool toRight = ((bits & 2) && last) || e > line.end() || bits == 3;
        const int64_t l = fromLeft ? textLeft : x0 + widthOf(p, line.start, std::max(s, line.start), 0);
        const int64_t r = toRight ? textRight : x0 + widthOf(p, line.start, std::min(e, line.end()), 0);
        if (r <= l) return;
        dc.setForeground(hilite);
        const CXRect fill = rect32(l, top, r - l, height);
        dc.fillRect(fill);
        if (field.flags & FF_3D_HILITE) field.draw3dBorder(dc, fill, 0, std::max<uint16_t>(1, field.borderWidth));
    }

    // The decorations a style asks for around a drawn piece.
    void decorate(uint16_t style, int64_t x, int32_t width, int64_t baseline, CXFont *font) {
        const int32_t ascent = font ? font->ascent : 0, descent = font ? font->descent : 0;
        if (style & TS_UNDERLINE)
            dc.drawLine(clamp16(x), clamp16(baseline + 1), clamp16(x + width - 1), clamp16(baseline + 1));
        if (style & TS_STRIKEOUT)
            dc.drawLine(clamp16(x), clamp16(baseline - ascent / 2), clamp16(x + width - 1),
                        clamp16(baseline - ascent / 2));
        if (style & TS_BOX) {
            field.setDrawingColor(dc, 3, false, false);
            dc.drawRect(rect32(x - 1, baseline - ascent, width + 3, ascent + descent));
        }
        if (style & TS_THREED_BOX) field.draw3dBorder(dc, rect32(x - 1, baseline - ascent, width + 2, ascent + descent), 0, 1);
    }

    // The blocks of one line, in up to three pieces each: before, inside
    // and after the selection [s, e).
    void drawLineText(CXParagraph &p, const CXLine &line, int64_t x0, int64_t baseline, uint32_t s, uint32_t e) {
        const char *text = p.getText();
        CXBlock *blocks = p.getBlocks();
        CXBlock *block = p.findBlock(line.start);
        int32_t relX = 0;
        for (;;) {
            const uint32_t a = std::max<uint32_t>(block->getIndex(), line.start);
            const uint32_t b = std::min<uint32_t>(block->getEnd(), line.end());
            if (a < b) {
                CXFont *font = fontOf(*block);
                uint16_t style = fieldFont.style;
                std::string name;
                uint16_t size = 0, ownStyle = 0;
                const bool ownFont = block->getFontAttributes(fieldFont, name, size, ownStyle);
                if (ownFont) {
                    style = ownStyle;
                    dc.setFont(CXTextSpan(name.data(), uint32_t(name.size())), size, style, font);
                }
                int16_t shift = 0;
                block->getShift(shift);
                const int64_t y = baseline + std::max<int16_t>(-SHIFT_LIMIT, std::min<int16_t>(SHIFT_LIMIT, shift));
                CXColor blockFore = fore, blockBack;
                block->getForeColor(blockFore);
                const bool image = block->getBackColor(blockBack);
                if (image) dc.setBackground(blockBack);
                const uint32_t cuts[4] = {a, std::max(a, std::min(b, s)), std::max(a, std::min(b, std::max(s, e))), b};
                for (int piece = 0; piece < 3; ++piece) {
                    if (cuts[piece] >= cuts[piece + 1]) continue;
                    const bool selected = piece == 1;
                    dc.setForeground(selected && selectedInBack ? back : blockFore);
                    const int32_t start = relX;
                    relX = drawRun(text, cuts[piece], cuts[piece + 1], font, x0, relX, y, image);
                    decorate(style, x0 + start, relX - start, y, font);
                }
                if (image) dc.setBackground(CXColor{});
                if (ownFont) dc.setFont(CXTextSpan(fieldFont.name.data(), uint32_t(fieldFont.name.size())),
                                        fieldFont.size, fieldFont.style, context.fieldFont);
            }
            if (block->getEnd() >= line.end() || listNext(block) == blocks) break;
            block = listNext(block);
        }
        dc.setForeground(fore);
    }

    // The found characters [fs, fe) of the paragraph, framed on each line
    // they touch.
    void drawFoundBox(CXParagraph &p, const CXLine &line, int64_t x0, int64_t top, int32_t height, uint32_t fs,
                      uint32_t fe) {
        if (fe <= line.start || fs >= line.end()) return;
        const int64_t l = x0 + widthOf(p, line.start, std::max(fs, line.start), 0);
        const int64_t r = x0 + widthOf(p, line.start, std::min(fe, line.end()), 0);
        dc.setForeground(fore);
        dc.drawRect(rect32(l, top, r - l, height));
    }

    // The lines of one paragraph whose top is top.
    void drawParagraph(CXParagraph &p, int64_t top, bool hasFound, uint32_t fs, uint32_t fe) {
        uint32_t s = 0, e = 0;
        const bool selection = p.hasSelection();
        if (selection) p.getSelection(s, e);
        const std::vector<CXLine> &lines = p.getLines();
        const int64_t bottom = int64_t(area.y) + area.height;
        for (size_t i = 0; i < lines.size() && top < bottom; ++i) {
            const CXLine &line = lines[i];
            const int32_t height = context.lineHeight(line);
            if (top + height > area.y) {
                const int64_t x0 = originX() + lineOffset(line, i == 0);
                const int32_t ascent = context.fixedHeight > 0 ? context.fixedAscent : line.ascent;
                if (selection) drawSelection(p, i, x0, top, height, s, e);
                drawLineText(p, line, x0, top + ascent - 1, selection ? s : 0, selection ? e : 0);
                if (hasFound) drawFoundBox(p, line, x0, top, height, fs, fe);
            }
            top += height;
        }
    }

    // Ruled lines at every baseline of a fixed line height.
    void drawShowLines(int64_t firstTop) {
        const int32_t step = context.fixedHeight;
        int64_t y = firstTop + context.fixedAscent;
        if (y < area.y) y += (int64_t(area.y) - y + step - 1) / step * step;
        const int64_t x1 = originX() + context.leftMargin - 2, x2 = originX() + context.contentWidth - context.rightMargin + 4;
        dc.setForeground(fore);
        dc.setFillStyle(FILL_STIPPLED, 0, 0, 0);
        for (; y < int64_t(area.y) + area.height; y += step) dc.drawLine(clamp16(x1), clamp16(y), clamp16(x2), clamp16(y));
        dc.setFillStyle(FILL_SOLID, 0, 0, 0);
    }

    void drawText() {
        area = rectIntersect(textArea, area);
        if (!nonEmpty(area)) return;
        if (field.flags & OF_OPAQUE) {
            dc.setForeground(back);
            dc.fillRect(area);
        }
        const int64_t firstTop = int64_t(textRect.y) + field.topMargin - field.vScroll - 6;
        if (context.fixedHeight > 0 && (field.flags & FF_SHOW_LINES)) drawShowLines(firstTop);
        dc.setFont(CXTextSpan(fieldFont.name.data(), uint32_t(fieldFont.name.size())), fieldFont.size, fieldFont.style,
                   context.fieldFont);
        dc.setForeground(fore);
        const uint64_t foundEnd = uint64_t(field.foundStart) + field.foundLength;
        // The first paragraph that reaches the area, from the positions the
        // field keeps: the paragraphs above the view are not walked.
        uint32_t firstStart = 0;
        int32_t firstY = 0;
        CXParagraph *p = field.paragraphAtY(int64_t(area.y) - firstTop, firstStart, firstY);
        int64_t top = firstTop + firstY;
        uint64_t offset = firstStart;
        const int64_t bottom = int64_t(area.y) + area.height;
        for (;; p = listNext(p)) {
            if (top >= bottom) break;
            if (p->needsLayout()) p->layout(context);
            const int32_t height = p->getHeight(context.fixedHeight);
            if (top + height > area.y) {
                const uint64_t end = offset + p->getLength();
                const bool found = field.foundLength > 0 && field.foundStart < end && foundEnd > offset;
                const uint32_t fs = found ? uint32_t(std::max<uint64_t>(field.foundStart, offset) - offset) : 0;
                const uint32_t fe = found ? uint32_t(std::min<uint64_t>(foundEnd, end) - offset) : 0;
                drawParagraph(*p, top, found, fs, fe);
            }
            top += height;
            offset += p->getTextSize();
            if (listNext(p) == field.paragraphs) break;
        }
        if (context.fixedHeight > 0 && (field.flags & (FF_VGRID | FF_HGRID))) drawGrid(firstTop);
    }

    void drawGrid(int64_t firstTop) {
        dc.setForeground(hilite);
        const int64_t top = area.y, bottom = int64_t(area.y) + area.height;
        const int64_t left = area.x, right = int64_t(area.x) + area.width;
        if (field.flags & FF_VGRID) {
            // Every tab stop, the last spacing continuing past the list.
            int32_t rel = 0;
            for (int guard = 0; guard < 4096; ++guard) {
                rel += context.tabWidth(rel);
                const int64_t x = int64_t(textRect.x) + rel - field.hScroll;
                if (x >= right) break;
                if (x >= left) dc.drawLine(clamp16(x), clamp16(top), clamp16(x), clamp16(bottom - 1));
            }
        }
        if (field.flags & FF_HGRID) {
            const int32_t step = context.fixedHeight;
            int64_t y = firstTop + step;
            if (y < top) y += (top - y + step - 1) / step * step;
            for (; y < bottom; y += step) dc.drawLine(clamp16(left), clamp16(y), clamp16(right - 1), clamp16(y));
        }
    }
};

CXRect CXField::getTextRect() const {
    int32_t x = rect.x, y = rect.y, w = rect.width, h = rect.height;
    const auto inset = [&](int32_t by) {
        x += by;
        y += by;
        w -= 2 * by;
        h -= 2 * by;
    };
    if (focusEnlarged) inset(focusBorderWidth);
    inset(borderWidth);
    const int32_t shadow = (flags & OF_SHADOW) ? shadowOffset : 0;
    if (shadow > 0 && w > shadow && h > shadow) {
        w -= shadow;
        h -= shadow;
    }
    if (flags & FF_HSCROLLBAR) h -= scrollbarWidth;
    if (flags & FF_VSCROLLBAR) w -= scrollbarWidth;
    return rect32(x, y, w, h);
}

int32_t CXField::getMaxHScroll() const {
    const CXRect text = getTextRect();
    const int64_t visible = int64_t(text.width) + ((flags & OF_SHOW_BORDER) ? 0 : 2 * int64_t(borderWidth));
    const int64_t limit = int64_t(rightMargin) + widestLine + leftMargin - 4 - visible;
    return int32_t(std::max<int64_t>(0, std::min<int64_t>(INT32_MAX, limit)));
}

int32_t CXField::getMaxVScroll() const {
    const CXRect text = getTextRect();
    const int64_t visible = int64_t(text.height) + ((flags & OF_SHOW_BORDER) ? 0 : 2 * int64_t(borderWidth));
    const int64_t limit = int64_t(bottomMargin) + topMargin + totalHeight - 12 - visible;
    return int32_t(std::max<int64_t>(0, std::min<int64_t>(INT32_MAX, limit)));
}

CXRect CXField::getScrollArea() const {
    const CXRect text = getTextRect();
    CXRect area = (flags & OF_SHOW_BORDER) ? text : rectInset(text, -2);
    // What the field draws over its text: the focus border, the shadow and
    // the scrollbars.
    CXRect bounds = focusEnlarged ? rectInset(rect, focusBorderWidth) : rect;
    int32_t right = int32_t(bounds.x) + bounds.width, bottom = int32_t(bounds.y) + bounds.height;
    if ((flags & OF_SHADOW) && shadowOffset != 0) {
        const int32_t shadow = shadowOffset < 0 ? -int32_t(shadowOffset) : shadowOffset;
        right -= shadow;
        bottom -= shadow;
    }
    for (const CXScrollbar *bar : {vScrollbarObject, hScrollbarObject}) {
        if (!bar) continue;
        const CXRect &r = bar->getRect();
        if (bar == vScrollbarObject) right = std::min<int32_t>(right, r.x);
        else bottom = std::min<int32_t>(bottom, r.y);
    }
    bounds.width = uint16_t(std::max<int32_t>(0, right - bounds.x));
    bounds.height = uint16_t(std::max<int32_t>(0, bottom - bounds.y));
    return rectIntersect(area, bounds);
}

bool CXField::scrollTo(bool vertical, int32_t value, bool notify) {
    int32_t &offset = vertical ? vScroll : hScroll;
    // The editing steps keep the sums up to date; only a change from
    // elsewhere needs the walk.
    if (paragraphs) ensureLayout();
    const int32_t clamped = std::max<int32_t>(0, std::min(value, vertical ? getMaxVScroll() : getMaxHScroll()));
    if (clamped == offset) return false;
    const int64_t delta = int64_t(clamped) - offset;
    offset = clamped;
    const CXRect area = getScrollArea();
    const int64_t across = vertical ? area.height : area.width;
    const int64_t magnitude = delta < 0 ? -delta : delta;
    // Pixels can move only where the field alone paints them: opaque, in a
    // plain colour, with nothing over it.
    bool shift = paragraphs && getOpenCount() != 0 && (isVisible() || showInvisibles) && (flags & OF_OPAQUE) &&
                 ink == CX_INK_SRC_COPY && lockScreenCount == 0 && magnitude < across && magnitude <= INT16_MAX;
    if (shift) {
        CXDC quiet;
        CXColor colour;
        CXPixmap pattern = 0;
        int16_t px = 0, py = 0;
        getColorOrPattern(1, false, true, quiet, colour, pattern, px, py);
        shift = pattern == 0 && (!owner || owner->isUncovered(this, area));
        // Pixels still waiting to be drawn must not be moved.
        CXRect pending;
        CXStack *stack = getStack();
        if (stack && stack->getPendingRect(pending)) shift = false;
    }
    if (!shift)
        redrawIfOpen(area);
    else if (vertical)
        scrollAreaVertically(area, int16_t(delta));
    else
        scrollAreaHorizontally(area, int16_t(delta));
    resetScrollbars(true);
    if (notify) sendMessage("scrollbarDrag");
    return true;
}

void CXField::setScroll(bool vertical, int32_t value) { scrollTo(vertical, value, true); }

void CXField::redrawRect(const CXRect &area, bool now) {
    if (!now && (getOpenCount() == 0 || !(isVisible() || showInvisibles))) return;
    CXControl::redrawRect(area, true);
}

// The sum may pass the 32 bits; scrollTo clamps it to the text anyway.
static int32_t offsetPlus(int32_t offset, int32_t delta) {
    return int32_t(std::clamp<int64_t>(int64_t(offset) + delta, 0, INT32_MAX));
}

void CXField::scrollHorizontally(int32_t delta) { setScroll(false, offsetPlus(hScroll, delta)); }

void CXField::scrollVertically(int32_t delta, bool) { setScroll(true, offsetPlus(vScroll, delta)); }

void CXField::setFound(uint32_t start, uint32_t length) {
    foundStart = start;
    foundLength = length;
    redrawIfOpen(getTextRect());
}

void CXField::clearFound() {
    if (foundLength == 0) return;
    foundStart = foundLength = 0;
    redrawIfOpen(getTextRect());
}

bool CXField::getCaretRect(CXRect &out) {
    if (!paragraphs || !(state & CS_KEY_FOCUS) || lockScreenCount != 0) return false;
    const bool list = (flags & FF_LIST_BEHAVIOR) != 0;
    const CXStack *stack = getStack();
    if (list || (flags & FF_LOCK_TEXT) || (stack && stack->getCantModify()) || hasSelection()) return false;
    // The paragraph of the caret offset, counting a line end after each.
    ensureLayout();
    uint32_t start = 0;
    int32_t paragraphTop = 0;
    CXParagraph *at = paragraphOf(caretOffset, start, paragraphTop);
    uint32_t offset = caretOffset - std::min(caretOffset, start);
    const int64_t top = paragraphTop;
    // Only the geometry is wanted: a device that draws nothing.
    CXDC quiet;
    CXFieldDraw d(*this, quiet);
    offset = std::min(offset, at->getLength());
    const std::vector<CXLine> &lines = at->getLines();
    if (lines.empty()) return false;
    const uint32_t lineNumber = at->findLine(offset);
    int64_t y = top;
    for (uint32_t i = 0; i < lineNumber; ++i) y += d.context.lineHeight(lines[i]);
    const CXLine &line = lines[lineNumber];
    const int64_t x = d.originX() + d.lineOffset(line, lineNumber == 0) + d.widthOf(*at, line.start, offset, 0);
    const int64_t caretTop = int64_t(d.textRect.y) + topMargin - vScroll - 6 + y - 1;
    out = rect32(x, caretTop, 1, std::max<int32_t>(1, d.context.lineHeight(line)));
    return true;
}

// The embedded scrollbars draw last: each sets and clears its own clip.
void CXField::draw(CXDC &dc, const CXRect &dirty) {
    struct Scrollbars {
        CXDC &dc;
        const CXRect &dirty;
        CXScrollbar *bars[2];
        ~Scrollbars() {
            for (CXScrollbar *bar : bars)
                if (bar) bar->drawClipped(dc, dirty);
        }
    } scrollbars{dc, dirty, {hScrollbarObject, vScrollbarObject}};
    if (!paragraphs) return;
    if (screen && ink != CX_INK_SRC_COPY) screen->setFunction(ink);
    ensureLayout();
    CXFieldDraw d(*this, dc);
    d.area = dirty;
    d.drawText();
    dc.setClip(dirty);
    CXRect caret;
    if (!caretOff && getCaretRect(caret)) {
        const CXRect shown = rectIntersect(caret, d.textRect);
        if (nonEmpty(shown)) {
            dc.setForeground(d.fore);
            dc.drawLine(shown.x, shown.y, shown.x, int16_t(shown.y + shown.height - 1));
        }
    }
    CXRect frame = rect;
    if (focusEnlarged) frame = rectInset(frame, focusBorderWidth);
    if (flags & OF_SHADOW) drawShadow(dc, frame, shadowOffset);
    if (flags & OF_SHOW_BORDER) {
        const CXRect around = rectInset(d.textRect, int16_t(-int(borderWidth)));
        if (flags & OF_3D) draw3dBorder(dc, around, 2, borderWidth);
        else drawBorder(dc, around, borderWidth);
    }
    if (focusEnlarged && (state & CS_KEY_FOCUS)) {
        CXRect focus = rect;
        if (flags & FF_VSCROLLBAR) focus.width = uint16_t(std::max(0, int(focus.width) - scrollbarWidth));
        if (flags & FF_HSCROLLBAR) focus.height = uint16_t(std::max(0, int(focus.height) - scrollbarWidth));
        drawFocusBorder(dc, focus, focusBorderWidth);
    }
    if (screen && ink != CX_INK_SRC_COPY) screen->setFunction(CX_INK_SRC_COPY);
    dc.clearClip();
}
