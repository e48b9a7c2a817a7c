// The X side of the movie player's control property: a connection of the
// player's own to the engine's display, on which the engine writes the
// commands into the stack window's property and waits for the external
// player to create it.  Only the player files include this.
#pragma once

#include "CXTypes.h"

#include <string>

namespace playerwindow {

// Whether the connection to the engine's display is open (opened on first
// use, again when the display changed); false headless.
bool available();
// The atom of the name, made when missing; 0 when there is no connection.
unsigned long atomOf(const std::string &name);
// Replaces the property's value (type STRING, format 8) and waits until the
// server has it.  False on an X error (the window is gone).
bool write(CXWindow window, unsigned long atom, const std::string &bytes);
// Whether the window has the property, of any type.
bool exists(CXWindow window, unsigned long atom);
// Waits for the property to appear on the window: blocks on the server's
// PropertyNotify of it (other events are dropped), at most seconds, and
// gives up early when alive says the external player has ended.
bool waitFor(CXWindow window, unsigned long atom, double seconds, bool (*alive)(const void *), const void *player);
// Closes the connection.
void close();

}  // namespace playerwindow
