// Minimal stand-in for the return command until the script-control commands
// land: "return [expr]" puts the value into the result variable and ends the
// handler.  Delete this file then.
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXGlobals.h"
#include "CXScriptPoint.h"
#include "CXStatement.h"
#include "CXVarCell.h"

namespace {

class CXReturn : public CXStatement {
public:
    ~CXReturn() override { delete value; }

    int parse(CXScriptPoint &point) override {
        recordPosition(point);
        TokenClass tokenClass;
        if (point.nextToken(tokenClass) != PS_NORMAL) return 1;
        point.backup();
        if (point.parseExpression(false, true, value)) return 1;
        if (parseErrors) parseErrors->addAtPoint(331, point);
        return 0;
    }

    ExecStatus exec(CXEvalContext &context) override {
        if (!value) {
            context.clear();
        } else if (!value->eval(context)) {
            if (execErrors) execErrors->add(473, line, column);
            return ES_ERROR;
        }
        if (resultVariable) resultVariable->set(context, CXTextSpan(), false, true, false);
        return ES_EXIT_HANDLER;
    }

private:
    CXExpression *value = nullptr;
};

}  // namespace

CXStatement *newReturnStatement() { return new CXReturn; }
