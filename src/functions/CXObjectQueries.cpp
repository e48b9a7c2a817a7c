// The object and screen queries.  Names come from the objects' name
// properties; the screen's answers from the display (the plain device's
// fixed values without a window system).
#include "CXObjectQueries.h"

#include "CXCard.h"
#include "CXChunk.h"
#include "CXClipStore.h"
#include "CXCodes.h"
#include "CXControl.h"
#include "CXDispatch.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXGeometry.h"
#include "CXGlobals.h"
#include "CXObject.h"
#include "CXScriptPoint.h"
#include "CXStack.h"
#include "CXStackRing.h"
#include "CXStartup.h"
#include "CXSystemFunctions.h"
#include "CXUIDC.h"

#include <cmath>
#include <string>

// Answers script queries about objects, stacks and the screen by leaving text or a number in the
// evaluation context. newObjectQuery finds a code in the queries table and wraps the row's answer
// function in a CXSystemQuery node. The functions that take arguments parse them into owned nodes;
// their eval then turns an object reference into a borrowed object pointer through resolve or
// resolveQuietly, each with a scratch context. The answers rest on globals such as openStacks,
// defaultStack, screen and clipboard, which may be null and are tested before use.
CXObject *findFocusedObject() {
    CXStack *stack = openStacks ? openStacks->getFocused() : nullptr;
    // With no window system there may be no focused stack, so the default stack stands in, but
    // only while its mode is not 0.
    if (!stack && noUiMode && defaultStack && defaultStack->getMode() != 0) stack = defaultStack;
    CXCard *card = stack ? stack->getCurrentCard() : nullptr;
    if (!card) return nullptr;
    CXObject *focused = card->getKeyFocusControl();
    // The card itself is the answer when none of its controls has the key focus, so null means
    // that there was no stack or no card.
    return focused ? focused : card;
}

namespace {

// Passes on whether copyText succeeded, as 1 or 0. globalLoc and localLoc return this as their own
// outcome, while the table's answer functions drop it and still report no error.
int answerText(CXEvalContext &context, const std::string &text) {
    return context.copyText(text.data(), uint32_t(text.size())) ? 1 : 0;
}

// The object's name property (code) as the answer; empty without object.
// May run getProp handlers.
int answerName(CXEvalContext &context, CXObject *object, PropertyCode code) {
    // No object is a success with the empty text, not an error: topStack relies on this for a
    // position that names no stack.
    if (!object) {
        context.clear();
        return 1;
    }
    return object->getProperty(0, code, context, CXTextSpan(), false);
}

// Resolves the reference with both logs quiet; null when it names nothing.
CXObject *resolveQuietly(CXChunk *chunk, CXEvalContext &context) {
    CXObject *object = nullptr;
    uint32_t cardId = 0;
    // A count rather than a flag, so quiet sections can nest. Each increment needs its decrement,
    // so nothing may return between the two.
    ++errorSuppressCount;
    CXEvalContext scratch(context);
    // Whatever a failed lookup left in object is discarded, so callers can rely on null alone.
    if (!chunk->getObject(scratch, object, cardId, true)) object = nullptr;
    --errorSuppressCount;
    return object;
}

// The same lookup as resolveQuietly, but errors met on the way are logged. Callers add their own
// error code when they get null.
CXObject *resolve(CXChunk *chunk, CXEvalContext &context) {
    CXObject *object = nullptr;
    uint32_t cardId = 0;
    CXEvalContext scratch(context);
    return chunk->getObject(scratch, object, cardId, true) ? object : nullptr;
}

// reference ::= chunk      the object reference of intersect and within
bool parseChunk(CXScriptPoint &point, CXChunk *&chunk) {
    chunk = new CXChunk(false);
    if (chunk->parse(point, false)) return true;
    // The node is freed and the pointer emptied together, because the owning function's destructor
    // deletes the same member later.
    delete chunk;
    chunk = nullptr;
    return false;
}

// The next token is of that class, else parse error code.
bool expectToken(CXScriptPoint &point, TokenClass wanted, uint16_t code) {
    TokenClass tokenClass;
    const int status = point.nextToken(tokenClass);
    if (status == PS_NORMAL && tokenClass == wanted) return true;
    // A wrong token, or a status other than PS_ERROR, logs the caller's code; PS_ERROR returns
    // false without adding that code.
    if (status != PS_ERROR) parseFailed(code, point);
    return false;
}

int answerBooleanText(CXEvalContext &context, bool value) {
    context.setText(value ? CXTextSpan("true", 4) : CXTextSpan("false", 5));
    return 1;
}

// Joins the coordinates with a comma and no space, so 12 and -5 give "12,-5".
int answerPoint(CXEvalContext &context, int32_t x, int32_t y) {
    return answerText(context, std::to_string(x) + ',' + std::to_string(y));
}

// --- The queries without arguments: 0, or the execution error to log

// A name that cannot be read (its getProp handler failed) reads as empty.
uint16_t answerErrorObject(CXEvalContext &c) {
    if (!answerName(c, errorObject, P_NAME)) c.clear();
    return 0;
}

uint16_t answerMenuObject(CXEvalContext &c) {
    if (!answerName(c, menuObject, P_NAME)) c.clear();
    return 0;
}

// Answers with the long id, where the error and menu objects answer with their name.
uint16_t answerFocusedObject(CXEvalContext &c) {
    if (!answerName(c, findFocusedObject(), P_LONG_ID)) c.clear();
    return 0;
}

uint16_t answerMenus(CXEvalContext &c) {
    c.clear();
    return 0;
}

uint16_t answerMainStacks(CXEvalContext &c) {
    // Clearing first makes the answer empty when there is no dispatcher; the two stack lists below
    // do the same for a null openStacks.
    c.clear();
    if (dispatcher) dispatcher->listMainStacks(c);
    return 0;
}

uint16_t answerOpenStacks(CXEvalContext &c) {
    c.clear();
    if (openStacks) openStacks->listProperty(c, P_SHORT_NAME);
    return 0;
}

uint16_t answerStackFiles(CXEvalContext &c) {
    c.clear();
    if (openStacks) openStacks->listProperty(c, P_FILENAME);
    return 0;
}

uint16_t answerMovingControls(CXEvalContext &c) {
    std::string ids;
    if (screen) screen->listMovingControls(ids);
    answerText(c, ids);
    return 0;
}

uint16_t answerClipboard(CXEvalContext &c) {
    static const char *const kinds[] = {"empty", "image", "objects", "text"};
    const int32_t kind = clipboard ? clipboard->getKind() : CK_EMPTY;
    // The kind's number indexes the words directly, so their order must follow that numbering. A
    // number outside 0 to 3 reads as "empty".
    const char *text = kind >= 0 && kind <= 3 ? kinds[kind] : kinds[0];
    c.setText(CXTextSpan(text, uint32_t(std::char_traits<char>::length(text))));
    return 0;
}

uint16_t screenWidth() { return screen ? screen->getWidth() : 0; }
uint16_t screenHeight() { return screen ? screen->getHeight() : 0; }

uint16_t answerScreenColors(CXEvalContext &c) {
    c.setInteger(screen ? screen->getColormapSize() : 0);
    return 0;
}

uint16_t answerScreenDepth(CXEvalContext &c) {
    c.setInteger(screen ? screen->getDepth() : 0);
    return 0;
}

uint16_t answerScreenLoc(CXEvalContext &c) {
    // Integer division drops a half pixel: a screen of 1365 by 768 gives "682,384". Without a
    // screen both sizes are 0 and the answer is "0,0".
    answerPoint(c, screenWidth() / 2, screenHeight() / 2);
    return 0;
}

uint16_t answerScreenRect(CXEvalContext &c) {
    answerText(c, "0,0," + std::to_string(screenWidth()) + ',' + std::to_string(screenHeight()));
    return 0;
}

uint16_t answerScreenName(CXEvalContext &c) {
    answerText(c, screen ? screen->getDisplayName() : "");
    return 0;
}

// The X visual classes in their numbering.
uint16_t answerScreenType(CXEvalContext &c) {
    static const char *const classes[] = {"StaticGray",  "GrayScale", "StaticColor",
                                          "PseudoColor", "TrueColor", "DirectColor"};
    const uint16_t visual = screen ? screen->getVisualClass() : 0;
    // A class number of 6 or more gives the empty text instead of reading past the table. Without
    // a screen the number is 0, which answers "StaticGray".
    answerText(c, visual < 6 ? classes[visual] : "");
    return 0;
}

uint16_t answerScreenVendor(CXEvalContext &c) {
    std::string vendor;
    if (screen) screen->getVendorString(vendor);
    answerText(c, vendor);
    return 0;
}

// Pairs each function code with its answer function. The search goes by code, so the order of rows
// is free; a new query without arguments needs a function of this signature and a row here.
const struct QueryEntry {
    int16_t code;
    CXSystemQuery::Answer answer;
} queries[] = {
    {F_ERROROBJECT, answerErrorObject},
    {F_FOCUSEDOBJECT, answerFocusedObject},
    {F_MENUOBJECT, answerMenuObject},
    {F_MENUS, answerMenus},
    {F_MAINSTACKS, answerMainStacks},
    {F_OPENSTACKS, answerOpenStacks},
    {F_STACKS, answerStackFiles},
    {F_MOVINGCONTROLS, answerMovingControls},
    {F_CLIPBOARD, answerClipboard},
    {F_SCREENCOLORS, answerScreenColors},
    {F_SCREENDEPTH, answerScreenDepth},
    {F_SCREENLOC, answerScreenLoc},
    {F_SCREENRECT, answerScreenRect},
    {F_SCREENNAME, answerScreenName},
    {F_SCREENTYPE, answerScreenType},
    {F_SCREENVENDOR, answerScreenVendor},
};

// The object's rectangle; a card covers its stack's window, in card
// coordinates.
CXRect objectRect(CXObject *object) {
    if (object->getType() != CT_CARD) return object->getRect();
    CXStack *stack = object->getStack();
    // Only the size is taken from the window, since a card starts at 0,0 in its own coordinates: a
    // window of 400 by 300 at 100,50 gives 0,0,400,300. A card without a stack uses its own size.
    const CXRect window = stack ? stack->getRect() : object->getRect();
    return CXRect{0, 0, window.width, window.height};
}

// The default stack's window on the screen; none without a default stack.
bool defaultWindowRect(CXRect &rect) {
    if (!defaultStack) return false;
    rect = defaultStack->getRect();
    return true;
}

// The value as a point, or false after the error with its text.
bool valuePoint(CXEvalContext &context, CXPoint &point, uint16_t code, uint16_t line,
                uint16_t column) {
    context.ensureText();
    // A value that still has no text after ensureText, such as an array, is tried as the empty
    // text, so leftover text in the context is not read as a point.
    const CXTextSpan text = context.kind == VK_TEXT || context.kind == VK_BOTH ? context.text : CXTextSpan();
    if (pointFromText(text, point)) return true;
    // The position comes from the caller because this is a free function with no node of its own
    // to report.
    execFailed(code, line, column, text);
    return false;
}

}  // namespace

CXExpression *newObjectQuery(int16_t code) {
    for (const QueryEntry &entry : queries)
        if (entry.code == code) return new CXSystemQuery(entry.answer);
    // Null tells the caller that the code belongs to none of the queries in the table.
    return nullptr;
}

// --- exists and textHeightSum

CXObjectArgFunction::~CXObjectArgFunction() { delete object; }

int CXObjectArgFunction::parse(CXScriptPoint &point, bool theForm) {
    return parseObjectParameter(point, theForm, true, object);
}

int CXExists::eval(CXEvalContext &context) {
    // The quiet lookup makes a reference to a missing object answer "false" without logging an
    // error.
    return answerBooleanText(context, resolveQuietly(object, context) != nullptr);
}

int CXTextHeightSum::eval(CXEvalContext &context) {
    CXObject *target = resolve(object, context);
    // The height goes straight into the caller's context. An unresolved reference and a failed
    // property read both end in the same error 543.
    if (target && target->getProperty(0, P_FORMATTEDHEIGHT, context, CXTextSpan(), false)) return 1;
    execError(543);
    return 0;
}

// --- topStack

CXTopStack::~CXTopStack() { delete which; }

int CXTopStack::parse(CXScriptPoint &point, bool theForm) {
    recordPosition(point);
    // The argument may be left out; which then stays null and eval answers with topStack itself.
    if (parseOptionalArgument(point, theForm, which)) return 1;
    parseFailed(396, point);
    return 0;
}

// The position is counted in 32 bits: a number past the ring's length, or
// beyond 16 bits, names no stack (it never wraps to the front).
int CXTopStack::eval(CXEvalContext &context) {
    CXStack *stack = topStack;
    if (which) {
        double n;
        if (!evalReal(which, context, 550, n)) return 0;
        // Rounds halves away from zero, so 1.5 asks for stack 2 and 0.4 becomes 0, which names
        // none.
        n = std::round(n);
        stack = nullptr;
        // The range is tested on the double before it is narrowed to 16 bits. A NaN fails both
        // comparisons and so leaves stack null.
        if (openStacks && n >= 1 && n <= UINT16_MAX) stack = openStacks->getNth(uint16_t(n));
    }
    return answerName(context, stack, P_LONG_NAME);
}

// --- intersect and within

CXIntersect::~CXIntersect() {
    delete first;
    delete second;
}

int CXIntersect::parse(CXScriptPoint &point, bool) {
    recordPosition(point);
    if (!expectToken(point, TC_LPAREN, 112)) return 0;
    // A reference that was parsed stays in its member if a later token fails, and the destructor
    // frees it.
    if (!parseChunk(point, first)) return parseFailed(187, point);
    if (!expectToken(point, TC_COMMA, 187)) return 0;
    if (!parseChunk(point, second)) return parseFailed(187, point);
    return expectToken(point, TC_RPAREN, 113) ? 1 : 0;
}

int CXIntersect::eval(CXEvalContext &context) {
    CXObject *a = resolve(first, context);
    // The second reference is not resolved when the first fails, so testing b alone covers both.
    CXObject *b = a ? resolve(second, context) : nullptr;
    if (!b) {
        execError(245);
        return 0;
    }
    const CXRect overlap = rectIntersect(objectRect(a), objectRect(b));
    // The overlap must have both width and height: rectangles that merely share an edge do not
    // intersect.
    return answerBooleanText(context, overlap.width > 0 && overlap.height > 0);
}

CXWithin::~CXWithin() {
    delete object;
    delete where;
}

int CXWithin::parse(CXScriptPoint &point, bool) {
    recordPosition(point);
    if (!expectToken(point, TC_LPAREN, 112)) return 0;
    if (!parseChunk(point, object)) return parseFailed(425, point);
    if (!expectToken(point, TC_COMMA, 425)) return 0;
    if (!point.parseExpression(true, false, where)) return parseFailed(426, point);
    return expectToken(point, TC_RPAREN, 113) ? 1 : 0;
}

// A control decides for itself (a graphic by its shape); a stack or card
// holds the points of its rectangle, right and bottom edges excluded.
int CXWithin::eval(CXEvalContext &context) {
    CXObject *target = resolve(object, context);
    if (!target) {
        execError(574);
        return 0;
    }
    // The point is evaluated in its own context, leaving the caller's for the final "true" or
    // "false".
    CXEvalContext value(context);
    if (!where->eval(value)) {
        execError(575);
        return 0;
    }
    CXPoint point;
    if (!valuePoint(value, point, 575, line, column)) return 0;
    const int32_t type = target->getType();
    bool inside;
    // This test guards the cast below: the types it admits must be CXControl classes. It depends
    // on the numbering from CT_LAYER to CT_FIELD, so a new type placed in that range is treated as
    // a control too.
    if (type == CT_GROUP || (type >= CT_LAYER && type <= CT_FIELD)) {
        // The point is handed over as a rectangle of one pixel, since intersects takes a
        // rectangle.
        inside = static_cast<CXControl *>(target)->intersects(CXRect{point.x, point.y, 1, 1});
    } else {
        inside = rectContainsPoint(objectRect(target), point.x, point.y);
    }
    return answerBooleanText(context, inside);
}

// --- globalLoc and localLoc (no vertical scroll on this platform)

int CXGlobalLoc::eval(CXEvalContext &context) {
    if (!evalArgumentText(context)) return 0;
    CXPoint point;
    if (!valuePoint(context, point, argumentCode, line, column)) return 0;
    // Zeroed first because defaultWindowRect leaves it alone without a default stack; the point
    // then comes back unchanged.
    CXRect window{};
    defaultWindowRect(window);
    // Adds the window's corner: the point 10,20 in a window at 100,50 gives "110,70".
    return answerPoint(context, int32_t(point.x) + window.x, int32_t(point.y) + window.y);
}

int CXLocalLoc::eval(CXEvalContext &context) {
    if (!evalArgumentText(context)) return 0;
    CXPoint point;
    if (!valuePoint(context, point, argumentCode, line, column)) return 0;
    CXRect window{};
    defaultWindowRect(window);
    // The inverse of globalLoc: 110,70 with the window at 100,50 gives "10,20". A point left of or
    // above the window comes out negative.
    return answerPoint(context, int32_t(point.x) - window.x, int32_t(point.y) - window.y);
}
