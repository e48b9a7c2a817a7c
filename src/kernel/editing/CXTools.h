// The tools: their numbers and names, and choosing the current tool.  The
// current and previous tool numbers live in CXGlobals.h.
#pragma once

#include "CXTypes.h"

#include <cstdint>

class CXObject;
class CXStack;

// Tool numbers, the positions of the tool names in the built-in name table
// (CXNames.cpp), which follows this order.
enum Tool : uint32_t {
    T_UNDEFINED = 0,
    T_BROWSE,
    T_BRUSH,
    T_BUCKET,
    T_BUTTON,
    T_CURVE,
    T_DROPPER,
    T_ERASER,
    T_FIELD,
    T_GRAPHIC,
    T_HELP,
    T_IMAGE,
    T_LASSO,
    T_LINE,
    T_OVAL,
    T_PENCIL,
    T_POINTER,
    T_POLYGON,
    T_RECTANGLE,
    T_REGULAR_POLYGON,
    T_ROUNDED_RECTANGLE,
    T_SCROLLBAR,
    T_PLAYER,
    T_SELECT,
    T_SPRAY,
    T_TEXT,
    T_LAST = T_TEXT,
};

// Execution error for a text that names no tool.
constexpr uint16_t EE_CHOOSE_BADTOOL = 57;

// The name of a tool; "undefined" for 0 and for numbers past the last tool.
const char *toolName(uint32_t tool);

// The tool whose name starts with the same three characters as text
// (compared case-sensitively); 0 when text has two characters or fewer or
// names no tool.
uint32_t toolFromText(CXTextSpan text);

// The tool in effect in the stack: stacks keep no tool of their own, so it
// is the current tool.
uint32_t stackEffectiveTool(CXStack *stack);

// What a change of tool asks of the object world.  The undo log, the
// selection, the images, the fields and the stacks install these; a null
// pointer is a part that does not exist yet, and its step is skipped.
struct CXToolChangeHooks {
    void (*clearUndo)() = nullptr;             // the undo log is emptied
    void (*clearSelection)() = nullptr;        // the selection is cleared, with its message
    void (*dropPaintSelection)() = nullptr;    // an image holding a paint selection drops it
    void (*readBackPaintPixmaps)() = nullptr;  // an image being painted reads its pixmaps back
    // When a field holds the text selection and the tool in effect in its
    // stack is no longer browse, that stack drops its keyboard focus.
    void (*dropTextFocus)() = nullptr;
    void (*resetCursor)(CXObject *target) = nullptr;  // target's stack re-applies its cursor, forced
    void (*restartIdleTimers)() = nullptr;  // of every open stack and its current card
    // Sends "newTool" to target with the tool name as its parameter; when
    // null the message goes without the parameter.
    ExecStatus (*sendNewTool)(CXObject *target, const char *toolName) = nullptr;
};
extern CXToolChangeHooks toolChangeHooks;

// Makes `tool` current, or when it is 0 the tool that `name` names;
// previousTool takes the tool that was current.  False when the name names
// no tool or the number is past the last tool: the tool stays, and the
// caller logs EE_CHOOSE_BADTOOL with its line, column and the text.
// A change of tool empties the undo log, may clear the selection (sending
// its message) and drop paint selections and the text focus, resets the
// cursor and sends "newTool" to target: it may run scripts.
bool toolChoose(CXObject *target, uint32_t tool, CXTextSpan name);
