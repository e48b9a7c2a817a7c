// The window mode commands: toplevel, modeless, palette and modal open a
// stack as a window of that kind; pulldown, popup and option show a stack as
// a menu of the object that received the message.
#pragma once

#include "CXStatement.h"

#include <cstdint>

class CXEvalContext;
class CXExpression;
class CXScriptPoint;
class CXStack;

class CXSubwindow : public CXStatement {
public:
    explicit CXSubwindow(int32_t mode) : mode(mode) {}
    ~CXSubwindow() override;
    // subwindow ::= mode-word [ "stack" | "window" ] expr [ "at" expr ]
    // Parse error 382 for a failing stack or position expression.
    int parse(CXScriptPoint &point) override;
    // Execution errors 535 (the stack or position expression fails, or the
    // position is not a point) and 536 (no such stack).  Opens windows and
    // menus; modal waits until the dialog closes: runs scripts.
    ExecStatus exec(CXEvalContext &context) override;

    int32_t getMode() const { return mode; }

private:
    // The menu modes 6 to 8: the stack opens as a menu of the message
    // target, against its rectangle on the screen.  Runs scripts.
    ExecStatus openAsMenu(CXEvalContext &context, CXStack *stack);

    int32_t mode;
    CXExpression *stackExpression = nullptr;
    CXExpression *positionExpression = nullptr;
};

// One class per command word; each only fixes the mode.
class CXTopLevel : public CXSubwindow {
public:
    CXTopLevel() : CXSubwindow(1) {}
};
class CXModeless : public CXSubwindow {
public:
    CXModeless() : CXSubwindow(3) {}
};
class CXPalette : public CXSubwindow {
public:
    CXPalette() : CXSubwindow(4) {}
};
class CXModal : public CXSubwindow {
public:
    CXModal() : CXSubwindow(5) {}
};
class CXPulldown : public CXSubwindow {
public:
    CXPulldown() : CXSubwindow(6) {}
};
class CXPopup : public CXSubwindow {
public:
    CXPopup() : CXSubwindow(7) {}
};
class CXOption : public CXSubwindow {
public:
    CXOption() : CXSubwindow(8) {}
};
