// Drawing a button by look and feel: the face, the default ring and focus
// border, the label lines with accelerator texts and mnemonic underlines,
// the check box and radio marks, and the border each style has.  Menu
// indicators, tab rows and icons are drawn by the menu and image code.
#include "CXButton.h"

#include "CXDC.h"
#include "CXDispatch.h"
#include "CXGeometry.h"
#include "CXGlobals.h"
#include "CXUIDC.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The object's colour slots.
constexpr uint16_t SLOT_FORE = 0;
constexpr uint16_t SLOT_BACK = 1;
constexpr uint16_t SLOT_BORDER = 3;
constexpr uint16_t SLOT_TOP = 4;
constexpr uint16_t SLOT_BOTTOM = 5;
constexpr uint16_t LOOK_WIN95 = 4;
constexpr uint16_t FILL_SOLID = 0;
constexpr uint16_t FILL_STIPPLED = 2;
constexpr int16_t MARK_SIZE = 13;
constexpr uint16_t ROUND_CORNER = 15;

int16_t clamp16(int32_t v) { return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

CXRect shrink(const CXRect &r, int32_t n) { return rectInset(r, clamp16(n)); }

}  // namespace

// The state of one drawing: the working rectangle and what the steps share.
struct CXButtonDraw {
    CXButton &b;
    CXDC &dc;
    CXRect r;
    CXFont *font = nullptr;
    int16_t ascent = 0, descent = 0;
    int16_t pressedOffset = 0;

    CXButtonDraw(CXButton &button, CXDC &device) : b(button), dc(device), r(button.rect) {}

    bool hilited() const { return b.isHilited(); }
    bool armed() const { return b.getStateBit(BST_ARMED); }
    bool flag(uint32_t mask) const { return b.getFlag(mask); }
    bool isMark() const { return b.getStyle() == BS_CHECKBOX || b.getStyle() == BS_RADIO; }

    void setFont() {
        std::string name;
        uint16_t size = 0, style = 0;
        b.effectiveFont(name, size, style);
        const CXTextSpan family(name.data(), uint32_t(name.size()));
        font = dispatcher ? dispatcher->getFont(family, size, style, false) : nullptr;
        dc.setFont(family, size, style, font);
        b.getFontMetrics(ascent, descent);
    }

    void face() {
        if (!flag(OF_OPAQUE) || b.getStyle() == 2) return;
        CXRect area = r;
        if (flag(OF_SHOW_BORDER))
            area = shrink(area, b.getStyle() == BS_ROUNDRECT ? b.borderWidth / 2 : b.borderWidth);
        if (lookAndFeel == LF_MOTIF && b.ringWidth) area = shrink(area, b.ringWidth);
        const bool reversed = ((hilited() && flag(BF_HILITE_FILL)) || (armed() && flag(BF_ARM_FILL)) ||
                               (armed() && !flag(OF_SHOW_BORDER) && lookAndFeel != LF_MOTIF)) &&
                              pressedOffset == 0 && !(isMark() && !flag(BF_SHOW_ICON));
        b.setDrawingColor(dc, SLOT_BACK, reversed, true);
        if (b.isTabbed()) {
            // Only the body: the tabs fill their own faces.
            const int32_t row = std::min<int32_t>(tabRowHeight(), area.height);
            area.y = clamp16(int32_t(area.y) + row);
            area.height = uint16_t(area.height - row);
        }
        if (b.getStyle() == BS_ROUNDRECT) dc.fillRoundRect(area, ROUND_CORNER);
        else if (b.getStyle() == BS_OVAL) dc.fillArc(area, 0, 360);
        else dc.fillRect(area);
    }

    // The ring takes the width it was given when it was shown.
    void defaultRing() {
        if (!b.ringWidth) return;
        if (lookAndFeel == LF_MOTIF) {
            const uint16_t half = uint16_t(b.borderWidth / 2);
            if (flag(OF_3D)) b.draw3dBorder(dc, r, 2, half);
            else b.drawBorder(dc, r, half);
        } else {
            b.drawBorder(dc, r, 1);
        }
        r = shrink(r, b.ringWidth);
    }

    // The text colour; true when each line is drawn engraved (twice).
    bool textColour() {
        if (flag(OF_DISABLED)) {
            if (lookAndFeel == LF_MOTIF) {
                b.setDrawingColor(dc, SLOT_FORE, false, true);
                dc.setFillStyle(FILL_STIPPLED, 0, 0, 0);
            } else if (lookAndFeel == LF_MACINTOSH) {
                dc.setForeground(dc.getGray());
            } else {
                b.setDrawingColor(dc, SLOT_TOP, false, true);
            }
            return lookAndFeel == LOOK_WIN95;
        }
        const bool reversed = ((hilited() && flag(BF_HILITE_FILL)) || (armed() && flag(BF_ARM_FILL))) && flag(OF_OPAQUE);
        b.setDrawingColor(dc, SLOT_FORE, reversed, true);
        return false;
    }

    int32_t lineX(int32_t width, int32_t cx) const {
        const uint32_t align = b.flags & (OF_ALIGN_CENTER | OF_ALIGN_RIGHT);
        const bool option = b.menuMode == MM_OPTION || b.menuMode == MM_COMBOBOX;
        const bool cascade = b.menuMode == MM_CASCADE;
        int32_t x = 0;
        if (align == OF_ALIGN_CENTER) {
            x = cx - width / 2;
            if (option) x -= 12;
            if (cascade) x -= b.rect.height / 2;
        } else if (align == OF_ALIGN_RIGHT) {
            x = int32_t(r.x) + r.width - b.rightMargin - width - b.borderWidth + 2;
            if (b.menuMode == MM_OPTION) x -= 24;
            if (cascade) x -= b.rect.height;
        } else {
            x = int32_t(r.x) + b.leftMargin + b.borderWidth - 2;
            if (isMark() && !flag(BF_SHOW_ICON)) x += MARK_SIZE + b.leftMargin;
        }
        return x + pressedOffset;
    }

    int32_t tabRowHeight() const { return 2 * 4 + ascent; }

    // The tab row on top of r: one tab per line of the text, the current
    // one (menuHistory) raised into the body, then the body's raised frame.
    void tabs() {
        const int32_t rowHeight = tabRowHeight();
        const int32_t top = r.y;
        const int32_t bodyTop = top + rowHeight;
        const int32_t right = int32_t(r.x) + r.width - 1, bottom = int32_t(r.y) + r.height - 1;
        uint16_t shadowIndex = 0;
        const bool shadowFaces = b.findColorIndex(6, shadowIndex) || b.findPatternIndex(6, shadowIndex);
        int32_t x = int32_t(r.x) + 2;
        int32_t currentLeft = -1, currentRight = -1;
        const std::vector<std::string> names = splitButtonLines(b.text.value_or(""));
        for (size_t i = 0; i < names.size(); ++i) {
            std::string name = names[i];
            const bool disabledTab = !name.empty() && name[0] == '(';
            if (disabledTab) name.erase(0, 1);
            const int32_t width = dc.textWidth(font, name.data(), uint32_t(name.size())) + 16;
            const bool current = i + 1 == b.menuHistory;
            const int32_t tabTop = current ? top + 1 : top + 3;
            const int32_t tabWidth = current ? width : width - 3;
            const CXRect face{clamp16(x), clamp16(tabTop), uint16_t(std::max<int32_t>(0, tabWidth)),
                              uint16_t(std::max<int32_t>(0, bodyTop - tabTop + (current ? 1 : 0)))};
            b.setDrawingColor(dc, current || !shadowFaces ? SLOT_BACK : 6, false, true);
            dc.fillRect(face);
            const int16_t l = face.x, t = face.y, rr = clamp16(x + tabWidth - 1), bt = clamp16(bodyTop);
            b.setDrawingColor(dc, SLOT_TOP, false, true);
            dc.drawLine(l, bt, l, t);
            dc.drawLine(l, t, rr, t);
            b.setDrawingColor(dc, SLOT_BOTTOM, false, true);
            dc.drawLine(rr, t, rr, bt);
            if (current) {
                currentLeft = l;
                currentRight = rr;
            }
            if (disabledTab || flag(OF_DISABLED)) b.setDrawingColor(dc, SLOT_TOP, false, true);
            else b.setDrawingColor(dc, SLOT_FORE, false, true);
            dc.drawText(clamp16(x + 8), clamp16(top + 4 + ascent), name.data(), uint32_t(name.size()), font, false);
            x += width;
        }
        // The body's frame; its top line leaves a gap under the current tab.
        b.setDrawingColor(dc, SLOT_TOP, false, true);
        if (currentLeft < 0) {
            dc.drawLine(r.x, clamp16(bodyTop), clamp16(right), clamp16(bodyTop));
        } else {
            if (currentLeft > r.x) dc.drawLine(r.x, clamp16(bodyTop), clamp16(currentLeft), clamp16(bodyTop));
            if (currentRight < right) dc.drawLine(clamp16(currentRight), clamp16(bodyTop), clamp16(right), clamp16(bodyTop));
        }
        dc.drawLine(r.x, clamp16(bodyTop), r.x, clamp16(bottom));
        b.setDrawingColor(dc, SLOT_BOTTOM, false, true);
        dc.drawLine(clamp16(right), clamp16(bodyTop), clamp16(right), clamp16(bottom));
        dc.drawLine(r.x, clamp16(bottom), clamp16(right), clamp16(bottom));
    }

    void label(int32_t cx, int32_t cy) {
        if (!flag(BF_SHOW_NAME) || b.isTabbed()) return;
        const std::string shown = b.shownText();
        if (shown.empty()) return;
        const bool engraved = textColour();
        const std::vector<std::string> lines = splitButtonLines(shown);
        const int32_t lineHeight = std::max<int32_t>(1, ascent + descent);
        const int32_t total = lineHeight * int32_t(lines.size());
        int32_t baseline = cy - total / 2 + ascent + descent - 2 + pressedOffset;
        size_t offset = 0;  // of the line in the shown text, for the mnemonic
        for (const std::string &line : lines) {
            const int32_t width = dc.textWidth(font, line.data(), uint32_t(line.size()));
            const int32_t x = lineX(width, cx);
            if (engraved) {
                b.setDrawingColor(dc, SLOT_TOP, false, true);
                menuItemText(x + 1, baseline + 1, line, offset);
                b.setDrawingColor(dc, SLOT_BOTTOM, false, true);
            }
            menuItemText(x, baseline, line, offset);
            offset += line.size() + 1;
            baseline += lineHeight;
        }
        dc.setFillStyle(FILL_SOLID, 0, 0, 0);
    }

    // One line of text at (x, y), its accelerator text and the mnemonic
    // underline when the mnemonic falls in it.
    void menuItemText(int32_t x, int32_t y, const std::string &line, size_t offset) {
        const int16_t tx = clamp16(x), ty = clamp16(y);
        dc.drawText(tx, ty, line.data(), uint32_t(line.size()), font, false);
        if (b.acceleratorText && !b.acceleratorText->empty()) {
            const std::string &accel = *b.acceleratorText;
            const int32_t w = dc.textWidth(font, accel.data(), uint32_t(accel.size()));
            const int32_t right = int32_t(b.rect.x) + b.rect.width - b.rightMargin;
            const int32_t ax = b.rightMargin == defaultMargin ? right - w : right;
            dc.drawText(clamp16(ax), ty, accel.data(), uint32_t(accel.size()), font, false);
        }
        if (lookAndFeel == LF_MACINTOSH || b.mnemonic == 0) return;
        const size_t at = size_t(b.mnemonic) - 1;
        if (at < offset || at >= offset + line.size()) return;
        const int32_t left = x + dc.textWidth(font, line.data(), uint32_t(at - offset));
        const int32_t right = left + dc.textWidth(font, line.data() + (at - offset), 1) - 1;
        dc.drawLine(clamp16(left), clamp16(y + 2), clamp16(right), clamp16(y + 2));
    }

    void checkMark() {
        const int16_t x = clamp16(int32_t(r.x) + b.leftMargin);
        const int16_t y = clamp16(int32_t(r.y) + (int32_t(r.height) - MARK_SIZE) / 2);
        CXRect box{x, y, uint16_t(MARK_SIZE), uint16_t(MARK_SIZE)};
        if (lookAndFeel == LF_MOTIF) {
            // The state shows by the sunken, filled box alone.
            if (flag(OF_3D)) b.draw3dBorder(dc, box, hilited() ? 2 : 0, 2);
            else b.drawBorder(dc, box, 2);
            b.setDrawingColor(dc, SLOT_BACK, hilited(), true);
            dc.fillRect(shrink(box, 2));
            return;
        }
        b.draw3dBorder(dc, box, 2, 2);
        box = shrink(box, 2);
        if (!flag(OF_DISABLED)) {
            dc.setForeground(pressedInside() ? dc.getGray() : dc.getWhite());
            dc.fillRect(box);
        }
        if (!hilited()) return;
        static const int8_t tick[][2] = {{1, 3}, {3, 5}, {7, 1}, {7, 2}, {3, 6}, {1, 4}, {1, 5}, {3, 7}, {7, 3}};
        CXPoint points[9];
        for (size_t i = 0; i < 9; ++i)
            points[i] = CXPoint{int16_t(box.x + tick[i][0]), int16_t(box.y + tick[i][1])};
        dc.setForeground(dc.getBlack());
        dc.drawLines(points, 9);
    }

    void radioMark() {
        const int16_t x = clamp16(int32_t(r.x) + b.leftMargin);
        const int16_t y = clamp16(int32_t(r.y) + r.height / 2);
        if (lookAndFeel == LF_MOTIF) {
            CXPoint diamond[5] = {{x, int16_t(y - 1)}, {int16_t(x + 6), int16_t(y - 7)}, {int16_t(x + 12), int16_t(y - 1)},
                                  {int16_t(x + 6), int16_t(y + 5)}, {x, int16_t(y - 1)}};
            b.setDrawingColor(dc, SLOT_BACK, hilited(), true);
            dc.fillPolygon(diamond, 4);
            if (!flag(OF_3D)) {
                b.setDrawingColor(dc, SLOT_BORDER, false, true);
                dc.drawLines(diamond, 5);
                return;
            }
            // Three rings, each 1 further in: top-left edges in the top
            // colour, bottom-right ones in the bottom colour (swapped when
            // hilited).
            for (int16_t i = 0; i < 3; ++i) {
                const CXPoint upper[3] = {{int16_t(x + i), int16_t(y - 1)}, {int16_t(x + 6), int16_t(y - 7 + i)},
                                          {int16_t(x + 12 - i), int16_t(y - 1)}};
                const CXPoint lower[3] = {{int16_t(x + i), int16_t(y - 1)}, {int16_t(x + 6), int16_t(y + 5 - i)},
                                          {int16_t(x + 12 - i), int16_t(y - 1)}};
                b.setDrawingColor(dc, hilited() ? SLOT_BOTTOM : SLOT_TOP, false, true);
                dc.drawLines(upper, 3);
                b.setDrawingColor(dc, hilited() ? SLOT_TOP : SLOT_BOTTOM, false, true);
                dc.drawLines(lower, 3);
            }
            return;
        }
        const CXRect circle{x, int16_t(y - 7), 12, 12};
        if (!flag(OF_DISABLED)) {
            dc.setForeground(pressedInside() ? dc.getGray() : dc.getWhite());
            dc.fillArc(circle, 0, 360);
        }
        b.setDrawingColor(dc, SLOT_BOTTOM, false, true);
        dc.drawArc(circle, 45, 180);
        b.setDrawingColor(dc, SLOT_TOP, false, true);
        dc.drawArc(circle, 225, 180);
        if (!hilited()) return;
        if (flag(OF_DISABLED)) b.setDrawingColor(dc, SLOT_BOTTOM, false, true);
        else dc.setForeground(dc.getBlack());
        const CXRect dot[2] = {{int16_t(x + 4), int16_t(y - 2), 4, 2}, {int16_t(x + 5), int16_t(y - 3), 2, 4}};
        dc.fillRects(dot, 2);
    }

    bool pressedInside() const {
        return b.getStateBit(BST_ENGAGED) && !b.getStateBit(CS_SELECTED) &&
               rectContainsPoint(b.rect, b.lastMouseX, b.lastMouseY);
    }

    void border(const CXRect &shadowArea) {
        const bool engagedArm = (b.getStateBit(CS_KEY_FOCUS) || b.getStateBit(BST_ENGAGED)) && flag(BF_ARM_BORDER);
        switch (b.getStyle()) {
        case 2: return;
        case BS_ROUNDRECT:
            if (b.borderWidth) {
                b.setDrawingColor(dc, SLOT_BORDER, false, true);
                dc.drawRoundRect(shrink(r, b.borderWidth / 2), ROUND_CORNER);
            }
            return;
        case BS_OVAL:
            if ((hilited() && flag(BF_HILITE_BORDER)) || flag(OF_SHOW_BORDER) || engagedArm) {
                b.setDrawingColor(dc, SLOT_FORE, false, true);
                dc.drawArc(r, 0, 360);
            }
            return;
        case BS_MENU:
            if (b.isTabbed()) {
                tabs();
                return;
            }
            if (flag(OF_SHOW_BORDER) || (lookAndFeel == LF_MOTIF && armed())) b.draw3dBorder(dc, r, 0, b.borderWidth);
            return;
        default: break;
        }
        if (flag(OF_SHADOW)) b.drawShadow(dc, shadowArea, b.shadowOffset);
        if (!flag(OF_3D)) {
            if ((hilited() && flag(BF_HILITE_BORDER)) || flag(OF_SHOW_BORDER) || engagedArm)
                b.drawBorder(dc, r, b.borderWidth);
            return;
        }
        const bool sunken = (hilited() && flag(BF_HILITE_BORDER)) ||
                            (armed() && flag(BF_AUTO_ARM) && flag(BF_ARM_BORDER) && lookAndFeel == LF_MOTIF && !isMark());
        if (sunken) {
            if (lookAndFeel != LF_MOTIF && b.ringWidth && b.borderWidth == 2) {
                b.setDrawingColor(dc, SLOT_BOTTOM, false, true);
                dc.drawRect(r);
            } else {
                b.draw3dBorder(dc, r, flag(OF_SHOW_BORDER) ? 3 : 0, b.borderWidth);
            }
        } else if (flag(OF_SHOW_BORDER) || (lookAndFeel == LF_MOTIF && engagedArm)) {
            b.draw3dBorder(dc, r, b.borderWidth >= r.height ? 2 : 0, b.borderWidth);
        }
    }

    void draw() {
        if (b.labelWidth) {
            const uint16_t cut = std::min<uint16_t>(b.labelWidth, r.width);
            r.x = clamp16(int32_t(r.x) + cut);
            r.width = uint16_t(r.width - cut);
        }
        const CXRect shadowArea = r;
        if (flag(OF_SHADOW)) {
            const int32_t off = b.shadowOffset;
            if (off < 0) {
                r.x = clamp16(int32_t(r.x) - off);
                r.y = clamp16(int32_t(r.y) - off);
            }
            r.width = uint16_t(std::max<int32_t>(0, int32_t(r.width) - std::abs(off)));
            r.height = uint16_t(std::max<int32_t>(0, int32_t(r.height) - std::abs(off)));
        }
        if (b.focusWidth) {
            b.drawFocusBorder(dc, r, uint16_t(b.focusWidth));
            r = shrink(r, b.focusWidth);
        }
        setFont();
        const uint32_t style = b.getStyle();
        if (lookAndFeel == LOOK_WIN95 && flag(OF_3D) && hilited() &&
            ((style == BS_STANDARD || style == 2) || (isMark() && flag(BF_SHOW_ICON))))
            pressedOffset = 1;
        face();
        defaultRing();
        const int32_t cx = int32_t(r.x) + b.leftMargin + (int32_t(r.width) - b.leftMargin - b.rightMargin) / 2;
        const int32_t cy = int32_t(r.y) + b.topMargin + (int32_t(r.height) - b.topMargin - b.bottomMargin) / 2;
        label(cx, cy);
        if (b.labelWidth && flag(BF_SHOW_NAME)) {
            const int32_t total = std::max<int32_t>(1, ascent + descent);
            const int32_t y = cy - total / 2 + ascent + descent - 2;
            textColour();
            dc.drawText(clamp16(int32_t(b.rect.x) + b.leftMargin), clamp16(y), b.name.data(),
                        uint32_t(b.name.size()), font, false);
        }
        if (isMark() && !flag(BF_SHOW_ICON) && !(flag(BF_SHOW_HILITE) && !hilited())) {
            if (style == BS_CHECKBOX) checkMark();
            else radioMark();
        }
        border(shadowArea);
    }
};

void CXButton::draw(CXDC &dc, const CXRect &dirty) {
    if (screen && ink != CX_INK_SRC_COPY) screen->setFunction(ink);
    if (comboField) drawComboBox(dc, dirty);
    else CXButtonDraw(*this, dc).draw();
    if (screen && ink != CX_INK_SRC_COPY) screen->setFunction(CX_INK_SRC_COPY);
}
