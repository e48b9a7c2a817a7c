// Minimal stand-in for the put command until the put, get and set commands
// land: "put expr" shows the value in the message box (standard output
// without a user interface), and "put expr into|after|before name[key]"
// assigns to a variable.  No chunks, no other destinations.  Delete this
// file then.
#include "CXCodes.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXGlobals.h"
#include "CXKeywords.h"
#include "CXScriptHandler.h"
#include "CXScriptPoint.h"
#include "CXStatement.h"
#include "CXVarCell.h"
#include "CXVarref.h"

namespace {

// Parsing settles where the value goes and exec acts on that choice: a null destination means the
// message box, otherwise the preposition decides how the variable is stored. The value is
// evaluated first, and the same context then carries it to the store. Parsing and running report
// errors through fail and failed, which log a code and hand back the failing status, so a caller
// can return their result directly.
class CXPut : public CXStatement {
public:
    ~CXPut() override {
        delete source;
        delete destination;
    }

    int parse(CXScriptPoint &point) override {
        recordPosition(point);
        if (!point.parseExpression(false, true, source)) return fail(point, 282);
        TokenClass tokenClass;
        if (point.nextToken(tokenClass) != PS_NORMAL) return 1;
        const CXKeywordEntry *entry = nullptr;
        if (point.lookupKeyword(KT_FACTOR, entry) != PS_NORMAL || entry->type != KW_PREP ||
            (entry->code != PREP_INTO && entry->code != PREP_AFTER && entry->code != PREP_BEFORE)) {
            // The token was read only to see whether a preposition follows, so it is given back
            // for whatever parses next, and the destination stays null.
            point.backup();
            return 1;
        }
        preposition = entry->code;
        if (point.nextToken(tokenClass) != PS_NORMAL || tokenClass != TC_IDENTIFIER) return fail(point, 281);
        const CXTextSpan name = point.getToken();
        CXScriptHandler *handler = point.getHandler();
        if (!handler) return fail(point, 281);
        // A name the handler does not know yet becomes a new variable during parsing, before the
        // statement ever runs.
        if (handler->findVariable(name, destination) != PS_NORMAL &&
            !handler->newVariable(name, name, destination))
            return fail(point, 281);
        return destination->parseKey(point) ? 1 : fail(point, 281);
    }

    ExecStatus exec(CXEvalContext &context) override {
        if (!source->eval(context)) return failed(432);
        if (!destination) {
            return messageBoxVariable && messageBoxVariable->set(context, CXTextSpan(), false, true, false)
                       ? ES_NORMAL
                       : failed(434);
        }
        if (preposition != PREP_BEFORE)
            return destination->set(context, preposition == PREP_AFTER) ? ES_NORMAL : failed();
        // before: the new text, then the old.
        context.ensureText();
        // The new text must be in the context's buffer before the old is added behind it: with
        // "cd" in the variable, putting "ab" before it builds "abcd", which then replaces the
        // whole value.
        if (!context.copyToBuffer()) return failed();
        // The old value is evaluated into a context of its own, so that it does not overwrite the
        // new text.
        CXEvalContext old(context);
        if (!destination->eval(old)) return failed();
        old.ensureText();
        if (!context.concat(old.text, CD_NONE, true)) return failed();
        return destination->set(context, false) ? ES_NORMAL : failed();
    }

private:
    int fail(const CXScriptPoint &point, uint16_t code) {
        if (parseErrors) parseErrors->addAtPoint(code, point);
        return 0;
    }
    // The default code serves the failures of storing; a failed evaluation or message box passes
    // its own.
    ExecStatus failed(uint16_t code = 433) {
        if (execErrors) execErrors->add(code, line, column);
        return ES_ERROR;
    }

    CXExpression *source = nullptr;
    CXVarref *destination = nullptr;
    uint16_t preposition = PREP_INTO;
};

}  // namespace

CXStatement *newPutStatement() { return new CXPut; }
