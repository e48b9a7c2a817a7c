// Menu windows: the unmanaged windows one level of an open menu shows in,
// placed on the screen, drawn through the drawing device into a pixmap that
// the server then keeps on screen by itself (exposures need no answer).
#pragma once

#include "CXTypes.h"

#include <cstdint>
#include <functional>

class CXDC;

namespace CXMenuWindow {

// Whether menus can have windows: an X display is open and the engine runs
// with a user interface.
bool available();
// The screen's size; 0 by 0 without a display.
void screenSize(int32_t &width, int32_t &height);
// A new override-redirect, save-under window at the place (screen
// coordinates), mapped and raised, named title; 0 without a display or
// when the place is empty.
CXWindow open(const CXRect &place, const char *title);
// Moves and sizes the window to the place.
void move(CXWindow window, const CXRect &place);
// Draws the window's contents with paint, which draws at 0,0 through the
// device it is given (the window's size), and shows them at once.
void draw(CXWindow window, const std::function<void(CXDC &)> &paint);
// Unmaps and destroys the window and its pixmap; window becomes 0.
void close(CXWindow &window);

}  // namespace CXMenuWindow
