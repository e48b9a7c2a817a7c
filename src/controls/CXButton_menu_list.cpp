// A list menu (a combobox's, and an option menu's in the Windows 95 look)
// as a menu stack: one locked list field of the button's lines, with its
// own scroll bar when there are more lines than menuLines.  Presses on that
// bar go to the stack and its thumb drags; the arrow keys and Return move
// through and pick the lines.
#include "CXButton.h"
#include "CXButton_keys.h"

#include "CXField.h"
#include "CXGeometry.h"
#include "CXGroup.h"
#include "CXStack.h"

#include <algorithm>
#include <climits>

void CXButton::makeListStack() {
    if (builtStack || !text) return;
    // A closing line end makes no empty last line; the text stays as it is.
    std::string_view lines = *text;
    if (!lines.empty() && lines.back() == '\n') lines.remove_suffix(1);
    const int64_t count = 1 + std::count(lines.begin(), lines.end(), '\n');
    int16_t ascent = 0, descent = 0;
    getFontMetrics(ascent, descent);
    const int32_t lineHeight = std::clamp<int32_t>(int32_t(ascent) + descent, 1, UINT16_MAX);
    // No line shown counts as one.
    const int64_t shownLines = std::max<int64_t>(1, menuLines);
    listScrolls = count > shownLines;
    // The stack stays within 16-bit sizes however long the list.
    const int32_t listHeight =
        int32_t(std::min<int64_t>((listScrolls ? shownLines : count) * lineHeight, UINT16_MAX - 6));
    builtStack = CXStack::makeMenuStack(this, rect.width, uint16_t(listHeight + 6));
    listField = new CXField;
    builtStack->addMenuItem(listField);
    listField->initMenuList(CXTextSpan(lines.data(), uint32_t(lines.size())), uint16_t(lineHeight), listScrolls);
    const int16_t inset = lookAndFeel == LF_MOTIF ? 2 : 1;
    listField->setRect(rectInset(CXRect{0, 0, rect.width, uint16_t(listHeight + 4)}, inset));
}

void CXButton::forgetListMenu() {
    listField = nullptr;
    listScrolls = false;
}

bool CXButton::passPressToList(uint16_t button) {
    CXStack *menu = builtStack;
    CXStack *stack = getStack();
    if (!listField || !listScrolls || !menu || !stack || menu->getMode() == 0) return false;
    if (menuMouseButton != 0 && button != menuMouseButton) return false;
    const CXPoint p = stack->mapPointTo(menu, CXPoint{lastMouseX, lastMouseY});
    if (!menu->pointInCard(p) || int32_t(p.x) < int32_t(menu->getRect().width) - defaultScrollbarWidth) return false;
    setState(true, BST_PASSED_ON);
    // The move makes the list the control under the pointer.
    menu->onMouseMove(p.x, p.y);
    if (stillShown() && isMenuOpen()) menu->onMouseDown(button);
    return true;
}

bool CXButton::passMoveToList(int16_t x, int16_t y) {
    if (!(state & BST_PASSED_ON) || !listField || !builtStack || builtStack->getMode() == 0) return false;
    CXStack *stack = getStack();
    if (!stack) return false;
    lastMouseX = x;
    lastMouseY = y;
    // The thumb follows the pointer wherever it goes.
    const CXPoint p = stack->mapPointTo(builtStack, CXPoint{x, y});
    builtStack->onMouseMove(p.x, p.y);
    return true;
}

bool CXButton::passReleaseToList(uint16_t button) {
    if (!(state & BST_PASSED_ON) || !listField) return false;
    setState(false, BST_PASSED_ON | BST_ENGAGED | CS_PRESSED);
    if (builtStack && builtStack->getMode() != 0) builtStack->onMouseUp(button);
    return true;
}

bool CXButton::listMenuKeyDown(uint32_t keysym) {
    if (!listField || !builtStack || builtStack->getMode() == 0) return false;
    switch (keysym) {
    case KEY_UP:
    case KEY_DOWN: listField->moveMenuListHilite(keysym == KEY_UP ? -1 : 1); return true;
    case ' ':
    case KEY_RETURN:
    case KEY_KP_ENTER: {
        std::string line;
        uint16_t number = 0;
        const bool picked = listField->menuListPick(line, number);
        closeMenu(false, true);
        if (picked && stillShown()) takePick(line, number);
        if (stillShown()) redraw(false);
        return true;
    }
    default: return false;
    }
}
