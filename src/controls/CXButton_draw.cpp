// Drawing a button by look and feel: the face, the default ring and focus
// border, the label lines with accelerator texts and mnemonic underlines,
// the check box and radio marks, and the border each style has.  Menu
// indicators, tab rows and icons are drawn by the menu and image code.
#include "CXButton.h"

#include "CXDC.h"
#include "CXDispatch.h"
#include "CXGeometry.h"
#include "CXGlobals.h"
#include "CXImage.h"
#include "CXUIDC.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The object's colour slots.
constexpr uint16_t SLOT_FORE = 0;
constexpr uint16_t SLOT_BACK = 1;
constexpr uint16_t SLOT_HILITE = 2;
constexpr uint16_t SLOT_BORDER = 3;
constexpr uint16_t SLOT_TOP = 4;
constexpr uint16_t SLOT_BOTTOM = 5;
constexpr uint16_t SLOT_FOCUS = 7;
constexpr uint16_t LINE_SOLID = 0, LINE_ON_OFF_DASH = 1;
constexpr uint16_t CAP_BUTT = 1, JOIN_MITER = 0;
constexpr uint16_t LOOK_WIN95 = 4;
constexpr uint16_t FILL_SOLID = 0;
constexpr uint16_t FILL_STIPPLED = 2;
constexpr int16_t MARK_SIZE = 13;
constexpr uint16_t ROUND_CORNER = 15;
// The option indicator's bar and how far its right edge keeps from the
// button's (plus the border width).
constexpr int16_t OPTION_BAR_WIDTH = 12, OPTION_BAR_HEIGHT = 8, OPTION_BAR_INSET = 16;
// The Macintosh look cuts its frames' corners by these.
constexpr int16_t MAC_RING_CUT = 3, MAC_FRAME_CUT = 2;

int16_t clamp16(int32_t v) { return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

CXRect shrink(const CXRect &r, int32_t n) { return rectInset(r, clamp16(n)); }

// A closed outline of the rect with each corner cut by n pixels.
void cutCornerOutline(CXDC &dc, const CXRect &r, int16_t n) {
    if (r.width < 2 * n + 2 || r.height < 2 * n + 2) {
        if (r.width && r.height) dc.drawRect(r);
        return;
    }
    const int16_t l = r.x, t = r.y, rt = clamp16(int32_t(r.x) + r.width - 1), b = clamp16(int32_t(r.y) + r.height - 1);
    const CXPoint points[9] = {{clamp16(l + n), t}, {clamp16(rt - n), t}, {rt, clamp16(t + n)},
                               {rt, clamp16(b - n)}, {clamp16(rt - n), b}, {clamp16(l + n), b},
                               {l, clamp16(b - n)}, {l, clamp16(t + n)}, {clamp16(l + n), t}};
    dc.drawLines(points, 9);
}

}  // namespace

// The state of one drawing: the working rectangle and what the steps share.
struct CXButtonDraw {
    CXButton &b;
    CXDC &dc;
    CXRect r;
    CXFont *font = nullptr;
    int16_t ascent = 0, descent = 0;
    int16_t pressedOffset = 0;
    CXRect faceArea;  // where the face was filled
    CXRect textBox;  // around a one-line label, 1 wider each side
    int32_t firstBaseline = 0;  // of the label, without the pressed offset
    bool labelDrawn = false;

    CXButtonDraw(CXButton &button, CXDC &device) : b(button), dc(device), r(button.rect) {}

    bool hilited() const { return b.isHilited(); }
    bool macLook() const { return lookAndFeel == LF_MACINTOSH; }
    bool focused() const { return b.getStateBit(CS_KEY_FOCUS); }
    // A standard push button framed the Macintosh way.
    bool macPush() const {
        return macLook() && b.getStyle() == BS_STANDARD && flag(OF_SHOW_BORDER) && flag(OF_3D) && !flag(BF_AUTO_ARM);
    }
    bool optionLike() const {
        return b.getStyle() == BS_MENU && (b.menuMode == MM_OPTION || b.menuMode == MM_COMBOBOX);
    }
    bool macList() const { return macLook() && optionLike(); }
    // Option and combo buttons, and armed menu items, drawn like a menu.
    bool menuLook() const {
        return lookAndFeel != LF_MOTIF && !macList() &&
               (optionLike() || (armed() && flag(BF_AUTO_ARM) && !flag(OF_SHOW_BORDER)));
    }
    bool focusedClosedMenu() const { return focused() && menuLook() && !b.isMenuOpen(); }
    void black() { dc.setForeground(flag(OF_DISABLED) ? dc.getGray() : dc.getBlack()); }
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
        if (macPush()) area = shrink(area, 1);
        else if (flag(OF_SHOW_BORDER))
            area = shrink(area, b.getStyle() == BS_ROUNDRECT ? b.borderWidth / 2 : b.borderWidth);
        if (lookAndFeel == LF_MOTIF && b.ringWidth) area = shrink(area, b.ringWidth);
        const bool reversed = (((hilited() && flag(BF_HILITE_FILL)) || (armed() && flag(BF_ARM_FILL)) ||
                                (armed() && !flag(OF_SHOW_BORDER) && lookAndFeel != LF_MOTIF)) &&
                               pressedOffset == 0 && !(isMark() && !flag(BF_SHOW_ICON))) ||
                              focusedClosedMenu() || (macList() && b.isMenuOpen());
        b.setDrawingColor(dc, SLOT_BACK, reversed, true);
        if (b.isTabbed()) {
            // Only the body: the tabs fill their own faces.
            const int32_t row = std::min<int32_t>(tabRowHeight(), area.height);
            area.y = clamp16(int32_t(area.y) + row);
            area.height = uint16_t(area.height - row);
        }
        faceArea = area;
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
            if (macLook()) macDefaultRing();
            else b.drawBorder(dc, r, 1);
        }
        // Shrunk by the width the ring added, whatever the look is now, so
        // that face and label stay where they are without it.
        r = shrink(r, b.ringWidth);
    }

    // The colour of disabled text by look; true when each line is drawn
    // engraved (twice).
    bool disabledTextColour() {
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

    // The text colour; true when each line is drawn engraved (twice).
    bool textColour() {
        if (flag(OF_DISABLED)) return disabledTextColour();
        const bool armedMenu = armed() && (b.getStyle() == BS_MENU || flag(BF_AUTO_ARM));
        if (focusedClosedMenu() || (macPush() && hilited()) ||
            (lookAndFeel != LF_MOTIF && flag(OF_OPAQUE) && armedMenu && !flag(OF_SHOW_BORDER))) {
            b.setDrawingColor(dc, SLOT_BACK, true, true);
            return false;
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
            const int32_t nameWidth = dc.textWidth(font, name.data(), uint32_t(name.size()));
            const int32_t width = buttonTabWidth(nameWidth, ascent);
            const bool current = i + 1 == b.menuHistory;
            const int32_t tabTop = current ? top + 1 : top + 3;
            const int32_t tabWidth = current ? width : width - 3;
            const CXRect face{clamp16(x), clamp16(tabTop), uint16_t(std::max<int32_t>(0, tabWidth)),
                              uint16_t(std::max<int32_t>(0, bodyTop - tabTop + (current ? 1 : 0)))};
            b.setDrawingColor(dc, current || !shadowFaces ? SLOT_BACK : 6, false, true);
            const int16_t l = face.x, t = face.y, rr = clamp16(x + tabWidth - 1), bt = clamp16(bodyTop);
            // The Macintosh look's tabs narrow towards their top, their sides
            // rising at 45 degrees.
            const int16_t slant = macLook() ? clamp16(std::clamp<int32_t>(bt - t, 0, (rr - l) / 2)) : 0;
            if (slant) {
                const CXPoint outline[4] = {at(l, bt), at(l + slant, t), at(rr - slant, t), at(rr, bt)};
                dc.fillPolygon(outline, 4);
            } else {
                dc.fillRect(face);
            }
            b.setDrawingColor(dc, SLOT_TOP, false, true);
            dc.drawLine(l, bt, clamp16(l + slant), t);
            dc.drawLine(clamp16(l + slant), t, clamp16(rr - slant), t);
            b.setDrawingColor(dc, SLOT_BOTTOM, false, true);
            dc.drawLine(clamp16(rr - slant), t, rr, bt);
            if (current) {
                currentLeft = l;
                currentRight = rr;
            }
            // Centred: after the padding, and after the slanted side.
            const int32_t textX = x + (width - nameWidth) / 2;
            const int32_t baseline = top + 4 + ascent;
            if (disabledTab || flag(OF_DISABLED)) {
                if (disabledTextColour()) {
                    dc.drawText(clamp16(textX + 1), clamp16(baseline + 1), name.data(), uint32_t(name.size()), font,
                                false);
                    b.setDrawingColor(dc, SLOT_BOTTOM, false, true);
                }
            } else {
                b.setDrawingColor(dc, SLOT_FORE, false, true);
            }
            dc.drawText(clamp16(textX), clamp16(baseline), name.data(), uint32_t(name.size()), font, false);
            dc.setFillStyle(FILL_SOLID, 0, 0, 0);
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

    // The label's lines; with an icon the label makes room for it and
    // (iconX, iconY) becomes the icon's centre.
    void label(int32_t cx, int32_t cy, CXImage *icon, int32_t &iconX, int32_t &iconY) {
        iconX = cx;
        iconY = cy;
        if (!flag(BF_SHOW_NAME) || b.isTabbed()) return;
        const std::string shown = b.shownText();
        if (shown.empty()) return;
        const bool engraved = textColour();
        const std::vector<std::string> lines = splitButtonLines(shown);
        const int32_t lineHeight = std::max<int32_t>(1, ascent + descent);
        const int32_t total = lineHeight * int32_t(lines.size());
        int32_t top = cy - total / 2;
        if (icon) {
            const uint32_t align = b.flags & (OF_ALIGN_CENTER | OF_ALIGN_RIGHT);
            const CXRect area = icon->getRect();
            if (align == OF_ALIGN_CENTER) {
                // The text at the bottom, the icon centred above it.
                top = int32_t(r.y) + r.height - b.bottomMargin - total;
                iconY = cy - (total / 2 + 1);
            } else if (align == OF_ALIGN_RIGHT) {
                iconX = int32_t(r.x) + b.leftMargin + area.width / 2;
            } else {
                iconX = int32_t(r.x) + r.width - b.rightMargin - (area.width + 1) / 2;
            }
        }
        firstBaseline = top + ascent + descent - 2;
        labelDrawn = true;
        int32_t baseline = firstBaseline + pressedOffset;
        if (lines.size() == 1) {
            const int32_t width = dc.textWidth(font, lines[0].data(), uint32_t(lines[0].size()));
            const int32_t x = lineX(width, cx);
            textBox = CXRect{clamp16(x - 1), clamp16(baseline - ascent),
                             uint16_t(std::clamp<int32_t>(width + 2, 0, 0xffff)),
                             uint16_t(std::max<int32_t>(0, ascent + descent))};
        }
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
        if (flag(BF_AUTO_ARM)) {
            // A menu item: only the tick, in the box's inner area.
            box = shrink(box, 2);
        } else if (macLook()) {
            macCheckBox(box);
            return;
        } else {
            b.draw3dBorder(dc, box, 2, 2);
            box = shrink(box, 2);
            if (!flag(OF_DISABLED)) fillInside(box, false);
        }
        if (!hilited()) return;
        static const int8_t tick[][2] = {{1, 3}, {3, 5}, {7, 1}, {7, 2}, {3, 6}, {1, 4}, {1, 5}, {3, 7}, {7, 3}};
        CXPoint points[9];
        for (size_t i = 0; i < 9; ++i) points[i] = at(box.x + tick[i][0], box.y + tick[i][1]);
        // White on the dark face of an armed menu item.
        dc.setForeground(armed() && menuLook() ? dc.getWhite() : dc.getBlack());
        dc.drawLines(points, 9);
    }

    // The Macintosh check box: black while pressed inside, else the face
    // with a 1-pixel bevel; a black frame (gray when disabled); a cross
    // when hilited.
    void macCheckBox(const CXRect &box) {
        const bool pressed = pressedInside();
        const CXRect inner = shrink(box, 1);
        if (pressed) dc.setForeground(dc.getBlack());
        else b.setDrawingColor(dc, SLOT_BACK, false, true);
        dc.fillRect(inner);
        if (!pressed) b.draw3dBorder(dc, inner, 0, 1);
        black();
        dc.drawRect(box);
        if (!hilited()) return;
        const int32_t x = box.x, y = box.y;
        const CXPoint down[4] = {at(x + 2, y + 3), at(x + 3, y + 3), at(x + 9, y + 9), at(x + 10, y + 9)};
        const CXPoint up[4] = {at(x + 2, y + 9), at(x + 3, y + 9), at(x + 9, y + 3), at(x + 10, y + 3)};
        dc.setForeground(pressed ? dc.getWhite() : dc.getBlack());
        dc.drawLines(down, 4);
        dc.drawLines(up, 4);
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
        const bool macGray = macLook() && flag(OF_DISABLED);
        if (macLook() && !macGray) {
            // The built-in picture for the state, centred at (x+6, y-1).
            if (CXImage *picture = CXButton::radioImage(hilited(), pressedInside()))
                picture->drawCentered(dc, clamp16(x + 6), clamp16(y - 1));
            return;
        }
        const CXRect circle{x, int16_t(y - 7), 12, 12};
        if (!flag(OF_DISABLED)) fillInside(circle, true);
        if (macGray) {
            dc.setForeground(dc.getGray());
            dc.drawArc(circle, 0, 360);
        } else {
            b.setDrawingColor(dc, SLOT_BOTTOM, false, true);
            dc.drawArc(circle, 45, 180);
            b.setDrawingColor(dc, SLOT_TOP, false, true);
            dc.drawArc(circle, 225, 180);
        }
        if (!hilited()) return;
        uint16_t own = 0;
        if (macGray) dc.setForeground(dc.getGray());
        else if (b.findColorIndex(SLOT_HILITE, own) || b.findPatternIndex(SLOT_HILITE, own))
            b.setDrawingColor(dc, SLOT_HILITE, false, true);
        else if (flag(OF_DISABLED)) b.setDrawingColor(dc, SLOT_BOTTOM, false, true);
        else if (armed() && menuLook()) dc.setForeground(dc.getWhite());
        else dc.setForeground(dc.getBlack());
        const CXRect dot[2] = {{int16_t(x + 4), int16_t(y - 2), 4, 2}, {int16_t(x + 5), int16_t(y - 3), 2, 4}};
        dc.fillRects(dot, 2);
        dc.setFillStyle(FILL_SOLID, 0, 0, 0);
    }

    // The inside of a check box or radio circle: the button's own
    // background colour or pattern when it has one, else gray while
    // pressed inside, else white.  A pattern is not left for the tick.
    void fillInside(const CXRect &area, bool round) {
        uint16_t own = 0;
        if (b.findColorIndex(SLOT_BACK, own) || b.findPatternIndex(SLOT_BACK, own))
            b.setDrawingColor(dc, SLOT_BACK, false, true);
        else dc.setForeground(pressedInside() ? dc.getGray() : dc.getWhite());
        if (round) dc.fillArc(area, 0, 360);
        else dc.fillRect(area);
        dc.setFillStyle(FILL_SOLID, 0, 0, 0);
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
            if (b.menuMode == MM_OPTION) {
                optionMark();
                return;
            }
            if (b.menuMode == MM_COMBOBOX) {
                comboMark();
                return;
            }
            if (b.menuMode == MM_CASCADE) {
                cascadeMark();
                // A cascade item of a menu takes the standard border too.
                if (!flag(BF_AUTO_ARM)) return;
                break;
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
        if (macPush()) {
            macFrame();
        } else if (sunken) {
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

    // The Windows 95 focus rectangle, dashed 1 on 1 off: around a check
    // box's or radio button's one-line label, else 3 inside the face.
    void focusRectangle() {
        if (lookAndFeel != LOOK_WIN95 || !focused() || flag(BF_AUTO_ARM) || menuLook()) return;
        const CXRect box = isMark() && textBox.width ? textBox : shrink(faceArea.width ? faceArea : r, 3);
        if (box.width < 2 || box.height < 2) return;
        static const uint8_t dashes[2] = {1, 1};
        b.setDrawingColor(dc, SLOT_FOCUS, false, true);
        dc.setDashes(0, dashes, 2);
        dc.setLineAttributes(0, LINE_ON_OFF_DASH, CAP_BUTT, JOIN_MITER);
        dc.drawRect(box);
        dc.setLineAttributes(0, LINE_SOLID, CAP_BUTT, JOIN_MITER);
    }

    // --- Menu indicators

    // The option menu's indicator: a raised bar at the right (Motif and
    // Presentation Manager), the Macintosh list box, or the Windows 95
    // combo box square.
    void optionMark() {
        if (lookAndFeel == LOOK_WIN95) {
            comboMark();
            return;
        }
        if (macLook()) {
            macListBox();
            return;
        }
        const int32_t bw = b.borderWidth;
        const CXRect bar{clamp16(int32_t(r.x) + r.width - OPTION_BAR_INSET - bw),
                         clamp16(int32_t(r.y) + (int32_t(r.height) - OPTION_BAR_HEIGHT) / 2),
                         uint16_t(OPTION_BAR_WIDTH), uint16_t(OPTION_BAR_HEIGHT)};
        if (flag(OF_3D)) {
            b.draw3dBorder(dc, bar, 0, 2);
            b.draw3dBorder(dc, r, 0, b.borderWidth);
        } else {
            b.drawBorder(dc, bar, 2);
            b.drawBorder(dc, r, b.borderWidth);
        }
    }

    // The square (the height wide) at the right inside the border.
    CXRect rightSquare(int32_t inset) const {
        const int32_t side = std::max<int32_t>(0, std::min<int32_t>(r.height, r.width) - 2 * inset);
        return CXRect{clamp16(int32_t(r.x) + r.width - inset - side), clamp16(int32_t(r.y) + inset), uint16_t(side),
                      uint16_t(side)};
    }

    void comboMark() {
        if (macLook()) {
            macListBox();
            return;
        }
        const CXRect square = rightSquare(b.borderWidth);
        if (lookAndFeel == LOOK_WIN95) {
            b.drawArrow(dc, square.x, square.y, square.width, CX_ARROW_DOWN, true, b.isMenuOpen());
        } else {
            b.setDrawingColor(dc, SLOT_BACK, false, true);
            dc.fillRect(square);
            const int32_t size = int32_t(r.height) - 2 * b.borderWidth - 6;
            if (size > 0)
                b.drawArrow(dc, clamp16(square.x + (square.width - size) / 2),
                            clamp16(square.y + (square.height - size) / 2), uint16_t(size), CX_ARROW_DOWN, false,
                            b.isMenuOpen());
        }
        b.draw3dBorder(dc, r, 2, b.borderWidth);
    }

    // The cascade item's arrow pointing right at the submenu.
    void cascadeMark() {
        const int32_t h = r.height;
        const int32_t right = int32_t(r.x) + r.width - 1;
        const int32_t cy = int32_t(r.y) + h / 2;
        if (lookAndFeel == LF_MOTIF) {
            const int32_t tip = right - h / 4 - 1, base = tip - (h / 2 - 3), half = h / 4 - 2;
            if (half > 0 && base < tip) {
                if (focused() || b.getStateBit(BST_ENGAGED)) {
                    const CXPoint fill[3] = {at(base, cy - half), at(tip, cy), at(base, cy + half)};
                    b.setDrawingColor(dc, SLOT_HILITE, false, true);
                    dc.fillPolygon(fill, 3);
                }
                // One outline per unit of border width, each 1 further in.
                for (int32_t i = 0; i < std::max<int32_t>(1, b.borderWidth) && i < half && base + i < tip - i; ++i) {
                    const CXPoint outline[4] = {at(base + i, cy + half - i), at(base + i, cy - half + i),
                                                at(tip - i, cy), at(base + i, cy + half - i)};
                    b.setDrawingColor(dc, SLOT_TOP, false, true);
                    dc.drawLines(outline, 3);
                    b.setDrawingColor(dc, SLOT_BOTTOM, false, true);
                    dc.drawLines(outline + 2, 2);
                }
            }
        } else {
            const CXPoint arrow[3] = {at(right - 13, cy - 4), at(right - 9, cy), at(right - 13, cy + 4)};
            textColour();
            dc.fillPolygon(arrow, 3);
            dc.setFillStyle(FILL_SOLID, 0, 0, 0);
        }
        if (flag(OF_SHOW_BORDER)) b.draw3dBorder(dc, r, 0, b.borderWidth);
    }

    static CXPoint at(int32_t x, int32_t y) { return CXPoint{clamp16(x), clamp16(y)}; }

    // --- The Macintosh look

    // Two black rounds and an inner edge in the bottom colour.
    void macDefaultRing() {
        black();
        cutCornerOutline(dc, r, MAC_RING_CUT);
        cutCornerOutline(dc, shrink(r, 1), MAC_RING_CUT);
        b.setDrawingColor(dc, SLOT_BOTTOM, false, true);
        cutCornerOutline(dc, shrink(r, 2), MAC_RING_CUT - 1);
    }

    // The push button's frame: a black round and a 1-pixel bevel inside
    // it, sunken while the button shows hilited.
    void macFrame() {
        black();
        cutCornerOutline(dc, r, MAC_FRAME_CUT);
        if (r.width < 8 || r.height < 8) return;
        const int16_t l = clamp16(r.x + 1), t = clamp16(r.y + 1);
        const int16_t rt = clamp16(int32_t(r.x) + r.width - 2), bt = clamp16(int32_t(r.y) + r.height - 2);
        b.setDrawingColor(dc, hilited() ? SLOT_BOTTOM : SLOT_TOP, false, true);
        dc.drawLine(clamp16(l + 1), t, clamp16(rt - 1), t);
        dc.drawLine(l, clamp16(t + 1), l, clamp16(bt - 1));
        b.setDrawingColor(dc, hilited() ? SLOT_TOP : SLOT_BOTTOM, false, true);
        dc.drawLine(clamp16(l + 1), bt, clamp16(rt - 1), bt);
        dc.drawLine(rt, clamp16(t + 1), rt, clamp16(bt - 1));
    }

    // A black round 1 pixel in from the right and bottom, with a drop
    // shadow line under and beside it.
    void macRoundBox(const CXRect &area) {
        if (area.width < 2 || area.height < 2) return;
        const CXRect outline{area.x, area.y, uint16_t(area.width - 1), uint16_t(area.height - 1)};
        black();
        cutCornerOutline(dc, outline, MAC_FRAME_CUT);
        const int16_t right = clamp16(int32_t(area.x) + area.width - 1);
        const int16_t bottom = clamp16(int32_t(area.y) + area.height - 1);
        dc.drawLine(clamp16(area.x + MAC_FRAME_CUT), bottom, right, bottom);
        dc.drawLine(right, clamp16(area.y + MAC_FRAME_CUT), right, bottom);
    }

    // The up and down arrows of a list box, side by side with the text
    // part over a dividing line.
    void macArrowBox(const CXRect &square) {
        if (square.width < 8 || square.height < 12) return;
        black();
        dc.drawLine(square.x, clamp16(square.y + 1), square.x, clamp16(int32_t(square.y) + square.height - 3));
        const int32_t cx = int32_t(square.x) + square.width / 2, cy = int32_t(square.y) + square.height / 2;
        const CXPoint up[3] = {at(cx - 3, cy - 2), at(cx, cy - 5), at(cx + 3, cy - 2)};
        const CXPoint down[3] = {at(cx - 3, cy + 2), at(cx, cy + 5), at(cx + 3, cy + 2)};
        dc.fillPolygon(up, 3);
        dc.fillPolygon(down, 3);
    }

    // An option or combo button of the Macintosh look: the text part with
    // its bevel, the round box around all of it and the arrow box.
    void macListBox() {
        const CXRect square = rightSquare(0);
        const CXRect text{r.x, r.y, uint16_t(r.width - square.width), r.height};
        if (text.width > 2 && text.height > 2) b.draw3dBorder(dc, shrink(text, 1), 0, 1);
        macRoundBox(r);
        macArrowBox(square);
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
        CXImage *icon = flag(BF_SHOW_ICON) ? b.stateIconImage() : nullptr;
        int32_t iconX = cx, iconY = cy;
        label(cx, cy, icon, iconX, iconY);
        if (b.labelWidth && flag(BF_SHOW_NAME)) {
            // The name stands beside the label's first line.
            const int32_t total = std::max<int32_t>(1, ascent + descent);
            const int32_t y = labelDrawn ? firstBaseline : cy - total / 2 + ascent + descent - 2;
            textColour();
            dc.drawText(clamp16(int32_t(b.rect.x) + b.leftMargin), clamp16(y), b.name.data(),
                        uint32_t(b.name.size()), font, false);
        }
        if (isMark() && !flag(BF_SHOW_ICON) && !(flag(BF_SHOW_HILITE) && !hilited())) {
            if (style == BS_CHECKBOX) checkMark();
            else radioMark();
        }
        focusRectangle();
        // A missing icon draws nothing.
        if (icon) icon->drawIcon(dc, clamp16(iconX + pressedOffset), clamp16(iconY + pressedOffset));
        border(shadowArea);
    }
};

void CXButton::drawMacListBox(CXDC &dc, const CXRect &area) {
    CXButtonDraw drawing(*this, dc);
    drawing.r = area;
    drawing.macListBox();
}

void CXButton::draw(CXDC &dc, const CXRect &dirty) {
    if (screen && ink != CX_INK_SRC_COPY) screen->setFunction(ink);
    if (comboField) drawComboBox(dc, dirty);
    else CXButtonDraw(*this, dc).draw();
    if (screen && ink != CX_INK_SRC_COPY) screen->setFunction(CX_INK_SRC_COPY);
}
