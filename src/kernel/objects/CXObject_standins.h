// Minimal forms of what the object base needs from modules that are still
// being written: the sockets forgetting an object, the stack's tool, cursor
// and drawable (its window code), the
// popup-menu services of menu stacks and buttons, and the input state the
// dispatcher keeps.  Each does the least the object
// base needs; the full modules replace them.
#pragma once

#include "CXDC.h"
#include "CXTypes.h"

#include <cstdint>

class CXCard;
class CXObject;
class CXStack;

// Input state (the dispatcher's, in full): 1 Shift, 2 Control, 4 Alt, 8 the
// next modifier; the pointer in the window that has it.
extern uint16_t modifierState;
extern int16_t mouseX;
extern int16_t mouseY;
extern bool emacsKeyBindings;
extern bool showInvisibles;
constexpr uint16_t MS_SHIFT = 1;
constexpr uint16_t MS_CONTROL = 2;
constexpr uint16_t MS_ALT = 4;
constexpr uint16_t MS_MOD2 = 8;

// The popup menu now showing, how many are nested, and the object whose
// menu is in use.
extern CXStack *popupMenuStack;
extern uint8_t menuDepth;
extern CXObject *menuObject;

// Sockets opened by the object are closed (minimal: there are none).
void openSocketsCloseForObject(CXObject *object);
// The tool in effect in the stack (minimal: the current tool).
uint32_t stackEffectiveTool(CXStack *stack);
// Sets the stack window's cursor for the current tool again (minimal:
// stacks have no windows yet; nothing).
void stackResetCursor(CXStack *stack, bool force);
// The drawable image drawing of the stack uses (minimal: none, 0).
uint32_t stackDrawable(CXStack *stack);
// Popup-menu services of the menu stack (minimal: stacks have no cards or
// windows yet, so the menu takes no key and no point).
bool stackPointInCard(CXStack *stack, CXPoint point);
void stackMenuKeyDown(CXStack *menu, CXTextSpan keyText, uint32_t keysym);
void buttonActivate(CXObject *button, bool byMouse, char character);
void stackMenuMouseRelease(CXStack *menu, uint16_t button);
// The "cascade" button of the menu under the pointer and its submenu stack
// (minimal: none).
CXObject *menuCascadeButton(CXStack *menu, CXStack *&submenu);
// The object every key and pointer event goes to first; null forgets it.
void dispatcherSetMenuOwner(CXObject *object);
