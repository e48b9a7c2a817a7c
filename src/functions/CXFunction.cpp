// The function base: the no-argument parse, the object-parameter parser and
// the helpers every function family uses to report errors and read operands.
#include "CXFunction.h"

#include "CXChunk.h"
#include "CXCodes.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXKeywords.h"
#include "CXOsProcess.h"
#include "CXScriptPoint.h"

#include <cerrno>
#include <cmath>
#include <memory>

// noargs ::= <after "the": nothing> | "(" ")"
int CXFunction::parse(CXScriptPoint &point, bool theForm) {
    // The position is taken before any token is read, because execError later reports this line
    // and column when the function fails at run time.
    recordPosition(point);
    if (parseNoArguments(point, theForm)) return 1;
    return parseFailed(126, point);
}

namespace {

// reference ::= chunk
// Reads the reference itself; null after 127 when it does not parse.
std::unique_ptr<CXChunk> parseReference(CXScriptPoint &point) {
    // The unique_ptr deletes a chunk that failed to parse, so a caller gets either a complete
    // reference or null with 127 already logged.
    auto chunk = std::make_unique<CXChunk>(false);
    if (chunk->parse(point, false)) return chunk;
    parseFailed(127, point);
    return nullptr;
}

}  // namespace

// object ::= "of" chunk | "(" chunk ")" | <optional: nothing after "the" | "(" ")">
int CXFunction::parseObjectParameter(CXScriptPoint &point, bool theForm, bool required,
                                     CXChunk *&object) {
    // Cleared first, so every path but a completed reference leaves the caller with null; a return
    // of 1 with null means the optional object was left out.
    object = nullptr;
    recordPosition(point);
    if (theForm) {
        const int result = point.skipToken(KT_FACTOR, KW_PREP_OF, PREP_OF);
        if (result == PS_NORMAL) {
            object = parseReference(point).release();
            return object != nullptr;
        }
        if (result == PS_ERROR) return 0;
        // No "of": an optional object may be left out; otherwise only the
        // parenthesised form remains.
        if (!required) return 1;
    }
    TokenClass tokenClass;
    int result = point.nextToken(tokenClass);
    if (result != PS_NORMAL || tokenClass != TC_LPAREN) {
        // PS_ERROR returns without a further code here; 112 covers a wrong token and a missing one
        // alike.
        if (result != PS_ERROR) parseFailed(112, point);
        return 0;
    }
    if (!required) {
        result = point.nextToken(tokenClass);
        if (result == PS_NORMAL && tokenClass == TC_RPAREN) return 1;
        if (result == PS_ERROR) return 0;
        // The token read while looking for ")" may be the first of the reference, so it goes back
        // before parseReference reads from there.
        if (result == PS_NORMAL) point.backup();
    }
    // The node stays owned here until ")" is seen; a missing parenthesis deletes it, and only
    // success hands it to the caller.
    std::unique_ptr<CXChunk> reference = parseReference(point);
    if (!reference) return 0;
    result = point.nextToken(tokenClass);
    if (result == PS_NORMAL && tokenClass == TC_RPAREN) {
        object = reference.release();
        return 1;
    }
    if (result != PS_ERROR) parseFailed(113, point);
    return 0;
}

void CXFunction::execError(uint16_t code, CXTextSpan text) const { execFailed(code, line, column, text); }

void CXFunction::execErrorWithValue(uint16_t code, const CXEvalContext &context) const {
    const bool hasText = context.kind == VK_TEXT || context.kind == VK_BOTH;
    execError(code, hasText ? context.text : CXTextSpan());
}

bool CXFunction::evalOperand(CXExpression *operand, CXEvalContext &context, uint16_t code) const {
    if (operand && operand->eval(context)) return true;
    execError(code);
    return false;
}

bool CXFunction::evalReal(CXExpression *operand, CXEvalContext &context, uint16_t code,
                          double &value) const {
    value = 0.0;
    if (!evalOperand(operand, context, code)) return false;
    // getReal is given the position and code to report a value that is no number, so nothing more
    // is logged here.
    return context.getReal(value, line, column, code);
}

bool CXFunction::evalInt4(CXExpression *operand, CXEvalContext &context, uint16_t code,
                          int32_t &value) const {
    value = 0;
    if (!evalOperand(operand, context, code)) return false;
    return context.getInt4(value, line, column, code);
}

bool CXFunction::setNumberResult(CXEvalContext &context, long double result,
                                 uint16_t resultCode) const {
    // errno is read before it is cleared, and cleared on every path so that a domain error cannot
    // leak into the next calculation. The caller must also clear it before computing.
    const bool domainError = osGetErrno() == EDOM;
    osSetErrno(0);
    // The finite test runs on the narrowed value: where long double is wider, 1e400 is finite
    // there but becomes infinity as a double and fails. With resultCode 0 even infinity or NaN is
    // stored.
    const double value = double(result);
    if (resultCode && (domainError || !std::isfinite(value))) {
        execError(resultCode);
        return false;
    }
    context.setNumber(value);
    return true;
}

// --- One operand

CXOneArgFunction::~CXOneArgFunction() { delete operand; }

// one ::= "(" expr ")" | <after "the"> "of" factor
int CXOneArgFunction::parse(CXScriptPoint &point, bool theForm) {
    recordPosition(point);
    if (parseOneArgument(point, theForm, operand)) return 1;
    return parseFailed(parseCode, point);
}

bool CXOneArgFunction::evalArgument(CXEvalContext &context) const {
    return evalOperand(operand, context, argumentCode);
}

bool CXOneArgFunction::evalArgumentText(CXEvalContext &context) const {
    if (!evalArgument(context)) return false;
    // An array has no single text, so it is emptied rather than treated as a failure; after true,
    // context.text can be read.
    if (context.kind == VK_ARRAY)
        context.clear();
    else
        context.ensureText();
    return true;
}

void setCountResult(CXEvalContext &context, uint32_t count) {
    // Up to 2147483647 the count fits a signed integer. A count such as 3000000000 would turn
    // negative in the cast, so it goes through a double, which holds every 32-bit count exactly.
    if (count <= uint32_t(INT32_MAX)) {
        context.setInteger(int32_t(count));
        return;
    }
    context.setFormattedNumber(double(count), 0, 0, 0);
}
