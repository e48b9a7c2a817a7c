// The window mode commands: a stack opened as a toplevel, modeless, palette
// or modal window, or shown as a pulldown, popup or option menu.
#include "CXSubwindow.h"

#include "CXAnswer.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXGeometry.h"
#include "CXGlobals.h"
#include "CXLockState.h"
#include "CXObject.h"
#include "CXScriptPoint.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXTextConv.h"
#include "CXUIDC.h"
#include "CXVarCell.h"

#include <cstdio>

namespace {

constexpr int32_t MODE_TOPLEVEL = 1;
constexpr int32_t MODE_MODAL = 5;
constexpr int32_t MODE_FIRST_MENU = 6;
constexpr int32_t MODE_POPUP = 7;
constexpr int32_t MODE_LAST_MENU = 8;

bool isMenuMode(int32_t mode) { return mode >= MODE_FIRST_MENU && mode <= MODE_LAST_MENU; }

// Reads the next token and keeps it when it is the word; otherwise steps
// back.
bool takeWord(CXScriptPoint &point, const char *word) {
    TokenClass tokenClass;
    if (point.nextToken(tokenClass) != PS_NORMAL) return false;
    if (tokenClass == TC_IDENTIFIER && point.getTokenLowercase().view() == word) return true;
    point.backup();
    return false;
}

void emptyResult() {
    if (resultVariable) resultVariable->setText(CXTextSpan());
}

// The stack of the object whose handler runs, else the default stack.
CXStack *runningStack(const CXEvalContext &context) {
    CXStack *stack = context.object ? context.object->getStack() : nullptr;
    return stack ? stack : defaultStack;
}

// The busy cursor the command showed goes once the window is open.
void clearBusyCursor(CXStack *stack) {
    if (!cursorBusy) return;
    cursorBusy = false;
    if (stack) stack->resetCursor(true);
}

}  // namespace

CXSubwindow::~CXSubwindow() {
    delete stackExpression;
    delete positionExpression;
}

int CXSubwindow::parse(CXScriptPoint &point) {
    CXStatement::parse(point);
    if (!takeWord(point, "stack")) takeWord(point, "window");
    if (!point.parseExpression(false, false, stackExpression)) return parseFailed(382, point);
    if (!takeWord(point, "at")) return 1;
    if (!point.parseExpression(false, false, positionExpression)) return parseFailed(382, point);
    return 1;
}

ExecStatus CXSubwindow::openAsMenu(CXEvalContext &context, CXStack *stack) {
    CXObject *target = messageTarget;
    if (!target) return ES_NORMAL;
    // The position goes first: once the menu is opened the pointer is
    // grabbed, and a failing position must not leave it so.
    if (mode == MODE_POPUP && positionExpression) {
        CXEvalContext position(context);
        if (!positionExpression->eval(position)) return execFailed(535, line, column);
        position.ensureText();
        int16_t x = 0, y = 0;
        if (!textToPoint(position.text, x, y)) return execFailed(535, line, column, position.text);
        mouseX = x;
        mouseY = y;
    }
    if (!target->openPopupMenu(stack)) return ES_NORMAL;
    CXStack *owner = target->getStack();
    const CXRect within = owner ? rectToScreen(owner->getRect(), 0, target->getRect()) : target->getRect();
    stack->openInMode(within, mode);
    return ES_NORMAL;
}

ExecStatus CXSubwindow::exec(CXEvalContext &context) {
    emptyResult();
    CXEvalContext name(context);
    if (!stackExpression->eval(name)) return execFailed(535, line, column);
    name.ensureText();
    CXStack *from = runningStack(context);
    if (!isMenuMode(mode)) cursorSetBusy(from, false);
    CXStack *stack = from ? from->findStackByName(name.text) : nullptr;
    if (!stack) {
        clearBusyCursor(from);
        return execFailed(536, line, column, name.text);
    }

    CXStack *const savedDefault = defaultStack;
    ExecStatus status = ES_NORMAL;
    {
        CXScopedGlobal<bool> untraced(traceActive, false);
        if (mode > 2) lockScreenCount = 0;
        if (isMenuMode(mode)) {
            status = openAsMenu(context, stack);
        } else if (mode >= MODE_TOPLEVEL && mode <= MODE_MODAL) {
            stack->openInMode(dialogReferenceRect(), mode);
            if (mode == MODE_MODAL) settleWindowlessDialog(stack);
        } else {
            std::fputs("Subwindow: ERROR bad mode\n", stderr);
        }
        clearBusyCursor(from);
    }
    if (status != ES_NORMAL) return status;
    if (abortPending && isMenuMode(mode)) return ES_ERROR;
    // A toplevel stack becomes the default stack when the main loop next
    // settles it; every other mode leaves the handler's default stack alone.
    if (mode != MODE_TOPLEVEL) defaultStack = savedDefault;
    return ES_NORMAL;
}
