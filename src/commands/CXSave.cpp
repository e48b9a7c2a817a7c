// The save and compact commands.
#include "CXSave.h"

#include "CXChunk.h"
#include "CXCodes.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXGlobals.h"
#include "CXKeywords.h"
#include "CXScriptPoint.h"
#include "CXStack.h"
#include "CXVarCell.h"

#include <string>

namespace {

// The stack a chunk names, or null after noObject (nothing found) or
// notStack (something else found).  May run scripts.
CXStack *resolveStack(CXChunk *chunk, CXEvalContext &context, const CXStatement &statement,
                      uint16_t noObject, uint16_t notStack) {
    CXObject *found = nullptr;
    uint32_t cardId = 0;
    if (!chunk->getObject(context, found, cardId, true)) {
        execFailed(noObject, statement.getLine(), statement.getColumn());
        return nullptr;
    }
    if (found->getType() != CT_STACK) {
        execFailed(notStack, statement.getLine(), statement.getColumn());
        return nullptr;
    }
    // The type test above is what makes this downcast valid.
    return static_cast<CXStack *>(found);
}

}  // namespace

CXSave::~CXSave() {
    // The statement owns both parse trees; path is still null when no "as" was given, and deleting
    // null does nothing.
    delete stack;
    delete path;
}

// save ::= "save" chunk [ "as" expr ]
int CXSave::parse(CXScriptPoint &point) {
    recordPosition(point);
    stack = new CXChunk(false);
    if (!stack->parse(point, false)) return parseFailed(333, point);
    const int status = point.skipToken(KT_FACTOR, KW_PREP, PREP_AS);
    if (status == PS_ERROR) return 0;
    // The path is parsed only after an "as"; without one it stays null, and exec then hands over
    // an empty file name.
    if (status == PS_NORMAL && !point.parseExpression(false, true, path)) return parseFailed(334, point);
    return 1;
}

ExecStatus CXSave::exec(CXEvalContext &context) {
    // Cleared before any check can fail, so that a message left by an earlier command is not taken
    // for the outcome of this save.
    if (resultVariable) resultVariable->setText(CXTextSpan());
    if (secureMode) return execFailed(477, getLine(), getColumn());
    CXStack *target = resolveStack(stack, context, *this, 478, 479);
    // resolveStack has already logged 478 or 479, so only the status is passed on.
    if (!target) return ES_ERROR;
    std::string file;
    if (path) {
        // The path gets its own context, which ends with this block; file therefore takes a copy
        // of the text.
        CXEvalContext value(context);
        if (!path->eval(value)) return execFailed(476, getLine(), getColumn());
        value.ensureText();
        // A value with no text form, such as an array, leaves the name empty, just as if "as" were
        // absent.
        if (value.kind == VK_TEXT || value.kind == VK_BOTH) file.assign(value.text.text, value.text.length);
    }
    // The command completes normally whatever the write does; scripts learn of a failed write from
    // the result, not from an execution error.
    target->saveToFile(CXTextSpan(file));
    return ES_NORMAL;
}

CXCompact::~CXCompact() { delete stack; }

// compact ::= "compact" chunk
int CXCompact::parse(CXScriptPoint &point) {
    recordPosition(point);
    stack = new CXChunk(false);
    if (!stack->parse(point, false)) return parseFailed(49, point);
    return 1;
}

ExecStatus CXCompact::exec(CXEvalContext &context) {
    CXStack *target = resolveStack(stack, context, *this, 104, 105);
    if (!target) return ES_ERROR;
    // Only the stack object is changed by this call; exec itself does not go on to save it.
    target->purgeCardData();
    return ES_NORMAL;
}
