// STAND-IN: the single tool-tip window, a stack of its own, until the full
// tool tip lands.  It keeps the text assigned; showing and timing the tip
// come with the full one.
#pragma once

#include "CXStack.h"

class CXTooltip : public CXStack {
public:
    CXTooltip() { setName("Tool Tip"); }
    // Assigns the tip of the control under the pointer, or none.
    void setTip(const char *text) { tipText = text; }
    const char *getTip() const { return tipText; }

private:
    const char *tipText = nullptr;  // the control's string, not owned
};
