// The object-state commands and the single-service commands replace,
// revert, rename and launch.
#include "CXObjectState.h"

#include "CXButton.h"
#include "CXChunk.h"
#include "CXControl.h"
#include "CXMenu.h"
#include "CXDispatch.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXFileCommands_shared.h"
#include "CXGlobals.h"
#include "CXKeywords.h"
#include "CXObjectList.h"
#include "CXOsFiles.h"
#include "CXOsProcess.h"
#include "CXOsServices.h"
#include "CXScriptPoint.h"
#include "CXStack.h"
#include "CXStackRing.h"
#include "CXStartup.h"
#include "CXTextConv.h"

#include <string>

namespace {

// "with" among the connecting words.
constexpr uint16_t WORD_WITH = 7;

// The value's text as an owned copy (an array gives the empty text).
// False when the expression fails.  Runs scripts.
bool evalOwned(CXExpression *expression, CXEvalContext &context, std::string &out) {
    CXEvalContext value(context);
    if (!expression->eval(value)) return false;
    out.assign(fileio::valueText(value).view());
    return true;
}

// The lines of the button's text that the chunk names change their menu
// marks; the new text rebuilds the menu.  False when the chunk cannot be
// resolved or the button refuses the text.  Runs scripts (clause
// expressions, setProp handlers).
bool markMenuLines(CXButton &button, CXChunk &lines, uint32_t cardId, CXEvalContext &context, PropertyCode property,
                   bool value) {
    const std::string text = button.getText() ? *button.getText() : std::string();
    CXEvalContext scratch(context);
    uint32_t start = 0, end = uint32_t(text.size());
    if (!scratch.copyText(text.data(), uint32_t(text.size())) || !lines.getTextRange(scratch, start, end, false, false))
        return false;
    CXMenuLineChange change = CXMenuLineChange::ENABLE;
    if (property == P_DISABLED) change = value ? CXMenuLineChange::DISABLE : CXMenuLineChange::ENABLE;
    else change = value ? CXMenuLineChange::HILITE : CXMenuLineChange::UNHILITE;
    const std::string marked = CXMenu::markLines(text, start, end, change);
    if (marked == text) return true;
    CXEvalContext setting;
    setting.setText(CXTextSpan(marked.data(), uint32_t(marked.size())));
    return button.setProperty(cardId, P_TEXT, setting, CXTextSpan(), CXTextSpan()) != 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// grab

CXGrab::~CXGrab() { deleteTargets(targets); }

int CXGrab::parse(CXScriptPoint &point) {
    recordPosition(point);
    if (!parseTargets(point, targets, false) || !targets) return parseFailed(147, point);
    return 1;
}

ExecStatus CXGrab::exec(CXEvalContext &context) {
    CXObject *object = nullptr;
    uint32_t cardId = 0;
    if (!targets->getObject(context, object, cardId, true) || object->getType() <= CT_MARKED)
        return execFailed(210, line, column);
    static_cast<CXControl *>(object)->startGrab();
    return ES_NORMAL;
}

// ---------------------------------------------------------------------------
// enable, disable, hilite, unhilite

CXChangeProp::~CXChangeProp() { deleteTargets(targets); }

// change ::= command-word targets
int CXChangeProp::parse(CXScriptPoint &point) {
    recordPosition(point);
    if (!parseTargets(point, targets, false) || !targets) return parseFailed(71, point);
    return 1;
}

bool CXChangeProp::changeTarget(CXChunk &target, CXEvalContext &context) const {
    CXObject *object = nullptr;
    uint32_t cardId = 0;
    std::unique_ptr<CXChunk> textChunk;
    if (!target.getObject(context, object, cardId, true, &textChunk)) {
        execFailed(134, line, column, CXTextSpan());
        return false;
    }
    // Lines of a button's text are its menu items: their marks change.
    if (target.namesText(textChunk) && CXButton::from(object)) {
        if (markMenuLines(*static_cast<CXButton *>(object), textChunk ? *textChunk : target, cardId, context,
                          property, value))
            return true;
        execFailed(134, line, column, CXTextSpan("button"));
        return false;
    }
    // Any other text chunk names nothing these commands can change.
    if (target.namesText(textChunk)) {
        execFailed(134, line, column, CXTextSpan(object->getTypeName()));
        return false;
    }
    CXEvalContext setting;
    setting.setText(CXTextSpan(value ? "true" : "false"));
    if (object->setProperty(cardId, property, setting, CXTextSpan(), CXTextSpan())) return true;
    // After the object's own errors, which some objects log without a place.
    execFailed(134, line, column, CXTextSpan(object->getTypeName()));
    return false;
}

ExecStatus CXChangeProp::exec(CXEvalContext &context) {
    for (CXChunk *target = targets; target; target = target->next)
        if (!changeTarget(*target, context)) return ES_ERROR;
    return ES_NORMAL;
}

// ---------------------------------------------------------------------------
// define, undefine

CXCustomProp::~CXCustomProp() { delete object; }

// custom ::= ("define" | "undefine") name [ "of" | "on" ] object
int CXCustomProp::parse(CXScriptPoint &point) {
    recordPosition(point);
    TokenClass tokenClass;
    const CXKeywordEntry *entry = nullptr;
    if (point.nextToken(tokenClass) != PS_NORMAL || tokenClass != TC_IDENTIFIER ||
        point.lookupKeyword(KT_FACTOR, entry) == PS_NORMAL)
        return parseFailed(68, point);
    if (point.skipToken(KT_FACTOR, KW_PREP_OF, 0) == PS_ERROR) return 0;
    object = new CXChunk(false);
    if (!object->parse(point, false)) return parseFailed(67, point);
    return 1;
}

ExecStatus CXCustomProp::exec(CXEvalContext &) { return ES_NORMAL; }

// ---------------------------------------------------------------------------
// replace

CXReplace::~CXReplace() {
    delete pattern;
    delete replacement;
    delete container;
}

// replace ::= "replace" expr [ "with" ] expr [ "in" ] container
int CXReplace::parse(CXScriptPoint &point) {
    recordPosition(point);
    if (!point.parseExpression(false, true, pattern)) return parseFailed(321, point);
    if (point.skipToken(KT_REPEAT, KW_WORD, WORD_WITH) == PS_ERROR) return 0;
    if (!point.parseExpression(false, true, replacement)) return parseFailed(321, point);
    if (point.skipToken(KT_FACTOR, KW_PREP_IN, PREP_IN) == PS_ERROR) return 0;
    container = new CXChunk(true);
    if (!container->parse(point, false)) return parseFailed(320, point);
    return 1;
}

std::string CXReplace::replaceAll(CXTextSpan text, CXTextSpan pattern, CXTextSpan replacement,
                                  bool caseSensitive) {
    // One pass into a growable text: with caseSensitive off a match need not
    // equal the pattern byte for byte, so no count of exact copies can size
    // the result beforehand.
    std::string out;
    out.reserve(text.length);
    uint32_t from = 0;
    uint32_t offset = 0;
    while (from < text.length &&
           textFind(pattern, CXTextSpan(text.text + from, text.length - from), offset, caseSensitive)) {
        out.append(text.text + from, offset);
        out.append(replacement.text, replacement.length);
        from += offset + pattern.length;
    }
    out.append(text.text + from, text.length - from);
    return out;
}

ExecStatus CXReplace::exec(CXEvalContext &context) {
    std::string find, by;
    if (!evalOwned(pattern, context, find) || find.empty()) return execFailed(462, line, column);
    if (!evalOwned(replacement, context, by)) return execFailed(463, line, column);
    if (!container->eval(context)) return execFailed(464, line, column);
    const CXTextSpan text = fileio::valueText(context);
    if (text.length < find.size()) return ES_NORMAL;
    const std::string changed =
        replaceAll(text, fileio::spanOf(find), fileio::spanOf(by), context.caseSensitive);
    if (!context.copyText(changed.data(), uint32_t(changed.size())) || !container->set(context, PREP_INTO))
        return execFailed(461, line, column);
    return ES_NORMAL;
}

// ---------------------------------------------------------------------------
// revert

// revert ::= "revert"
int CXRevert::parse(CXScriptPoint &point) {
    recordPosition(point);
    return 1;
}

namespace {

// Takes the old stack out of the dispatcher, quietly; false when it cannot
// leave now.  Runs no scripts (messages are locked).
bool removeQuietly(CXStack *stack) {
    CXScopedGlobal<bool> locked(lockMessages, true);
    ++errorSuppressCount;
    const bool removed = stack->remove();
    --errorSuppressCount;
    return removed;
}

}  // namespace

ExecStatus CXRevert::exec(CXEvalContext &) {
    if (!topStack || !dispatcher) return ES_NORMAL;
    CXStack *const old = topStack->getMainStack();
    if (old == dispatcher->getStacks()) return execFailed(474, line, column);
    const uint16_t mode = topStack->getMode();
    const CXRect rect = topStack->getRect();
    const std::string path = old->getFileName();
    if (path.empty()) {
        osSetResult(CXTextSpan("Can't revert a stack that was never saved."));
        return ES_NORMAL;
    }
    // The file is read before anything happens to the stack: a file that is
    // gone or damaged leaves the stack as it was, with the reason.
    CXStack *fresh = nullptr;
    if (dispatcher->readDetachedStackFile(path.c_str(), fresh) != 0) return ES_NORMAL;
    const bool wasDefault = defaultStack == old;
    const bool wasSavedDefault = savedDefaultStack == old;
    if (!removeQuietly(old)) {
        dispatcher->destroyStack(fresh, false);
        osSetResult(CXTextSpan("Can't revert a stack whose handler is running."));
        return ES_NORMAL;
    }
    if (stacksToDestroy) stacksToDestroy->add(old);
    stacksInUseReplace(old, fresh);
    dispatcher->addStack(fresh);
    fresh->allocateColorsForSubstacks();
    if (wasDefault) defaultStack = fresh;
    if (wasSavedDefault) savedDefaultStack = fresh;
    fresh->openInMode(rect, mode);
    osSetResult(CXTextSpan());
    return ES_NORMAL;
}

// ---------------------------------------------------------------------------
// rename

CXRename::~CXRename() {
    delete from;
    delete to;
}

// rename ::= "rename" [ "file" ] [ "folder" | "directory" ] expr [ "to" ] expr
int CXRename::parse(CXScriptPoint &point) {
    recordPosition(point);
    fileio::skipWord(point, "file");
    if (!fileio::skipWord(point, "folder")) fileio::skipWord(point, "directory");
    if (!point.parseExpression(false, true, from)) return parseFailed(298, point);
    if (point.skipToken(KT_FACTOR, KW_PREP_TO, PREP_TO) == PS_ERROR) return 0;
    if (!point.parseExpression(false, true, to)) return parseFailed(298, point);
    return 1;
}

ExecStatus CXRename::exec(CXEvalContext &context) {
    std::string oldPath, newPath;
    if (secureMode || !fileio::evaluateName(from, context, oldPath)) return execFailed(450, line, column);
    if (!fileio::evaluateName(to, context, newPath)) return execFailed(451, line, column);
    const bool renamed = osRenameFile(oldPath.c_str(), newPath.c_str());
    osSetResult(renamed ? CXTextSpan() : CXTextSpan("Can't rename file."));
    return ES_NORMAL;
}

// ---------------------------------------------------------------------------
// launch

CXLaunch::~CXLaunch() {
    delete document;
    delete program;
}

// launch ::= "launch" [ expr "with" ] expr
int CXLaunch::parse(CXScriptPoint &point) {
    recordPosition(point);
    if (!point.parseExpression(false, true, program)) return parseFailed(197, point);
    const int status = point.skipToken(KT_REPEAT, KW_WORD, WORD_WITH);
    if (status == PS_ERROR) return 0;
    if (status == PS_NORMAL) {
        document = program;
        program = nullptr;
        if (!point.parseExpression(false, true, program)) return parseFailed(197, point);
    }
    return 1;
}

ExecStatus CXLaunch::exec(CXEvalContext &context) {
    if (secureMode) return execFailed(336, line, column);
    std::string commandLine;
    if (!fileio::evaluateName(program, context, commandLine)) return execFailed(258, line, column);
    const CXTextSpan name = fileio::spanOf(commandLine);
    uint16_t index = 0;
    if (openProcessFind(name, index)) {
        osSetResult(CXTextSpan("Process is already open."));
        return ES_NORMAL;
    }
    if (!document) {
        osProcessStart(name, nullptr, OM_NEITHER);
        return ES_NORMAL;
    }
    std::string argument;
    if (!fileio::evaluateName(document, context, argument)) return execFailed(258, line, column);
    const CXTextSpan argumentSpan = fileio::spanOf(argument);
    osProcessStart(name, &argumentSpan, OM_NEITHER);
    return ES_NORMAL;
}
