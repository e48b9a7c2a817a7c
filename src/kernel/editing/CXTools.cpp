// Tool names and choosing the current tool.
#include "CXTools.h"

#include "CXGlobals.h"
#include "CXNames.h"
#include "CXObject.h"

#include <cstring>

CXToolChangeHooks toolChangeHooks;

namespace {

// The tool names are entries 0 to 25 of the built-in name table, so a tool
// name is the same pointer wherever it is passed.
static_assert(uint32_t(T_UNDEFINED) == NE_UNDEFINED && uint32_t(T_BROWSE) == NE_BROWSE &&
                  uint32_t(T_LAST) == NE_TEXT_TOOL,
              "tool numbers are name table entries");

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
    return nameText(uint16_t(tool <= T_LAST ? tool : T_UNDEFINED));
}

uint32_t stackEffectiveTool(CXStack *) { return currentTool; }

uint32_t toolFromText(CXTextSpan text) {
    if (text.length <= 2) return T_UNDEFINED;
    // "undefined" is not a tool one can choose.
    for (uint32_t t = T_BROWSE; t <= T_LAST; ++t)
        if (std::memcmp(text.text, toolName(t), 3) == 0) return t;
    return T_UNDEFINED;
}

bool toolChoose(CXObject *target, uint32_t tool, CXTextSpan name) {
    previousTool = currentTool;
    uint32_t chosen = tool != T_UNDEFINED ? tool : toolFromText(name);
    if (chosen == T_UNDEFINED || chosen > T_LAST) return false;
    if (chosen == currentTool) return true;
    currentTool = chosen;
    applyToolChange(target, chosen);
    if (toolChangeHooks.sendNewTool) toolChangeHooks.sendNewTool(target, toolName(chosen));
    else if (target) target->sendMessage("newTool");
    return true;
}
