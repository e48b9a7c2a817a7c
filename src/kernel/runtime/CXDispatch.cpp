// The dispatcher's main stacks, its lookups, the inherited defaults, the
// end of the message path and the stack file entry points.
#include "CXDispatch.h"

#include "CXArgNode.h"
#include "CXCard.h"
#include "CXCodes.h"
#include "CXDispatch_files.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXFontList.h"
#include "CXGlobals.h"
#include "CXObjectList.h"
#include "CXScriptCode.h"
#include "CXScriptHandler.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXStream.h"
#include "CXTextConv.h"
#include "CXTooltip.h"
#include "CXUIDC.h"
#include "CXVarCell.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

// Each pass unlinks the head of the ring before deleting it, so a stack being destroyed is no
// longer among the main stacks and the loop ends once the ring is empty. The menu stacks are left
// alone, since the dispatcher does not own them.
CXDispatch::~CXDispatch() {
    while (mainStacks) delete listRemove(mainStacks, mainStacks);
    delete fontList;
}

namespace {

// How a default of the dispatcher is made.
enum DefaultKind : uint8_t { DK_BLACK_PIXEL, DK_BACKGROUND_PIXEL, DK_WHITE_PIXEL, DK_TEXT, DK_NUMBER };

// Only DK_TEXT rows use text and only DK_NUMBER rows use number. The pixel kinds carry no value
// because theirs is read from the display at each lookup.
struct PropertyDefault {
    PropertyCode code;
    DefaultKind kind;
    const char *text;
    int32_t number;
};

// The values inherited lookups end with, by property code.
const PropertyDefault propertyDefaults[] = {
    {P_FOREPIXEL, DK_BLACK_PIXEL, nullptr, 0},
    {P_BACKPIXEL, DK_BACKGROUND_PIXEL, nullptr, 0},
    {P_HILITEPIXEL, DK_BLACK_PIXEL, nullptr, 0},
    {P_FOURTHPIXEL, DK_BLACK_PIXEL, nullptr, 0},
    {P_TOPPIXEL, DK_WHITE_PIXEL, nullptr, 0},
    {P_BOTTOMPIXEL, DK_BLACK_PIXEL, nullptr, 0},
    {P_SHADOWPIXEL, DK_BLACK_PIXEL, nullptr, 0},
    {P_FOCUSPIXEL, DK_BLACK_PIXEL, nullptr, 0},
    {P_FORECOLOR, DK_TEXT, "black", 0},
    {P_BACKCOLOR, DK_TEXT, "white", 0},
    {P_HILITECOLOR, DK_TEXT, "white", 0},
    {P_BORDERCOLOR, DK_TEXT, "black", 0},
    {P_TOPCOLOR, DK_TEXT, "black", 0},
    {P_BOTTOMCOLOR, DK_TEXT, "black", 0},
    {P_SHADOWCOLOR, DK_TEXT, "black", 0},
    {P_FOCUSCOLOR, DK_TEXT, "black", 0},
    {P_FOREPATTERN, DK_TEXT, "", 0},
    {P_BACKPATTERN, DK_TEXT, "", 0},
    {P_HILITEPATTERN, DK_TEXT, "", 0},
    {P_BORDERPATTERN, DK_TEXT, "", 0},
    {P_TOPPATTERN, DK_TEXT, "", 0},
    {P_BOTTOMPATTERN, DK_TEXT, "", 0},
    {P_SHADOWPATTERN, DK_TEXT, "", 0},
    {P_FOCUSPATTERN, DK_TEXT, "", 0},
    {P_TEXTALIGN, DK_TEXT, "left", 0},
    {P_TEXTFONT, DK_TEXT, "helvetica", 0},
    {P_TEXTHEIGHT, DK_NUMBER, nullptr, 18},
    {P_TEXTSIZE, DK_NUMBER, nullptr, 14},
    {P_TEXTSTYLE, DK_TEXT, "plain", 0},
};

// The 24 low bits of a display colour's pixel; 0 before there is a display.
int32_t displayPixel(DefaultKind kind) {
    if (!screen) return 0;
    // Any kind other than black or background yields white, so this must only be called for the
    // three pixel kinds; getProperty handles text and number rows before it gets here.
    const CXColor &colour = kind == DK_BLACK_PIXEL        ? screen->getBlack()
                            : kind == DK_BACKGROUND_PIXEL ? screen->getBackground()
                                                          : screen->getWhite();
    // The mask drops anything above the 24 colour bits, so a pixel of 0xFF102030 becomes 0x102030
    // and the result is never negative.
    return int32_t(colour.pixel & 0xFFFFFF);
}

}  // namespace

int CXDispatch::getProperty(uint32_t, PropertyCode code, CXEvalContext &context, CXTextSpan, bool) {
    // A linear search by code. A match stores its value in the context and returns 1; running off
    // the end of the table is what raises error 314.
    for (const PropertyDefault &entry : propertyDefaults) {
        if (entry.code != code) continue;
        switch (entry.kind) {
        case DK_TEXT:
            context.setText(CXTextSpan(entry.text));
            break;
        case DK_NUMBER:
            context.setInteger(entry.number);
            break;
        // The three pixel kinds share this branch.
        default:
            context.setInteger(displayPixel(entry.kind));
            break;
        }
        return 1;
    }
    execFailed(314, 0, 0);
    return 0;
}

int CXDispatch::setProperty(uint32_t, PropertyCode, CXEvalContext &, CXTextSpan, CXTextSpan) { return 1; }

void CXDispatch::listMainStacks(CXEvalContext &context) {
    context.clear();
    if (!mainStacks) return;
    CXEvalContext name;
    for (CXStack *stack : ringOf(mainStacks)) {
        stack->getProperty(0, P_SHORT_NAME, name, CXTextSpan(), false);
        // The property may leave its value in another form, and name.text is only read once the
        // value has been made text.
        name.ensureText();
        // The last argument is true only for the head of the ring, which keeps a line feed from
        // preceding the first name: stacks a and b give "a", line feed, "b".
        context.concat(name.text, CD_LF, stack == mainStacks);
    }
}

// --- Finding stacks and objects

std::string stackFileNameFor(CXTextSpan name) {
    static const char replaced[] = "\r\n\t *?<>/\\()[]{}|'`\"";
    std::string file;
    file.reserve(name.length + 3);
    for (uint32_t i = 0; i < name.length; ++i) {
        char c = name.text[i];
        // Only ASCII capitals are lowered; bytes outside A to Z, such as those of a UTF-8
        // sequence, pass through unchanged. "My Stack/2" ends up as "my_stack_2.cx".
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        // strchr also finds the terminating NUL of its string, so without the first test a NUL in
        // the name would count as a listed character and turn into '_'.
        if (c != '\0' && std::strchr(replaced, c)) c = '_';
        file.push_back(c);
    }
    file += ".cx";
    return file;
}

namespace {

// A stack of that name among the loaded families, else one a main stack
// finds through its stackFiles.
CXStack *findLoadedStack(CXStack *mainStacks, CXTextSpan name) {
    if (!mainStacks) return nullptr;
    // Every loaded family is searched before any stackFiles entry is tried, so a stack already in
    // memory wins over one that would have to be read from disk.
    for (CXStack *stack : ringOf(mainStacks)) {
        if (CXStack *found = stack->findSubstack(name)) return found;
    }
    // Hand-written: a load may send "reloadStack", whose handler can change
    // the ring, and the walk follows the ring as it is after each load.
    CXStack *stack = mainStacks;
    do {
        if (CXStack *found = stack->loadFromStackFiles(name)) return found;
        stack = listNext(stack);
    } while (stack != mainStacks);
    return nullptr;
}

}  // namespace

// Tries the cheap sources first: loaded stacks, then stackFiles, then a file of exactly this name,
// and last the file name derived by stackFileNameFor.
CXStack *CXDispatch::findStackByName(CXTextSpan name) {
    if (name.empty()) return nullptr;
    if (CXStack *found = findLoadedStack(mainStacks, name)) return found;
    // A name with a NUL in it names no file.
    if (std::memchr(name.text, '\0', name.length)) return nullptr;
    CXStack *loaded = nullptr;
    const std::string asGiven(name.text, name.length);
    // Both tests are needed, because loadStackFile can return 0 without giving a stack; the search
    // then goes on to the derived name.
    if (loadStackFile(asGiven.c_str(), loaded) == 0 && loaded) return loaded;
    loaded = nullptr;
    if (loadStackFile(stackFileNameFor(name).c_str(), loaded) == 0 && loaded) return loaded;
    return nullptr;
}

CXStack *CXDispatch::findStackById(uint32_t altId) {
    // Zero is refused up front, as the comparisons below would otherwise match the first stack
    // whose altId is 0.
    if (altId == 0 || !mainStacks) return nullptr;
    for (CXStack *stack : ringOf(mainStacks)) {
        if (stack->getAltId() == altId) return stack;
        for (CXStack *s : ringOf(stack->getSubstacks())) {
            if (s->getAltId() == altId) return s;
        }
    }
    return nullptr;
}

CXStack *CXDispatch::findStackByWindow(CXWindow w) {
    // Without this test a window of 0 would match a menu stack whose own window is 0.
    if (w == 0) return nullptr;
    if (mainStacks) {
        for (CXStack *stack : ringOf(mainStacks)) {
            if (CXStack *found = stack->findByWindow(w)) return found;
        }
    }
    if (menuStacks) {
        // Menu stacks are in a ring of their own and are compared by their own window only,
        // without a search of substacks.
        for (CXStack *stack : ringOf(menuStacks)) {
            if (stack->getWindow() == w) return stack;
        }
    }
    if (tooltipWindow && tooltipWindow->getWindow() == w) return tooltipWindow;
    return nullptr;
}

CXStack *CXDispatch::findStackByIconWindow(CXWindow w) {
    if (w == 0 || !mainStacks) return nullptr;
    for (CXStack *stack : ringOf(mainStacks)) {
        if (CXStack *found = stack->findByIconWindow(w)) return found;
    }
    return nullptr;
}

CXObject *CXDispatch::findObjectById(ChunkType type, uint32_t objectId) {
    if (!mainStacks) return nullptr;
    for (CXStack *stack : ringOf(mainStacks)) {
        if (CXObject *found = stack->findObjectByIdInFamily(type, objectId)) return found;
    }
    return nullptr;
}

CXObject *CXDispatch::findObjectByName(ChunkType type, CXTextSpan objectName) {
    if (!mainStacks) return nullptr;
    for (CXStack *stack : ringOf(mainStacks)) {
        if (CXObject *found = stack->findObjectByNameInFamily(type, objectName)) return found;
    }
    return nullptr;
}

// --- Popup menus and fonts

void CXDispatch::setMenuOwner(CXObject *object) {
    // Null is accepted and simply clears the owner, as clearMenuOwner does.
    menuOwner = object;
    if (!object) return;
    CXStack *stack = object->getStack();
    if (CXCard *card = stack ? stack->getCurrentCard() : nullptr) card->setMouseHeld(false);
}

void CXDispatch::closeMenu() {
    if (menuOwner) menuOwner->closePopupMenu(true);
}

void CXDispatch::addMenuStack(CXStack *stack) { listAppend(menuStacks, stack); }

void CXDispatch::removeMenuStack(CXStack *stack) {
    if (!stack) return;
    for (CXStack *s : ringOf(menuStacks)) {
        if (s == stack) {
            // The walk must stop right after the removal, since the ring it follows has just
            // changed.
            listRemove(menuStacks, stack);
            return;
        }
    }
}

CXFont *CXDispatch::getFont(CXTextSpan family, uint16_t size, uint16_t style, bool) {
    // Until the first request there is no list, so getFontList can return null.
    if (!fontList) fontList = new CXFontList;
    return fontList->getFont(family, size, style);
}

void CXDispatch::addStack(CXStack *stack) { listAppend(mainStacks, stack); }

void CXDispatch::removeStack(CXStack *stack) {
    // A stack outside the ring, such as a substack or one read detached, is left untouched.
    if (isMainStack(stack)) listRemove(mainStacks, stack);
}

// Compares addresses only and never reads through the pointer. Substacks are not visited, so they
// give false.
bool CXDispatch::isMainStack(const CXStack *stack) const {
    if (!stack) return false;
    for (const CXStack *s : ringOf<const CXStack>(mainStacks)) {
        if (s == stack) return true;
    }
    return false;
}

void CXDispatch::destroyStack(CXStack *stack, bool unlink) {
    if (!stack) return;
    if (unlink) removeStack(stack);
    // Without unlinking the stack may still head the ring: the defaults then
    // move to the main stack after it, never to the stack being deleted.
    CXStack *first = mainStacks;
    // With A and B in the ring and A deleted while still linked, first becomes B; if A is alone,
    // it becomes null.
    if (first == stack) first = listNext(stack) != stack ? listNext(stack) : nullptr;
    // The saved default is corrected before the default takes its value, so neither can be left
    // pointing at the deleted stack. If both were A, both become first; if only the default was A,
    // it takes the saved stack.
    if (savedDefaultStack == stack) savedDefaultStack = first;
    if (defaultStack == stack) defaultStack = savedDefaultStack;
    // A playing sound would forget this stack as the one it notifies here;
    // nothing plays yet.
    bool wasLocked = lockMessages;
    // Messages stay locked while the destructor runs. The earlier value is restored afterwards
    // rather than false, so a caller that had already locked them keeps its lock.
    lockMessages = true;
    delete stack;
    lockMessages = wasLocked;
}

ExecStatus CXDispatch::handleMessage(uint16_t kind, CXTextSpan message, CXArgNode *parameters, bool, bool) {
    // The recursion check is skipped while the error dialog's stack is the default stack, so its
    // messages still get through when the check would refuse others.
    if (!(errorDialogStack && defaultStack == errorDialogStack) && recursionTooDeep(mainStacks)) return ES_ERROR;
    const ExecStatus status = CXObjectList::offer(backScripts, kind, message, parameters);
    // Any other status, errors included, ends the path here; the external table is asked only when
    // the back scripts did not handle the message or passed it on.
    if (status != ES_NOT_HANDLED && status != ES_PASS) return status;
    return callExternal(kind, message, parameters);
}

namespace {

bool isTableEnd(const CXExternalEntry &entry) { return !entry.name || !*entry.name; }

// The entry's name equals the message name in any case, and its kind is
// "F" for a function call and "C" for anything else.
bool externalMatches(const CXExternalEntry &entry, uint16_t kind, CXTextSpan name) {
    // Kinds must match exactly, so a command and a function may share a name in the table.
    // Comparing lengths first stops an entry "foo" from answering the message "foobar".
    const char *wanted = kind == HK_FUNCTION ? "F" : "C";
    return entry.kind && std::strcmp(entry.kind, wanted) == 0 && std::strlen(entry.name) == name.length &&
           textEqualNoCase(entry.name, name.text, name.length);
}

}  // namespace

// Calls the external handler of that name and kind with the parameters'
// values as texts; its result text becomes the result.  Runs scripts (the
// parameters are evaluated).
ExecStatus CXDispatch::callExternal(uint16_t kind, CXTextSpan name, CXArgNode *parameters) {
    if (!externalsTable) return ES_NOT_HANDLED;
    const CXExternalEntry *entry = externalsTable;
    while (!isTableEnd(*entry) && !externalMatches(*entry, kind, name)) ++entry;
    // The search stops at the first matching entry; if that one has no call, the message counts as
    // not handled.
    if (isTableEnd(*entry) || !entry->call) return ES_NOT_HANDLED;

    std::vector<std::string> texts;
    for (CXArgNode *p = parameters; p; p = p->getNext()) {
        CXEvalContext value;
        value.object = this;
        // A parameter that fails to evaluate ends the call before the external handler has run.
        if (!p->eval(value)) return ES_ERROR;
        value.ensureText();
        texts.emplace_back(value.text.text, value.text.length);
    }
    // Pointers are taken only after texts has stopped growing, because growth moves the strings
    // and could leave earlier pointers dangling. The closing null is not included in the count
    // passed on.
    std::vector<char *> arguments;
    arguments.reserve(texts.size() + 1);
    for (std::string &text : texts) arguments.push_back(text.data());
    arguments.push_back(nullptr);

    char *result = nullptr;
    bool pass = false, error = false;
    entry->call(arguments.data(), int(texts.size()), &result, &pass, &error);
    if (resultVariable) {
        // A handler that sets no text clears the result, so an earlier value does not linger. This
        // happens even when the error flag is set.
        if (result)
            resultVariable->setText(CXTextSpan(result));
        else
            resultVariable->clear();
    }
    std::free(result);
    return error ? ES_ERROR : ES_NORMAL;
}

bool CXDispatch::openFromPathList(const char *name, const char *variable, uint32_t offset, std::string &path,
                                  CXStream *&stream) {
    // Cleared first because the test after the open attempt relies on it: for an entry without a
    // regular file of that name nothing is assigned, and stream must still be null.
    stream = nullptr;
    const char *list = std::getenv(variable);
    if (!list || !name || !*name) return false;
    // For "/a::/b" and the name x this tries "/a/x", skips the empty entry and then tries "/b/x".
    while (*list) {
        const char *end = std::strchr(list, ':');
        size_t length = end ? size_t(end - list) : std::strlen(list);
        if (length > 0) {
            path.assign(list, length);
            path += '/';
            path += name;
            if (isRegularFile(path.c_str())) stream = osStreamOpen(path.c_str(), "r", true, false, offset);
            if (stream) return true;
        }
        if (!end) break;
        // After a trailing colon this points at the closing NUL, which ends the loop.
        list = end + 1;
    }
    path.clear();
    return false;
}
