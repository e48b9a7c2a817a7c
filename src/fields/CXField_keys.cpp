// The keyboard in a field: the two key-binding tables (standard and emacs)
// that give each key and modifier state an editing function code, and the
// key handler that lets the scripts see a key before the field edits with it.
#include "CXField.h"

#include "CXCard.h"
#include "CXGlobalProperties.h"
#include "CXGlobals.h"
#include "CXStack.h"

#include <string>

namespace {

constexpr uint32_t KEY_TAB = 0xFF09, KEY_RETURN = 0xFF0D, KEY_ENTER = 0xFF8D;
constexpr uint32_t KEY_LEFT = 0xFF51, KEY_DOWN = 0xFF54;

// One key: its function codes with no modifier (or Shift alone), Control,
// Alt, and Control with Alt.  A table ends with keysym 0.
struct KeyBinding {
    uint32_t keysym;
    uint8_t codes[4];
};

// Letter keys take one row for the lower- and the upper-case keysym.
#define CX_LETTER(c, a, b, d, e) {uint32_t(c), {a, b, d, e}}, {uint32_t(c) - 0x20, {a, b, d, e}}

const KeyBinding standardBindings[] = {
    {0xFF50, {27, 30, 30, 12}},       // Home
    {0xFF51, {17, 18, 17, 15}},       // Left
    {0xFF52, {21, 30, 21, 15}},       // Up
    {0xFF53, {19, 20, 19, 14}},       // Right
    {0xFF54, {22, 34, 22, 14}},       // Down
    {0xFF55, {23, 23, 23, 23}},       // Prior
    {0xFF56, {24, 24, 24, 24}},       // Next
    {0xFF60, {26, 13, 26, 13}},       // Select
    {0xFF57, {31, 34, 34, 13}},       // End
    {0xFF08, {1, 2, 6, 0}},           // BackSpace
    {0xFFFF, {3, 4, 6, 0}},           // Delete
    {0xFF63, {10, 9, 0, 0}},          // Insert
    {0xFF09, {11, 11, 11, 11}},       // Tab
    {0xFF0D, {16, 14, 16, 14}},       // Return
    {0xFF8D, {16, 14, 16, 14}},       // KP_Enter
    CX_LETTER('b', 0, 17, 0, 18),
    CX_LETTER('c', 0, 9, 0, 0),
    CX_LETTER('d', 0, 3, 0, 0),
    CX_LETTER('e', 0, 31, 0, 0),
    CX_LETTER('h', 0, 1, 0, 2),
    CX_LETTER('k', 0, 8, 0, 0),
    CX_LETTER('l', 0, 35, 0, 0),
    CX_LETTER('n', 0, 22, 0, 22),
    CX_LETTER('p', 0, 21, 0, 21),
    CX_LETTER('v', 0, 10, 0, 0),
    CX_LETTER('x', 0, 7, 0, 0),
    CX_LETTER('z', 0, 6, 0, 0),
    {0x5B, {0, 27, 29, 30}},          // bracketleft
    {0x5D, {0, 31, 33, 34}},          // bracketright
    {0x1004FF6A, {5, 5, 5, 5}},       // osfHelp
    {0x1004FF03, {7, 7, 7, 7}},       // osfCut
    {0x1004FF02, {9, 9, 9, 9}},       // osfCopy
    {0x1004FF04, {10, 10, 10, 10}},   // osfPaste
    {0x1004FF65, {6, 6, 6, 6}},       // osfUndo
    {0xFF1D, {36, 0, 0, 0}},          // pointer button 5
    {0xFF1C, {37, 0, 0, 0}},          // pointer button 4
    {0, {0, 0, 0, 0}},
};

const KeyBinding emacsBindings[] = {
    {0xFF50, {25, 12, 25, 12}},       // Home
    {0xFF51, {17, 18, 17, 15}},       // Left
    {0xFF52, {21, 15, 21, 15}},       // Up
    {0xFF53, {19, 20, 19, 14}},       // Right
    {0xFF54, {22, 14, 22, 14}},       // Down
    {0xFF55, {23, 23, 23, 23}},       // Prior
    {0xFF56, {24, 24, 24, 24}},       // Next
    {0xFF60, {26, 13, 26, 13}},       // Select
    {0xFF57, {26, 13, 26, 13}},       // End
    {0xFF08, {1, 2, 6, 0}},           // BackSpace
    {0xFFFF, {1, 2, 6, 0}},           // Delete
    {0xFF63, {10, 9, 0, 0}},          // Insert
    {0xFF09, {11, 11, 11, 11}},       // Tab
    {0xFF89, {11, 11, 11, 11}},       // KP_Tab
    {0xFF0D, {16, 14, 16, 14}},       // Return
    {0xFF8D, {16, 14, 16, 14}},       // KP_Enter
    CX_LETTER('a', 0, 27, 28, 29),
    CX_LETTER('b', 0, 17, 0, 18),
    CX_LETTER('d', 0, 3, 4, 0),
    CX_LETTER('e', 0, 31, 32, 33),
    CX_LETTER('f', 0, 19, 0, 20),
    CX_LETTER('h', 0, 1, 0, 2),
    CX_LETTER('k', 0, 8, 0, 0),
    CX_LETTER('l', 0, 35, 0, 0),
    CX_LETTER('n', 0, 22, 0, 22),
    CX_LETTER('p', 0, 21, 0, 21),
    CX_LETTER('v', 0, 24, 23, 30),
    CX_LETTER('y', 0, 10, 0, 0),
    {0x5B, {0, 27, 29, 30}},          // bracketleft
    {0x5D, {0, 31, 33, 34}},          // bracketright
    {0x1004FF6A, {5, 5, 5, 5}},       // osfHelp
    {0x1004FF03, {7, 7, 7, 7}},       // osfCut
    {0x1004FF02, {9, 9, 9, 9}},       // osfCopy
    {0x1004FF04, {10, 10, 10, 10}},   // osfPaste
    {0x1004FF65, {6, 6, 6, 6}},       // osfUndo
    {0xFF1D, {36, 0, 0, 0}},          // pointer button 5
    {0xFF1C, {37, 0, 0, 0}},          // pointer button 4
    {0, {0, 0, 0, 0}},
};

#undef CX_LETTER

// The codes the movement function moves the caret for.
bool isMovement(uint8_t code) { return code >= 17 && code <= 34; }

}  // namespace

uint8_t CXField::lookupKeyBinding(uint32_t keysym, uint16_t modifiers, bool emacs) {
    const unsigned column = (modifiers / 2) % 4;
    for (const KeyBinding *b = emacs ? emacsBindings : standardBindings; b->keysym != 0; ++b)
        if (b->keysym == keysym) return b->codes[column];
    return 0;
}

bool CXField::onKeyDown(CXTextSpan keyText, uint32_t keysym) {
    CXStack *stack = getStack();
    CXCard *card = stack ? stack->getCurrentCard() : nullptr;
    if (keysym == KEY_TAB || keysym == KEY_RETURN || keysym == KEY_ENTER) {
        const std::string number = std::to_string(keysym);
        if (sendMessageWithText("rawKeyDown", CXTextSpan(number)) == ES_NORMAL) return true;
        if (keysym == KEY_RETURN && sendMessage("returnInField") == ES_NORMAL) return true;
        if (keysym == KEY_ENTER && sendMessage("enterInField") == ES_NORMAL) return true;
    } else if (keysym >= KEY_LEFT && keysym <= KEY_DOWN && !textArrows) {
        return CXObject::onKeyDown(keyText, keysym);
    } else if (CXObject::onKeyDown(keyText, keysym)) {
        return true;
    }
    if (!paragraphs) return false;
    // The handlers may have gone to another card.
    if (!stillOn(card)) return true;
    const uint8_t code = lookupKeyBinding(keysym, modifierState, emacsKeyBindings);
    // A modified letter with no function, or a key that types nothing,
    // stays the stack's (navigation, menus).
    if (code == 0 && ((modifierState & (MS_CONTROL | MS_ALT)) || keyText.empty())) return false;
    if (flags & FF_LOCK_TEXT) {
        if (code == 11 || code == 36 || code == 37) runEditFunction(code, keyText);
        else moveCaretByFunction(isMovement(code) ? code : 0);
        return true;
    }
    if (code == 0 && stack) stack->hideCursor();
    runEditFunction(code, keyText);
    return true;
}
