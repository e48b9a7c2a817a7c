// The combo box: a combobox menu button's editable line beside its
// drop-down square, made and placed with the button, given the presses on
// its text part and the keys, and keeping its text as the button's label.
#include "CXButton.h"

#include "CXCard.h"
#include "CXDC.h"
#include "CXField.h"
#include "CXGeometry.h"
#include "CXGlobals.h"
#include "CXStartup.h"
#include "CXTools.h"
#include "CXUndoLog.h"

#include <algorithm>

namespace {

constexpr uint16_t SLOT_BACK = 1;
constexpr uint16_t LOOK_WIN95 = 4;
// The sunken bevel around the whole box, and the raised one of the
// Windows 95 square.
constexpr uint16_t BEVEL_RAISED = 0;
constexpr uint16_t BEVEL_SUNKEN = 2;
constexpr uint16_t WIN95_SQUARE_BEVEL = 2;

CXTextSpan spanOf(const std::string &text) { return CXTextSpan(text.data(), uint32_t(text.size())); }

}  // namespace

// While the field handles a key or a press, a handler may take the field
// away (a new menuMode or style): it is only retired then, and goes when
// the outermost call returns.
struct CXComboCall {
    CXButton &b;
    explicit CXComboCall(CXButton &button) : b(button) { ++b.comboBusy; }
    ~CXComboCall() {
        if (--b.comboBusy > 0 || !b.retiredCombo) return;
        delete b.retiredCombo;
        b.retiredCombo = nullptr;
    }
    CXComboCall(const CXComboCall &) = delete;
    CXComboCall &operator=(const CXComboCall &) = delete;
};

bool CXButton::buildsListMenu() const {
    return menuMode == MM_COMBOBOX || (menuMode == MM_OPTION && lookAndFeel == LOOK_WIN95);
}

CXRect CXButton::comboFieldRect() const {
    const CXRect inner = rectInset(rect, int16_t(std::min<int32_t>(borderWidth, INT16_MAX)));
    const int32_t square = int32_t(rect.height) + (lookAndFeel == LF_MACINTOSH ? 5 : 0);
    CXRect r = inner;
    r.width = uint16_t(std::max<int32_t>(0, int32_t(inner.width) - square));
    return r;
}

void CXButton::createComboBox() {
    if (comboField || openCount == 0) return;
    comboField = new CXField;
    comboField->initComboBox(this, spanOf(label.value_or(std::string())));
    comboField->setRect(comboFieldRect());
    comboField->open();
}

void CXButton::destroyComboBox() {
    if (!comboField) return;
    updateLabelFromField();
    CXField *field = comboField;
    comboField = nullptr;
    setState(false, BST_PASSED_ON);
    // The undo log must not hold edits of a field that is gone.
    if (undoLog) undoLog->forget(field);
    while (field->getOpenCount() > 0) field->close();
    if (comboBusy > 0) {
        delete retiredCombo;
        retiredCombo = field;
    } else {
        delete field;
    }
}

void CXButton::updateLabelFromField() {
    if (!comboField) return;
    const std::string shown = comboField->getText(0);
    if (shown.empty()) label.reset();
    else label = shown;
    setFlag(label.has_value(), BF_HAS_LABEL);
}

void CXButton::showComboText(const std::string &shown) {
    if (!comboField) return;
    comboField->setText(0, spanOf(shown), false);
    if (openCount > 0) comboField->redrawRect(comboField->getRect(), false);
}

bool CXButton::resetLabel() {
    if (menuMode != MM_OPTION && menuMode != MM_COMBOBOX) return false;
    const std::optional<std::string> before = label;
    std::string line;
    if (text) {
        size_t start = 0, end = 0;
        getHistoryLine(start, end);
        line = text->substr(start, end - start);
    }
    if (line.empty()) label.reset();
    else label = line;
    setFlag(label.has_value(), BF_HAS_LABEL);
    showComboText(line);
    return label != before;
}

void CXButton::setRect(const CXRect &r) {
    const bool resized = r.width != rect.width || r.height != rect.height;
    CXControl::setRect(r);
    if (comboField) comboField->setRect(comboFieldRect());
    // A built menu is laid out for the old size; a pulldown's is built
    // again at once, as its Control keys work before it opens.  A move
    // keeps it (the items of a scrolling menu move).
    if (!(builtMenu || builtStack) || isMenuOpen() || !resized) return;
    releaseMenu(true);
}

bool CXButton::inComboText(int16_t x, int16_t y) const {
    return comboField && rectContainsPoint(rect, x, y) && int32_t(x) < int32_t(rect.x) + rect.width - rect.height;
}

bool CXButton::comboMouseDown(uint16_t button) {
    CXComboCall call(*this);
    if (button != 1) {
        sendMessageWithNumber("mouseDown", button);
        return true;
    }
    // The button holds the card's focus for the field, so that typed keys
    // come through it; the press then places the caret.
    if ((flags & OF_TRAVERSAL) && !(state & CS_KEY_FOCUS)) {
        if (CXCard *card = shownCard()) card->setKeyFocus(this);
        if (!stillShown()) return true;
    }
    if (!comboField) return true;
    setState(true, BST_PASSED_ON);
    comboField->onMouseDown(button);
    return true;
}

bool CXButton::comboMouseUp(uint16_t button) {
    CXComboCall call(*this);
    setState(false, BST_PASSED_ON | BST_ENGAGED | CS_PRESSED);
    if (!comboField) return true;
    comboField->onMouseUp(button);
    return true;
}

bool CXButton::comboMouseMove(int16_t x, int16_t y) {
    if (!comboField) return false;
    // Moves off the text part still reach a field showing its I-beam, so
    // that it gives the cursor back.
    const bool onField = (state & BST_PASSED_ON) || inComboText(x, y);
    if (!onField && !comboField->getStateBit(FS_IBEAM)) return false;
    CXComboCall call(*this);
    lastMouseX = x;
    lastMouseY = y;
    comboField->onMouseMove(x, y);
    return onField;
}

void CXButton::comboMouseLeave() {
    if (comboField) comboField->onMouseLeave();
}

bool CXButton::comboKeyDown(CXTextSpan keyText, uint32_t keysym) {
    CXComboCall call(*this);
    return comboField->onKeyDown(keyText, keysym);
}

bool CXButton::comboKeyUp(CXTextSpan keyText, uint32_t keysym) {
    CXComboCall call(*this);
    return comboField->onKeyUp(keyText, keysym);
}

// A double click on the combo box's text part selects there as in any
// field.
bool CXButton::onDoubleDown(uint16_t button) {
    if (!comboField || stackEffectiveTool(getStack()) != T_BROWSE || !inComboText(lastMouseX, lastMouseY))
        return CXControl::onDoubleDown(button);
    CXComboCall call(*this);
    setState(true, BST_PASSED_ON);
    comboField->onDoubleDown(button);
    return true;
}

bool CXButton::onDoubleUp(uint16_t button) {
    if (!comboField || !(state & BST_PASSED_ON)) return CXControl::onDoubleUp(button);
    CXComboCall call(*this);
    setState(false, BST_PASSED_ON | BST_ENGAGED | CS_PRESSED);
    comboField->onDoubleUp(button);
    return true;
}

void CXButton::focusComboField(bool on) {
    if (!comboField) return;
    CXComboCall call(*this);
    if (on) {
        comboField->takeKeyFocus();
        if (comboField) comboField->selectRange(0, comboField->getTextSize());
        return;
    }
    comboField->dropKeyFocus();
    if (comboField) CXField::unselectText(comboField, false, false);
}

void CXButton::drawComboMark(CXDC &dc, const CXRect &area) {
    // The Macintosh look frames the field as its option buttons: the round
    // box with the up and down arrows at the right.
    if (lookAndFeel == LF_MACINTOSH) {
        drawMacListBox(dc, area);
        return;
    }
    const int32_t side = std::min<int32_t>(area.height, area.width);
    const CXRect square{int16_t(std::max<int32_t>(INT16_MIN, int32_t(area.x) + area.width - side)), area.y,
                        uint16_t(side), area.height};
    const int32_t bevel = std::min<int32_t>(borderWidth, side / 2);
    const CXRect inside = rectInset(square, int16_t(bevel));
    setDrawingColor(dc, SLOT_BACK, false, true);
    dc.fillRect(inside);
    if (lookAndFeel == LOOK_WIN95) draw3dBorder(dc, inside, BEVEL_RAISED, WIN95_SQUARE_BEVEL);
    // The arrow leaves room for the bevels; a box too small shows none.
    const int32_t arrow = int32_t(area.height) - 2 * int32_t(borderWidth) - 6;
    if (arrow > 0) {
        const int32_t x = int32_t(square.x) + (int32_t(square.width) - arrow) / 2;
        const int32_t y = int32_t(square.y) + (int32_t(square.height) - arrow) / 2;
        drawArrow(dc, int16_t(x), int16_t(y), uint16_t(arrow), CX_ARROW_DOWN, false, isMenuOpen());
    }
    draw3dBorder(dc, area, BEVEL_SUNKEN, borderWidth);
}

void CXButton::drawComboBox(CXDC &dc, const CXRect &dirty) {
    if (comboField) comboField->draw(dc, dirty);
    drawComboMark(dc, rect);
}
