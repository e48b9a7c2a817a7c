// The delete command.
#include "CXDelete.h"

#include "CXChunk.h"
#include "CXCopy.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXGlobals.h"
#include "CXKeywords.h"
#include "CXOsFiles.h"
#include "CXOsProcess.h"
#include "CXScriptHandler.h"
#include "CXScriptPoint.h"
#include "CXVarCell.h"
#include "CXVarref.h"

#include <string>

namespace {

// Without a result variable the outcome is silently dropped.
void setResult(const char *text) {
    if (resultVariable) resultVariable->setText(CXTextSpan(text));
}

} // namespace

CXDelete::~CXDelete() {
    delete path;
    deleteTargets(targets);
    delete variable;
}

// delete ::= ("delete"|"clear") ( decl-word variable ["[" key "]"] | ("file"|"directory") expr | [targets] )
int CXDelete::parse(CXScriptPoint &point) {
    recordPosition(point);
    // A declaration word commits the parse: whatever fails after it is error 70 and is not retried
    // as a target.
    if (point.skipToken(KT_HANDLER, KW_DECLARATION, 0) == PS_NORMAL) {
        TokenClass tokenClass;
        CXScriptHandler *handler = point.getHandler();
        // Variables are looked up in the handler being parsed, so outside a handler this form
        // cannot succeed.
        if (point.nextToken(tokenClass) != PS_NORMAL || !handler ||
            handler->findVariable(point.getToken(), variable) != PS_NORMAL || !variable) {
            return parseFailed(70, point);
        }
        if (!variable->parseKey(point)) return parseFailed(70, point);
        return 1;
    }
    TokenClass tokenClass;
    if (point.nextToken(tokenClass) == PS_NORMAL) {
        const CXKeywordEntry *entry = nullptr;
        // Codes up to 2 choose the path form, and only code 1 means a directory. Other words are
        // put back for parseTargets.
        if (point.lookupKeyword(KT_THERE, entry) == PS_NORMAL && entry->code <= 2) {
            directory = entry->code == 1;
            if (!point.parseExpression(false, true, path)) return parseFailed(69, point);
            return 1;
        }
        point.backup();
    }
    // Targets are tried as command destinations; their absence is no error.
    if (!parseTargets(point, targets, true)) deleteTargets(targets);
    return 1;
}

ExecStatus CXDelete::deleteFile(CXEvalContext &context) {
    // secureMode is tested first, so the path expression is not even evaluated then.
    if (secureMode || !path->eval(context)) return execFailed(132, getLine(), getColumn());
    context.ensureText();
    // The copy supplies the terminating zero that the calls below need, since the text comes with
    // a length.
    const std::string name(context.text.text, context.text.length);
    bool deleted = false;
    if (osPathExists(name.c_str(), !directory)) {
        if (directory) {
            deleted = osRemoveDirectory(name.c_str());
        } else {
            // Closed before deletion, because some systems refuse to delete an open file.
            openFileClose(CXTextSpan(name.c_str()));
            deleted = osDeleteFile(name.c_str());
        }
    }
    // A missing path or a refused deletion is told in the result, and the script goes on.
    setResult(deleted ? "" : "Can't delete that file.");
    return ES_NORMAL;
}

ExecStatus CXDelete::exec(CXEvalContext &context) {
    // A successful parse fills at most one of variable, path and targets; when all are null, the
    // selection is cleared.
    if (variable) return variable->deleteVariable(context) ? ES_NORMAL : ES_ERROR;
    if (path) return deleteFile(context);
    for (CXChunk *target = targets; target; target = target->next) {
        // Targets removed before a failing one are not restored.
        if (!target->remove(context)) return execFailed(133, getLine(), getColumn());
    }
    // Without targets what is selected goes, without a copy.
    if (!targets) editSelection(CXSelectionEdit::clear);
    return ES_NORMAL;
}
