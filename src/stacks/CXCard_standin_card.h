// Minimal forms of what the card calls in modules that are still being
// written: fields, buttons, the
// stack's control list as the card's copies use it, the stack window's
// update, the tool tip and the clipboard's card slot.  Each entry
// of cardStandins does the least the card needs and is named after the
// operation the full module provides; the merge replaces the calls.  Tests
// may swap single entries for forms of their own.
#pragma once

#include "CXTypes.h"

#include <cstdint>
#include <string>

class CXCard;
class CXObject;
class CXStack;

struct CXCardStandins {
    // --- Fields (CXField)

    // CXField::find with the card id, the search state staying with the
    // find command: true when the field found the text.
    bool (*findInField)(CXObject *field, uint32_t cardId);

    // Before the focus leaves the control: when it is the selected field
    // and not a list field, its text selection goes (CXField::unselectText).
    void (*releaseFieldSelection)(CXObject *control);

    // --- Buttons (CXButton)

    uint16_t (*getFamily)(CXObject *button);
    bool (*getCardHilite)(CXObject *button, uint32_t cardId);
    void (*setDefault)(CXObject *button, bool on);

    // --- The stack (CXStack)

    // appendControl, removeControl: the stack's list of controls.
    void (*appendControl)(CXStack *stack, CXObject *control);
    void (*removeControl)(CXStack *stack, CXObject *control);
    // The object's effective text font, size and style, looked up in its
    // stack's font table; false when it has none.
    bool (*effectiveFont)(CXObject *object, std::string &name, uint16_t &size, uint16_t &style);
    // Updates the area of the stack window.
    void (*updateRect)(CXStack *stack, const CXRect &area);

    // --- The tool tip (CXTooltip::dismiss)

    void (*dismissTooltip)();

    // --- The clipboard (CXClipStore)

    // Takes the card (detached) as the clipboard's content.
    void (*putCard)(CXCard *card, uint32_t window);
};

extern CXCardStandins cardStandins;
// The minimal forms, to put entries back after a test swapped them.
extern const CXCardStandins cardStandinDefaults;
