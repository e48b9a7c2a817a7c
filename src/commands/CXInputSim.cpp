// The input simulation commands.  click, drag and type leave the pointer
// and keyboard state as they found it (the click position excepted).
#include "CXInputSim.h"

#include "CXCard.h"
#include "CXChunk.h"
#include "CXCommandWords.h"
#include "CXControl.h"
#include "CXDispatch.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXGeometry.h"
#include "CXGlobalProperties.h"
#include "CXGlobals.h"
#include "CXOsProcess.h"
#include "CXScriptControl.h"
#include "CXScriptPoint.h"
#include "CXStack.h"
#include "CXTextConv.h"
#include "CXUIDC.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Turns the click, drag, type, focus, beep and move commands into calls on stacks, the dispatcher
// and the screen. For each command, parse stores expressions and options, and exec evaluates them
// later. click, drag and type work through shared globals: they save the modifier state (click and
// drag also the buttons and pointer), put in the simulated values, run the handlers and write the
// saved values back. Values are therefore evaluated before the first global changes, so that a
// failing expression can return with nothing to restore. An abort during a pause becomes an
// execution error, except in beep, where it just ends the rings.
bool scriptDragging = false;

namespace {

// Buttons beyond these have no bit in the button state.
constexpr double HIGHEST_BUTTON = 5.0;

// Button 1 gives bit 1, button 3 gives bit 4. The number must be at least 1, since 0 would make
// the shift count negative.
uint16_t buttonBit(uint16_t button) { return uint16_t(1u << (button - 1)); }

// A button number from its expression: rounded half away from zero, 1 to 5.
bool evalButton(CXExpression *expression, CXEvalContext &context, uint16_t &button) {
    // A missing button clause counts as success and leaves button at the value the caller passed
    // in.
    if (!expression) return true;
    CXEvalContext value(context);
    double number = 0.0;
    if (!expression->eval(value) || !value.getReal(number, 0, 0, 0)) return false;
    // Rounding comes before the range test, so 0.5 becomes button 1 and 5.4 becomes button 5,
    // while 0.4 and 5.5 are refused.
    number = std::round(number);
    if (number < 1.0 || number > HIGHEST_BUTTON) return false;
    button = uint16_t(number);
    return true;
}

// 0 when the point reads; notPoint (with the text logged) when its text is
// not two numbers; failed when it does not evaluate.
ExecStatus evalPoint(CXExpression *expression, CXEvalContext &context, CXPoint &point, uint16_t failed,
                     uint16_t notPoint, const CXStatement &statement) {
    CXEvalContext value(context);
    if (!expression->eval(value)) return execFailed(failed, statement.getLine(), statement.getColumn());
    // The text form must exist before value.text is read, both for the conversion and for the
    // error report.
    value.ensureText();
    if (!textToPoint(value.text, point.x, point.y))
        return execFailed(notPoint, statement.getLine(), statement.getColumn(), value.text);
    return ES_NORMAL;
}

// The pointer events go through the dispatcher when the stack has a window
// (as X events do), else straight to the stack.
void moveTo(CXStack *stack, CXPoint p) {
    // The globals are set before the event goes out, so handlers that read the pointer position
    // already see the new one.
    mouseX = p.x;
    mouseY = p.y;
    if (stack->getWindow() != 0 && dispatcher) dispatcher->onMouseMove(stack->getWindow(), p.x, p.y);
    else stack->onMouseMove(p.x, p.y);
}

// Only the button's number is passed on. Callers set its bit in buttonState beforehand, so that
// press handlers find the button down.
void press(CXStack *stack, uint16_t button) {
    if (stack->getWindow() != 0 && dispatcher) dispatcher->onMouseDown(stack->getWindow(), button);
    else stack->onMouseDown(button);
}

void release(CXStack *stack, uint16_t button) {
    if (stack->getWindow() != 0 && dispatcher) dispatcher->onMouseUp(stack->getWindow(), button);
    else stack->onMouseUp(button);
}

// Waits without dispatching; true when aborted.
bool pause(double seconds) { return screen && seconds > 0.0 && screen->wait(seconds, false, false); }

bool isOpenStack(CXStack *stack) { return stack && stack->getOpenCount() != 0; }

// "button" expr, after an optional "with".
int parseButtonClause(CXScriptPoint &point, CXExpression *&expression, uint16_t code) {
    // The result is ignored because the word is optional: "click button 2" and "click with button
    // 2" parse alike. With no "button" word the expression is left alone, and evalButton then
    // keeps the command's own button number.
    takeCommandWord(point, "with");
    if (!takeCommandWord(point, "button")) return 1;
    if (!point.parseExpression(false, false, expression)) return parseFailed(code, point);
    return 1;
}

// Without a closing "with" the modifiers keep the value they had. exec assigns them to
// modifierState rather than adding them to the keys really held.
int parseTrailingModifiers(CXStatement &statement, CXScriptPoint &point, uint16_t &modifiers) {
    if (!takeCommandWord(point, "with")) return 1;
    return statement.parseModifierKeys(point, modifiers);
}

}  // namespace

// ---------------------------------------------------------------------------
// click

CXClickCmd::~CXClickCmd() {
    delete buttonExpression;
    delete where;
}

int CXClickCmd::parse(CXScriptPoint &point) {
    recordPosition(point);
    if (!parseButtonClause(point, buttonExpression, 41)) return 0;
    if (!takeCommandWord(point, "at")) return parseFailed(43, point);
    if (!point.parseExpression(false, true, where)) return parseFailed(42, point);
    return parseTrailingModifiers(*this, point, modifiers);
}

ExecStatus CXClickCmd::exec(CXEvalContext &context) {
    if (!evalButton(buttonExpression, context, button)) return execFailed(94, line, column);
    CXPoint at;
    if (evalPoint(where, context, at, 95, 96, *this) != ES_NORMAL) return ES_ERROR;
    CXStack *stack = defaultStack;
    if (!stack) return ES_NORMAL;
    const uint16_t savedModifiers = modifierState;
    const uint16_t savedButtons = buttonState;
    const CXPoint savedPointer{mouseX, mouseY};
    CXStack *const savedMouseStack = mouseStack;
    // For the length of the click the default stack counts as the one under the pointer, whichever
    // stack the real pointer is over.
    mouseStack = stack;
    modifierState = modifiers;
    // The button is added to those already held. With button 1 down, a click of button 3 gives 1 |
    // 4 = 5, and clearing bit 4 before the release leaves 1 again.
    buttonState = uint16_t(buttonState | buttonBit(button));
    moveTo(stack, at);
    press(stack, button);
    if (screen) screen->sync();
    // The press is held for 0.2 seconds. An abort is only remembered here, because the button must
    // still be released and the saved state put back before the error is returned.
    const bool aborted = pause(0.2);
    // Set before the release so that its handlers can read this click's position. These two values
    // are not restored afterwards.
    clickX = at.x;
    clickY = at.y;
    buttonState = uint16_t(buttonState & ~buttonBit(button));
    release(stack, button);
    modifierState = savedModifiers;
    buttonState = savedButtons;
    // The pointer goes back to where it was, in the stack it was over.
    if (!savedMouseStack || isOpenStack(savedMouseStack)) {
        // The handlers may have closed the earlier stack, and then this block is skipped.
        // mouseStack is set back before moveTo so that the motion handlers see the right stack,
        // and they run with the real modifiers and buttons, restored just above.
        mouseStack = savedMouseStack;
        mouseX = savedPointer.x;
        mouseY = savedPointer.y;
        if (savedMouseStack && savedMouseStack->getWindow() != 0) moveTo(savedMouseStack, savedPointer);
    }
    return aborted ? execFailed(93, line, column) : ES_NORMAL;
}

// ---------------------------------------------------------------------------
// drag

CXDrag::~CXDrag() {
    delete buttonExpression;
    delete from;
    delete to;
}

int CXDrag::parse(CXScriptPoint &point) {
    recordPosition(point);
    if (!parseButtonClause(point, buttonExpression, 77)) return 0;
    if (!takeCommandWord(point, "from")) return parseFailed(80, point);
    if (!point.parseExpression(false, true, from)) return parseFailed(79, point);
    if (!takeCommandWord(point, "to")) return parseFailed(81, point);
    if (!point.parseExpression(false, true, to)) return parseFailed(78, point);
    return parseTrailingModifiers(*this, point, modifiers);
}

ExecStatus CXDrag::exec(CXEvalContext &context) {
    if (!evalButton(buttonExpression, context, button)) return execFailed(156, line, column);
    CXPoint start, end;
    if (evalPoint(from, context, start, 159, 160, *this) != ES_NORMAL) return ES_ERROR;
    if (evalPoint(to, context, end, 157, 158, *this) != ES_NORMAL) return ES_ERROR;
    CXStack *stack = defaultStack;
    if (!stack) return ES_NORMAL;
    const uint16_t savedModifiers = modifierState;
    const uint16_t savedButtons = buttonState;
    const CXPoint savedPointer{mouseX, mouseY};
    modifierState = modifiers;
    // Unlike a click, a drag replaces the whole button state: only the dragged button counts as
    // down.
    buttonState = buttonBit(button);
    // Raised before the first move and lowered after the pointer is restored, so it covers every
    // handler this drag calls directly.
    scriptDragging = true;
    moveTo(stack, start);
    press(stack, button);
    bool aborted = false;
    // Speed 0 means one jump to the end point. It must be handled apart because the speed is a
    // divisor below.
    if (dragSpeed == 0) {
        moveTo(stack, end);
    } else {
        if (screen) screen->sync();
        const double dx = double(end.x) - start.x;
        const double dy = double(end.y) - start.y;
        // Distance over speed gives seconds. From 0,0 to 300,400 is 500 pixels, which at a speed
        // of 250 takes 2 seconds.
        const double duration = std::sqrt(dx * dx + dy * dy) / dragSpeed;
        const double began = osTimeNow();
        CXPoint last = start;
        // Runs until the last point sent is the end point, so a drag whose ends coincide makes no
        // pass at all. The first pass computes the start point itself, since no time has elapsed
        // yet.
        for (double elapsed = 0.0; !(last == end);) {
            CXPoint next = end;
            if (elapsed < duration) {
                const double part = elapsed / duration;
                // The position is the elapsed share of the way, cut to whole pixels: a quarter of
                // the time from 0,0 to 100,50 gives 25,12. The test above also ensures that
                // duration is not zero here.
                next = CXPoint{int16_t(start.x + dx * part), int16_t(start.y + dy * part)};
            }
            // syncRate is in milliseconds and sets the gap between steps. Breaking out instead of
            // returning lets an aborted drag still release its button and restore the state.
            if (screen && screen->wait(syncRate / 1000.0, false, true)) {
                aborted = true;
                break;
            }
            elapsed = osTimeNow() - began;
            // The clock is read again after the wait. Once the time is up the step goes exactly to
            // the end point, whatever the rounding gave, and that ends the loop.
            if (elapsed >= duration) next = end;
            // Slow drags can compute the same pixel several times; the stack gets a motion only
            // when the point changes.
            if (!(next == last)) moveTo(stack, next);
            last = next;
        }
    }
    // The release handlers still see the drag's modifiers and button, since the saved values come
    // back only afterwards.
    release(stack, button);
    modifierState = savedModifiers;
    buttonState = savedButtons;
    mouseX = savedPointer.x;
    mouseY = savedPointer.y;
    scriptDragging = false;
    return aborted ? execFailed(155, line, column) : ES_NORMAL;
}

// ---------------------------------------------------------------------------
// type

CXType::~CXType() { delete text; }

int CXType::parse(CXScriptPoint &point) {
    recordPosition(point);
    if (!point.parseExpression(false, true, text)) return parseFailed(403, point);
    return parseTrailingModifiers(*this, point, modifiers);
}

ExecStatus CXType::exec(CXEvalContext &context) {
    CXEvalContext value(context);
    if (!text->eval(value)) return execFailed(555, line, column);
    value.ensureText();
    // The keys' handlers may reuse the context: the text is kept apart.
    const std::string typed(value.text.view());
    CXStack *stack = defaultStack;
    // Empty text returns here, before the stack is asked to take the key focus.
    if (!stack || typed.empty()) return ES_NORMAL;
    const uint16_t savedModifiers = modifierState;
    modifierState = modifiers;
    stack->takeKeyFocus();
    // Keys are timed against a running deadline, not by a fixed pause. At a typingRate of 50, a
    // handler that takes 30 ms leaves a wait of 20 ms. One that takes 70 ms leaves a negative
    // wait, which pause skips, and the next key makes up the delay.
    double deadline = osTimeNow();
    for (const char c : typed) {
        const unsigned char byte = static_cast<unsigned char>(c);
        // Control characters are the keys of those codes (a line feed is
        // Return); the others are their own key, Latin-1 keysyms being the
        // byte values.
        const bool control = byte < 32;
        // A line feed gives 0xFF0D, a tab (9) gives 0xFF09 and "A" gives 65. Control characters
        // carry no key text, so handlers must tell them by the keysym.
        const uint32_t keysym = control ? (byte == '\n' ? 0xFF0Du : 0xFF00u + byte) : byte;
        const CXTextSpan keyText = control ? CXTextSpan() : CXTextSpan(&c, 1);
        stack->onKeyDown(keyText, keysym);
        stack->onKeyUp(keyText, keysym);
        deadline += typingRate / 1000.0;
        // The abort is noticed between keys, after the key up, so no simulated key is left down.
        if (pause(deadline - osTimeNow())) {
            modifierState = savedModifiers;
            return execFailed(554, line, column);
        }
    }
    modifierState = savedModifiers;
    return ES_NORMAL;
}

// ---------------------------------------------------------------------------
// focus

CXFocus::~CXFocus() { delete object; }

int CXFocus::parse(CXScriptPoint &point) {
    recordPosition(point);
    takeCommandWord(point, "on");
    // Held in the member before it is parsed, so the destructor frees it even when parsing fails.
    object = new CXChunk(false);
    if (!object->parse(point, false)) return parseFailed(121, point);
    return 1;
}

ExecStatus CXFocus::exec(CXEvalContext &context) {
    CXObject *target = nullptr;
    uint32_t cardId = 0;
    // Types up to CT_LAYER are refused, and the cast to CXControl further down relies on this
    // test.
    if (!object->getObject(context, target, cardId, true) || target->getType() <= CT_LAYER)
        return execFailed(192, line, column);
    CXStack *stack = target->getStack();
    if (!stack) return execFailed(192, line, column);
    // The focus is recorded on the current card as well as on the stack; a stack without a current
    // card skips the first part.
    if (CXCard *card = stack->getCurrentCard()) card->setKeyFocus(target);
    stack->setKeyFocus(static_cast<CXControl *>(target));
    return ES_NORMAL;
}

// ---------------------------------------------------------------------------
// beep

CXBeep::~CXBeep() { delete count; }

// The count is tried with the logs quiet: anything that does not parse as
// an expression is left to the statement's end check.
int CXBeep::parse(CXScriptPoint &point) {
    recordPosition(point);
    if (atStatementEnd(point)) return 1;
    // The attempt runs on a copy of the script point. Only a success copies it back, so a failed
    // one leaves the position where it was.
    CXScriptPoint trial(point);
    // The increment and decrement must stay paired around the call, or later errors would remain
    // suppressed.
    ++errorSuppressCount;
    const int parsed = trial.parseExpression(false, true, count);
    --errorSuppressCount;
    if (parsed) point = trial;
    return 1;
}

ExecStatus CXBeep::exec(CXEvalContext &context) {
    double rings = 1.0;
    if (count) {
        CXEvalContext value(context);
        if (!count->eval(value) || !value.getReal(rings, line, column, 40)) return execFailed(40, line, column);
        rings = std::round(rings);
    }
    // A count of 2.5 has been rounded to 3; zero or a negative count rings nothing. Pauses fall
    // only between rings, so three rings take two pauses of half a second.
    for (double n = 0; n < rings; ++n) {
        if (screen) screen->beep();
        // The abort key stops the rings.
        if (n + 1 < rings && pause(0.5)) break;
    }
    return ES_NORMAL;
}

// ---------------------------------------------------------------------------
// move

CXMove::~CXMove() {
    delete object;
    delete from;
    delete destination;
    delete duration;
}

int CXMove::parse(CXScriptPoint &point) {
    recordPosition(point);
    object = new CXChunk(false);
    if (!object->parse(point, false)) return parseFailed(228, point);
    if (takeCommandWord(point, "from") && !point.parseExpression(false, true, from)) return parseFailed(230, point);
    // Either spelling makes the move relative; without one of them the word "to" is required.
    if (takeCommandWord(point, "rel") || takeCommandWord(point, "relative")) relative = true;
    else if (!takeCommandWord(point, "to")) return parseFailed(232, point);
    if (!point.parseExpression(false, true, destination)) return parseFailed(229, point);
    if (!parseDuration(point, duration, unit)) return 0;
    // One "without" takes a single word, so a move can drop either its messages or its waiting,
    // not both.
    if (takeCommandWord(point, "without")) {
        if (takeCommandWord(point, "messages")) messages = false;
        else if (takeCommandWord(point, "waiting")) waiting = false;
        else return parseFailed(231, point);
    }
    return 1;
}

ExecStatus CXMove::exec(CXEvalContext &context) {
    CXObject *target = nullptr;
    uint32_t cardId = 0;
    if (!object->getObject(context, target, cardId, true)) return execFailed(293, line, column);
    CXEvalContext to(context);
    if (!destination->eval(to)) return execFailed(294, line, column);
    to.ensureText();
    std::vector<CXPoint> path;
    if (from) {
        CXPoint end;
        if (!textToPoint(to.text, end.x, end.y)) return execFailed(297, line, column, to.text);
        CXPoint start;
        if (evalPoint(from, context, start, 298, 299, *this) != ES_NORMAL) return ES_ERROR;
        path = {start, end};
    } else {
        // One point a line; a line that is no point (or an empty one) names
        // no place to go.
        for (std::string_view rest = to.text.view(); !rest.empty();) {
            // For "10,10" and "50,60" on two lines, the first pass finds the break at 5 and drops
            // 6 characters. The second finds none, so min limits both the length and the removal
            // to the 5 left. A line break at the very end therefore adds no empty point.
            const size_t end = std::min(rest.find('\n'), rest.size());
            CXPoint p;
            if (!textToPoint(CXTextSpan(rest.data(), uint32_t(end)), p.x, p.y))
                return execFailed(297, line, column, to.text);
            path.push_back(p);
            rest.remove_prefix(std::min(end + 1, rest.size()));
        }
        // A single point needs a starting place, which is the object's centre. An object at 100,50
        // of size 40 by 20 starts at 120,60, and a relative 10,-5 then ends at 130,55.
        if (path.size() == 1) {
            const CXRect r = target->getRect();
            const CXPoint centre{int16_t(r.x + r.width / 2), int16_t(r.y + r.height / 2)};
            CXPoint end = path[0];
            if (relative) end = CXPoint{int16_t(centre.x + end.x), int16_t(centre.y + end.y)};
            path = {centre, end};
        }
    }
    // An empty destination gives no points, and the upper limit keeps the count from wrapping in
    // the uint16_t passed below. These cases end quietly, before the duration is evaluated.
    if (path.size() < 2 || path.size() > UINT16_MAX || !screen) return ES_NORMAL;
    double seconds = 0.0;
    if (duration) {
        CXEvalContext value(context);
        if (!duration->eval(value)) return execFailed(295, line, column);
        double amount = 0.0;
        if (!value.getReal(amount, line, column, 296)) return ES_ERROR;
        seconds = durationSeconds(amount, unit);
    }
    // The screen takes ownership of its own array of points, so the motion can outlive this call
    // when the script does not wait.
    auto points = std::make_unique<CXPoint[]>(path.size());
    std::copy(path.begin(), path.end(), points.get());
    if (!screen->addMovingObject(target, std::move(points), uint16_t(path.size()), seconds, waiting)) return ES_NORMAL;
    // Without waiting, the script goes on at once while the object is still registered as moving.
    if (!waiting) return ES_NORMAL;
    // The wait lasts as long as the motion, and messages decides whether events are dispatched
    // meanwhile.
    if (screen->wait(seconds, messages, false)) return execFailed(292, line, column);
    screen->stopMoving(target, true);
    return ES_NORMAL;
}
