// Functions that let a running handler look at the script engine itself.
#include "CXIntrospectionFunctions.h"

#include "CXEvalContext.h"
#include "CXVarCell.h"

int CXTheResult::eval(CXEvalContext &context) {
    context.clear();
    if (resultVariable) resultVariable->eval(context, false);
    return 1;
}
