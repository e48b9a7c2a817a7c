// The arithmetic commands add, subtract, multiply and divide.
#include "CXArithmetic.h"

#include "CXChunk.h"
#include "CXCodes.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXGlobals.h"
#include "CXKeywords.h"
#include "CXOsProcess.h"
#include "CXScriptHandler.h"
#include "CXScriptPoint.h"
#include "CXVarCell.h"
#include "CXVarref.h"

#include <cmath>
#include <memory>

namespace {

// The words and error codes of each command, by ArithmeticOperation.
struct ArithmeticForm {
    uint32_t prepositionType;  // keyword type of the optional word
    bool destinationFirst;     // multiply and divide name the destination first
    uint16_t operandParse, prepositionParse, destinationParse;
    uint16_t operandValue, destinationValue, storing;
    uint16_t overflow, divideByZero;  // results that are not finite
};

constexpr ArithmeticForm arithmeticForms[] = {
    {KW_PREP_TO, false, 6, 7, 5, 9, 8, 10, 10, 10},                  // add
    {KW_PREP_FROM, false, 380, 381, 379, 533, 532, 534, 534, 534},   // subtract
    {KW_PREP, true, 234, 235, 233, 301, 300, 302, 303, 303},         // multiply
    {KW_PREP, true, 73, 74, 72, 137, 136, 138, 139, 140},            // divide
};
static_assert(sizeof(arithmeticForms) / sizeof(arithmeticForms[0]) == AO_DIVIDE + 1,
              "one form per ArithmeticOperation");

// errno of the thread that runs scripts, found once at start-up: every run
// of these commands leaves it cleared for sysError, and asking the C
// library where it lies would cost as much as the addition itself.
int *const scriptErrno = osErrnoLocation();

}  // namespace

CXArithmetic::~CXArithmetic() {
    delete operand;
    delete destinationChunk;
    delete destinationVariable;
}

// arithmetic ::= ("add"|"subtract") expr [prep] destination | ("multiply"|"divide") destination [prep] expr
int CXArithmetic::parse(CXScriptPoint &point) {
    const ArithmeticForm &form = arithmeticForms[operation];
    recordPosition(point);
    if (form.destinationFirst && !parseDestination(point)) return parseFailed(form.destinationParse, point);
    if (!form.destinationFirst && !point.parseExpression(false, true, operand)) {
        return parseFailed(form.operandParse, point);
    }
    // The preposition may be left out; only a failing token read is an error.
    if (point.skipToken(KT_FACTOR, form.prepositionType, 0) == PS_ERROR) {
        return parseFailed(form.prepositionParse, point);
    }
    if (form.destinationFirst && !point.parseExpression(false, true, operand)) {
        return parseFailed(form.operandParse, point);
    }
    if (!form.destinationFirst && !parseDestination(point)) return parseFailed(form.destinationParse, point);
    operandVariable = dynamic_cast<CXVarref *>(operand);
    intoPlainVariable = !form.destinationFirst && destinationVariable && !destinationVariable->hasKey();
    return 1;
}

// destination ::= visible-variable [ "[" expr "]" ] | container
// A name the handler already sees is taken as the variable directly (so a
// keyed element works as a destination); anything else is a chunk.
int CXArithmetic::parseDestination(CXScriptPoint &point) {
    TokenClass tokenClass;
    const int status = point.nextToken(tokenClass);
    if (status == PS_ERROR) return 0;
    if (status == PS_NORMAL) {
        CXScriptHandler *handler = point.getHandler();
        CXVarref *found = nullptr;
        const bool visible = tokenClass == TC_IDENTIFIER && handler &&
                             handler->findVariable(point.getToken(), found) == 1;
        std::unique_ptr<CXVarref> reference(found);
        if (visible) {
            destinationVariable = reference.release();
            return destinationVariable->parseKey(point);
        }
        point.backup();
    }
    destinationChunk = new CXChunk(true);
    return destinationChunk->parse(point, false);
}

bool CXArithmetic::evalNumber(CXExpression *node, CXEvalContext &context, uint16_t code,
                              double &value) {
    if (!node->eval(context) || !context.textToNumber()) {
        execFailed(code, getLine(), getColumn());
        return false;
    }
    value = context.number;
    return true;
}

// The number of an operand or destination: a plain variable holding a
// number only is read directly (variable is node when node is a variable
// reference), anything else is evaluated.
inline bool CXArithmetic::numberOf(CXExpression *node, CXVarref *variable, CXEvalContext &context,
                            uint16_t code, double &value) {
    if (variable && !variable->hasKey()) {
        const CXVarCell *cell = variable->resolve();
        if (cell && cell->getKind() == VK_NUMBER && cell->getNumber() != CX_NO_NUMBER) {
            value = cell->getNumber();
            return true;
        }
    }
    return evalNumber(node, context, code, value);
}

// The context holds the result as a number only.  A variable or array
// element keeps it so (no formatting on every pass of a loop); a text chunk
// or an object gets it as text in the handler's number format.
bool CXArithmetic::store(CXEvalContext &context) {
    if (destinationVariable) return destinationVariable->set(context, false) != 0;
    if (!destinationChunk->variable || destinationChunk->hasTextClause()) context.numberToText();
    return destinationChunk->set(context, PREP_INTO) != 0;
}

// add and subtract of a number read straight from a constant or variable,
// to a plain variable holding a number: the variable is resolved once for
// the read and the store.  ES_NOT_HANDLED when the general path must run
// (nothing here has had an effect then).
inline ExecStatus CXArithmetic::addToNumberVariable(CXEvalContext &context) {
    if (!intoPlainVariable) return ES_NOT_HANDLED;
    double by;
    if (!peekNumber(operand, by)) return ES_NOT_HANDLED;
    CXVarCell *const cell = destinationVariable->resolve();
    if (!cell || cell->getKind() != VK_NUMBER || cell->getNumber() == CX_NO_NUMBER) return ES_NOT_HANDLED;
    const double result = operation == AO_ADD ? cell->getNumber() + by : cell->getNumber() - by;
    if (!std::isfinite(result)) return ES_NOT_HANDLED;
    *scriptErrno = 0;
    if (cell->replaceNumber(result, true)) return ES_NORMAL;
    return storeInFull(context, *cell, result);
}

// The store of addToNumberVariable where the cell asks for more than its
// number (a name with side effects, a tracing debugger).  Out of line, so
// that the quick form saves no registers for it.
__attribute__((noinline)) ExecStatus CXArithmetic::storeInFull(CXEvalContext &context, CXVarCell &cell,
                                                               double result) {
    context.setNumber(result);
    if (cell.set(context, CXTextSpan(), false, true, false)) return ES_NORMAL;
    return execFailed(arithmeticForms[operation].storing, getLine(), getColumn());
}

ExecStatus CXArithmetic::exec(CXEvalContext &context) {
    const ExecStatus quick = addToNumberVariable(context);
    return quick != ES_NOT_HANDLED ? quick : execGeneral(context);
}

// Out of line, so that the quick form saves no registers for it.
__attribute__((noinline)) ExecStatus CXArithmetic::execGeneral(CXEvalContext &context) {
    const ArithmeticForm &form = arithmeticForms[operation];
    CXExpression *destination = destinationVariable
                                    ? static_cast<CXExpression *>(destinationVariable)
                                    : static_cast<CXExpression *>(destinationChunk);
    double target = 0.0;
    double by = 0.0;
    if (form.destinationFirst) {
        if (!numberOf(destination, destinationVariable, context, form.destinationValue, target) ||
            !numberOf(operand, operandVariable, context, form.operandValue, by))
            return ES_ERROR;
    } else if (!numberOf(operand, operandVariable, context, form.operandValue, by) ||
               !numberOf(destination, destinationVariable, context, form.destinationValue,
                         target)) {
        return ES_ERROR;
    }

    *scriptErrno = 0;
    double result;
    switch (operation) {
    case AO_ADD:
        result = target + by;
        break;
    case AO_SUBTRACT:
        result = target - by;
        break;
    case AO_MULTIPLY:
        result = target * by;
        break;
    default:
        result = target / by;
        break;
    }
    // Infinity and NaN are never stored: an overflow or a division by zero
    // is the command's failure, not a value.  (The operations themselves
    // never set errno; it is only left cleared, as every path does.)
    if (!std::isfinite(result)) {
        *scriptErrno = 0;
        const uint16_t code =
            operation == AO_DIVIDE && by == 0.0 ? form.divideByZero : form.overflow;
        return execFailed(code, getLine(), getColumn());
    }
    context.setNumber(result);
    if (store(context)) return ES_NORMAL;
    return execFailed(form.storing, getLine(), getColumn());
}
