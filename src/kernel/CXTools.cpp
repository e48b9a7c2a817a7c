// Tool names and choosing the current tool.
#include "CXTools.h"

#include "CXGlobals.h"
#include "CXObject.h"

#include <cstring>

// Maps tool numbers to names and back, and carries out a change of tool. A choice is resolved to a
// number, stored as the current tool, passed through the optional hooks for its side effects, and
// then announced to the target. Null hooks are skipped, so tools can be chosen with none
// installed.
CXToolChangeHooks toolChangeHooks;

namespace {

// In the order of the Tool numbers.
const char *const toolNames[] = {
    "undefined", "browse",  "brush",   "bucket",    "button",          "curve",             "dropper",
    "eraser",    "field",   "graphic", "help",      "image",           "lasso",             "line",
    "oval",      "pencil",  "pointer", "polygon",   "rectangle",       "regular polygon",   "rounded rectangle",
    "scrollbar", "player",  "select",  "spray",     "text",
};
static_assert(sizeof toolNames / sizeof toolNames[0] == T_LAST + 1, "one name per tool number");

// The steps of a change of tool that reach beyond the tool numbers.
void applyToolChange(CXObject *target, uint32_t tool) {
    const CXToolChangeHooks &h = toolChangeHooks;
    if (h.clearUndo) h.clearUndo();
    if (tool != T_POINTER && h.clearSelection) h.clearSelection();
    if (tool != T_SELECT && h.dropPaintSelection) h.dropPaintSelection();
    if (h.readBackPaintPixmaps) h.readBackPaintPixmaps();
    if (h.dropTextFocus) h.dropTextFocus();
    if (h.resetCursor) h.resetCursor(target);
    if (tool == T_BROWSE && h.restartIdleTimers) h.restartIdleTimers();
}

}  // namespace

const char *toolName(uint32_t tool) {
    return tool <= T_LAST ? toolNames[tool] : toolNames[T_UNDEFINED];
}

uint32_t toolFromText(CXTextSpan text) {
    // At least three characters are needed because the comparison below reads exactly three bytes.
    // Case counts and later characters are ignored: "regular" matches "regular polygon" by "reg",
    // while "rec" gives "rectangle".
    if (text.length <= 2) return T_UNDEFINED;
    // "undefined" is not a tool one can choose.
    for (uint32_t t = T_BROWSE; t <= T_LAST; ++t)
        if (std::memcmp(text.text, toolNames[t], 3) == 0) return t;
    return T_UNDEFINED;
}

bool toolChoose(CXObject *target, uint32_t tool, CXTextSpan name) {
    previousTool = currentTool;
    // A number wins over the name, which is read only when the number is T_UNDEFINED.
    uint32_t chosen = tool != T_UNDEFINED ? tool : toolFromText(name);
    if (chosen == T_UNDEFINED || chosen > T_LAST) return false;
    if (chosen == currentTool) return true;
    // Stored before the hooks run, so a hook that reads currentTool sees the new tool.
    currentTool = chosen;
    applyToolChange(target, chosen);
    if (toolChangeHooks.sendNewTool) toolChangeHooks.sendNewTool(target, toolName(chosen));
    else if (target) target->sendMessage("newTool");
    return true;
}
