// The keyboard and mouse queries: they ask the display now, so a script
// sees the keys held and the pointer where it is at the moment it asks.
#include "CXInputQueries.h"

#include "CXCard.h"
#include "CXCodes.h"
#include "CXControl.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXPropertyCodes.h"
#include "CXScriptPoint.h"
#include "CXStack.h"
#include "CXSystemFunctions.h"
#include "CXUIDC.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <strings.h>

namespace {

// Modifier bits of CXUIDC::queryModifiers.
constexpr uint16_t SHIFT_BIT = 0x01;
constexpr uint16_t CONTROL_BIT = 0x02;
constexpr uint16_t OPTION_BIT = 0x04;
constexpr uint16_t CAPS_LOCK_BIT = 0x80;

// The display's pointer waits and position queries report an interrupt as
// this error.
constexpr uint16_t EE_INPUT_INTERRUPTED = 218;

void answerWord(CXEvalContext &c, const char *word) { c.setText(CXTextSpan(word)); }

void answerDownUp(CXEvalContext &c, bool down) { answerWord(c, down ? "down" : "up"); }

uint16_t answerModifier(CXEvalContext &c, uint16_t bit) {
    answerDownUp(c, screen && (screen->queryModifiers() & bit) != 0);
    return 0;
}

uint16_t answerShiftKey(CXEvalContext &c) { return answerModifier(c, SHIFT_BIT); }
uint16_t answerControlKey(CXEvalContext &c) { return answerModifier(c, CONTROL_BIT); }
uint16_t answerOptionKey(CXEvalContext &c) { return answerModifier(c, OPTION_BIT); }
uint16_t answerCapsLockKey(CXEvalContext &c) { return answerModifier(c, CAPS_LOCK_BIT); }

uint16_t answerMouseClick(CXEvalContext &c) {
    answerWord(c, screen && screen->getMouseButton(0, false) ? "true" : "false");
    return 0;
}

// The pointer on the screen after the display handled what is pending;
// false when the user interrupted meanwhile.
bool pointerOnScreen(int16_t &x, int16_t &y) {
    // Without a display the pointer stays where it was last known.
    const CXStack *over = mouseStack ? mouseStack : defaultStack;
    x = int16_t(mouseX + (over ? over->getRect().x : 0));
    y = int16_t(mouseY + (over ? over->getRect().y : 0));
    if (!screen) return true;
    if (screen->wait(0.0, false, false)) return false;
    screen->queryMouse(x, y);
    return true;
}

// The pointer relative to the default stack's window (this platform does
// not scroll stacks).
bool pointerInStack(int32_t &x, int32_t &y) {
    int16_t sx = 0, sy = 0;
    if (!pointerOnScreen(sx, sy)) return false;
    x = sx;
    y = sy;
    if (defaultStack) {
        const CXRect window = defaultStack->getRect();
        x -= window.x;
        y -= window.y;
    }
    return true;
}

uint16_t answerMouseH(CXEvalContext &c) {
    int32_t x = 0, y = 0;
    if (!pointerInStack(x, y)) return EE_INPUT_INTERRUPTED;
    c.setInteger(x);
    return 0;
}

uint16_t answerMouseV(CXEvalContext &c) {
    int32_t x = 0, y = 0;
    if (!pointerInStack(x, y)) return EE_INPUT_INTERRUPTED;
    c.setInteger(y);
    return 0;
}

uint16_t answerMouseLoc(CXEvalContext &c) {
    int32_t x = 0, y = 0;
    if (!pointerInStack(x, y)) return EE_INPUT_INTERRUPTED;
    const std::string loc = std::to_string(x) + "," + std::to_string(y);
    if (!c.copyText(loc.data(), uint32_t(loc.size()))) c.clear();
    return 0;
}

uint16_t answerMouseColor(CXEvalContext &c) {
    int16_t x = 0, y = 0;
    if (!pointerOnScreen(x, y)) return EE_INPUT_INTERRUPTED;
    CXColor colour;
    if (screen) screen->pickScreenColor(0, x, y, &colour);
    char text[16];
    const int n = std::snprintf(text, sizeof text, "%d,%d,%d", colour.red >> 8, colour.green >> 8, colour.blue >> 8);
    if (!c.copyText(text, uint32_t(n))) c.clear();
    return 0;
}

// A name that cannot be read (its getProp handler failed) reads as empty.
uint16_t answerMouseStack(CXEvalContext &c) {
    if (!mouseStack || !mouseStack->getProperty(0, P_SHORT_NAME, c, CXTextSpan(), false)) c.clear();
    return 0;
}

uint16_t answerMouseControl(CXEvalContext &c) {
    CXCard *card = mouseStack ? mouseStack->getCurrentCard() : nullptr;
    CXObject *control = card ? card->getMouseFocusControl() : nullptr;
    if (!control || !control->getProperty(0, P_LAYER, c, CXTextSpan(), false)) {
        c.clear();
        return 0;
    }
    c.ensureText();
    const std::string text = "control " + std::string(c.text.view());
    if (!c.copyText(text.data(), uint32_t(text.size()))) c.clear();
    return 0;
}

uint16_t answerInterrupt(CXEvalContext &c) {
    answerWord(c, interruptPending ? "true" : "false");
    return 0;
}

const struct InputQuery {
    int16_t code;
    CXSystemQuery::Answer answer;
} inputQueries[] = {
    {F_SHIFTKEY, answerShiftKey},       {F_COMMANDKEY, answerControlKey}, {F_CONTROLKEY, answerControlKey},
    {F_OPTIONKEY, answerOptionKey},     {F_CAPSLOCKKEY, answerCapsLockKey}, {F_MOUSECLICK, answerMouseClick},
    {F_MOUSEH, answerMouseH},           {F_MOUSEV, answerMouseV},         {F_MOUSELOC, answerMouseLoc},
    {F_MOUSECOLOR, answerMouseColor},   {F_MOUSESTACK, answerMouseStack}, {F_MOUSECONTROL, answerMouseControl},
    {F_INTERRUPT, answerInterrupt},
};

// The event kinds of flushEvents, in the display's numbering.
const char *const eventKinds[] = {"all",      "mousedown", "mouseup",  "keydown",   "keyup",
                                  "autokey",  "disk",      "activate", "highlevel", "system"};

}  // namespace

CXExpression *newInputQuery(int16_t code) {
    for (const InputQuery &query : inputQueries)
        if (query.code == code) return new CXSystemQuery(query.answer);
    return nullptr;
}

// --- mouse

CXMouse::~CXMouse() { delete button; }

int CXMouse::parse(CXScriptPoint &point, bool theForm) {
    recordPosition(point);
    if (theForm || parseOptionalArgument(point, false, button)) return 1;
    return parseFailed(227, point);
}

int CXMouse::eval(CXEvalContext &context) {
    double number = 0.0;
    if (button && !evalReal(button, context, 291, number)) return 0;
    number = std::round(number);
    // Buttons are 16-bit numbers; none beyond them is ever held.
    const bool valid = number >= 0.0 && number <= 65535.0;
    answerDownUp(context, valid && screen && screen->getMouseButton(uint16_t(number), true));
    return 1;
}

// --- flushEvents

CXFlushEvents::~CXFlushEvents() { delete kind; }

int CXFlushEvents::parse(CXScriptPoint &point, bool) {
    recordPosition(point);
    if (point.parseExpression(false, true, kind)) return 1;
    return parseFailed(125, point);
}

int CXFlushEvents::eval(CXEvalContext &context) {
    if (!evalOperand(kind, context, 191)) return 0;
    context.ensureText();
    const std::string text(context.text.view());
    for (uint16_t n = 0; n < sizeof eventKinds / sizeof eventKinds[0]; ++n)
        if (strcasecmp(text.c_str(), eventKinds[n]) == 0 && screen) screen->flushEvents(n);
    context.clear();
    return 1;
}
