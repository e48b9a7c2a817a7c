// The user's pointer on a card as the display reports it, for tests that
// press, move, release and double-click through the card's own handling.
#pragma once

#include "CXCard.h"
#include "CXGlobals.h"

#include <cstdint>
#include <vector>

// One step of the user: press, move, release, double click.
struct PointerStep {
    char what;  // 'p' press, 'm' move, 'r' release, 'd' double click
    int16_t x = 0, y = 0;
};

// Plays the steps with button 1, keeping the last pointer position and the
// button state as the display does.
inline void playOnCard(CXCard *card, const std::vector<PointerStep> &steps) {
    for (const PointerStep &s : steps) {
        if (s.what == 'm' || s.what == 'p') {
            mouseX = s.x;
            mouseY = s.y;
            card->onMouseMove(s.x, s.y);
        }
        if (s.what == 'p') {
            buttonState = 1;
            card->onMouseDown(1);
        } else if (s.what == 'r') {
            buttonState = 0;
            card->onMouseUp(1);
        } else if (s.what == 'd') {
            card->onDoubleDown(1);
            card->onDoubleUp(1);
        }
    }
}
