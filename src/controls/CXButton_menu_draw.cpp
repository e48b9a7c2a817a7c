// Drawing one level of a built menu as its window shows it: the face and
// bevel, each item's name with its mnemonic underline, accelerator text,
// check or radio mark and submenu arrow, the focused item lit, separators
// as engraved lines and disabled items grayed.
#include "CXButton.h"

#include "CXDC.h"
#include "CXDispatch.h"
#include "CXGlobals.h"
#include "CXMenu.h"

#include <algorithm>
#include <climits>

namespace {

// Paints one level of a built menu in its window's own coordinates. The item rectangles come from
// the layout made in CXMenu::build, and only the scroll offset is applied here. Order matters: the
// background is filled first, each item's lit band goes under its text and marks, and the bevel
// comes last. The mark and the arrow use the foreground color chosen for the item's text.
// Positions are summed in 32 bits and clamped to 16 just before they are drawn.
constexpr uint16_t SLOT_FORE = 0;
constexpr uint16_t SLOT_BACK = 1;
constexpr uint16_t SLOT_TOP = 4;
constexpr uint16_t SLOT_BOTTOM = 5;
constexpr uint32_t STYLE_CHECKBOX = 3;
constexpr uint32_t STYLE_RADIO = 4;
constexpr int32_t MARK_SIZE = 9;
constexpr int32_t ARROW_SIZE = 4;

// Clamping keeps a far-off coordinate at the edge: 40000 becomes 32767, where a plain cast would
// wrap to -25536.
int16_t clamp16(int32_t v) { return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }
uint16_t size16(int32_t v) { return uint16_t(std::clamp<int32_t>(v, 0, UINT16_MAX)); }

}  // namespace

void CXButton::drawMenuLevel(CXDC &dc, const CXMenuShown &shown) {
    if (!builtMenu || shown.level >= builtMenu->getLevels().size()) return;
    const CXMenuLevel &level = builtMenu->level(shown.level);
    const CXRect whole{0, 0, shown.place.width, shown.place.height};
    setDrawingColor(dc, SLOT_BACK, false, true);
    dc.fillRect(whole);
    std::string family;
    uint16_t size = 0, style = 0;
    effectiveFont(family, size, style);
    const CXTextSpan familySpan(family.data(), uint32_t(family.size()));
    CXFont *font = dispatcher ? dispatcher->getFont(familySpan, size, style, false) : nullptr;
    dc.setFont(familySpan, size, style, font);
    int16_t ascent = 0, descent = 0;
    // The same metrics gave findMenu its line height, so the baseline below fits the laid-out
    // items.
    getFontMetrics(ascent, descent);
    // One check or radio item indents every name in the level so that they line up: with
    // leftMargin 4 the text starts at 21 instead of 4.
    const bool marks = std::any_of(level.items.begin(), level.items.end(), [](const CXMenuItem &item) {
        return !item.isSeparator() && (item.style() == STYLE_CHECKBOX || item.style() == STYLE_RADIO);
    });
    const int32_t textLeft = leftMargin + (marks ? leftMargin + 13 : 0);
    for (size_t i = 0; i < level.items.size(); ++i) {
        const CXMenuItem &item = level.items[i];
        if (item.height == 0) continue;
        // Scrolling moves items up: y 50, height 18 and scroll 60 give top -10, partly visible and
        // drawn; scroll 68 gives -18 and the item is skipped.
        const int32_t top = item.y - shown.scroll;
        if (top + item.height <= 0 || top >= shown.place.height) continue;
        const int32_t left = item.x, right = item.x + item.width;
        if (item.isSeparator()) {
            setDrawingColor(dc, SLOT_BOTTOM, false, true);
            dc.drawLine(clamp16(left), clamp16(top), clamp16(right - 1), clamp16(top));
            setDrawingColor(dc, SLOT_TOP, false, true);
            dc.drawLine(clamp16(left), clamp16(top + 1), clamp16(right - 1), clamp16(top + 1));
            continue;
        }
        const bool lit = shown.level == focusLevel && int32_t(i) == focusItem;
        if (lit) {
            setDrawingColor(dc, SLOT_BACK, true, true);
            dc.fillRect(CXRect{clamp16(left), clamp16(top), size16(item.width), size16(item.height)});
        }
        // Gray wins over the lit color, though a disabled item with the focus still has its band.
        if (item.isDisabled()) dc.setForeground(dc.getGray());
        else setDrawingColor(dc, SLOT_FORE, lit, true);
        const int32_t baseline = top + 2 + ascent;
        const int32_t textX = left + textLeft;
        dc.drawText(clamp16(textX), clamp16(baseline), item.name.data(), uint32_t(item.name.size()), font, false);
        // mnemonic counts from 1 and 0 means none: for 6 in "Save As" the first 5 characters are
        // measured and the A is underlined.
        if (item.mnemonic > 0 && item.mnemonic <= item.name.size() && lookAndFeel != LF_MACINTOSH) {
            const int32_t at = textX + dc.textWidth(font, item.name.data(), uint32_t(item.mnemonic - 1));
            const int32_t width = dc.textWidth(font, item.name.data() + item.mnemonic - 1, 1);
            dc.drawLine(clamp16(at), clamp16(baseline + 2), clamp16(at + width - 1), clamp16(baseline + 2));
        }
        if (!item.acceleratorText.empty()) {
            const int32_t width =
                dc.textWidth(font, item.acceleratorText.data(), uint32_t(item.acceleratorText.size()));
            dc.drawText(clamp16(right - rightMargin - width), clamp16(baseline), item.acceleratorText.data(),
                        uint32_t(item.acceleratorText.size()), font, false);
        }
        const int32_t middle = top + item.height / 2;
        if (item.hilited && (item.style() == STYLE_CHECKBOX || item.style() == STYLE_RADIO)) {
            const CXRect mark{clamp16(left + leftMargin), clamp16(middle - MARK_SIZE / 2), uint16_t(MARK_SIZE),
                              uint16_t(MARK_SIZE)};
            if (item.style() == STYLE_RADIO) dc.fillArc(mark, 0, 360);
            else dc.fillRect(mark);
        }
        // A negative submenu means none. With tip 116 and middle 49 the corners are (112,45),
        // (116,49) and (112,53).
        if (item.submenu >= 0) {
            const int32_t tip = right - rightMargin;
            const CXPoint arrow[3] = {{clamp16(tip - ARROW_SIZE), clamp16(middle - ARROW_SIZE)},
                                      {clamp16(tip), clamp16(middle)},
                                      {clamp16(tip - ARROW_SIZE), clamp16(middle + ARROW_SIZE)}};
            dc.fillPolygon(arrow, 3);
        }
    }
    // Drawn last so that no item covers it; the width must match metrics.border in findMenu, which
    // the layout was given.
    draw3dBorder(dc, whole, 0, uint16_t(lookAndFeel == LF_MACINTOSH ? 1 : 2));
}

