// STAND-IN: the button's per-card state (CXButton), until the buttons are
// built.  Each entry is the button operation of the same name, doing the
// least its callers need; tests may swap single entries for forms of their
// own and put buttonStandinDefaults back.  Delete this file when CXButton
// lands and call the button itself.
#pragma once

#include <cstdint>

class CXObject;

struct CXButtonStandin {
    // CXButton::getFamily: the radio family number (none, 0, yet).
    uint16_t (*getFamily)(CXObject *button);
    // CXButton::getCardHilite, CXButton::setCardHilite: whether the button
    // is hilited on the card (0: the current card), and setting it.  The
    // minimal button answers its hilite state bit and keeps no per-card one.
    bool (*getCardHilite)(CXObject *button, uint32_t cardId);
    void (*setCardHilite)(CXObject *button, uint32_t cardId, bool on);
    // CXButton::setDefault: draws the button as the card's default button
    // (on) or as the default while another has the focus (off).
    void (*setDefault)(CXObject *button, bool on);
};

extern CXButtonStandin buttonStandin;
extern const CXButtonStandin buttonStandinDefaults;
