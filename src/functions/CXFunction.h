// The base of every built-in function node of the script language: the parse
// of functions without arguments, the object-parameter parser, and the error
// reporting and operand evaluation that all function classes share.
#pragma once

#include "CXExpression.h"
#include "CXTypes.h"

#include <cstdint>

class CXChunk;
class CXEvalContext;
class CXScriptPoint;

class CXFunction : public CXExpression {
public:
    // noargs ::= the-form: nothing  |  "(" ")"
    // Parse error 126 when anything else follows in the call form.
    int parse(CXScriptPoint &point, bool theForm) override;

protected:
    // object ::= "of" chunk  |  "(" chunk ")"
    //          | (optional only) nothing after "the"  |  "(" ")"
    // object is null when the optional object is absent.  Parse errors: 127
    // the reference does not parse, 113 no ")", 112 neither "of" nor "("
    // where an object is needed.  The caller logs its own code after these.
    int parseObjectParameter(CXScriptPoint &point, bool theForm, bool required, CXChunk *&object);

    // An execution error at the function's own line and column; an eval
    // then answers 0 (a function's failure), not execFailed's status.
    void execError(uint16_t code, CXTextSpan text = CXTextSpan()) const;
    // The same with the context's value text, when the value has one.
    void execErrorWithValue(uint16_t code, const CXEvalContext &context) const;

    // Evaluates an operand into the context; code is logged when it fails.
    // May run scripts.
    bool evalOperand(CXExpression *operand, CXEvalContext &context, uint16_t code) const;
    // Evaluates an operand and reads it as a number: code alone when it does
    // not evaluate, 569 and code (with the value text) when it is no number.
    bool evalReal(CXExpression *operand, CXEvalContext &context, uint16_t code,
                  double &value) const;
    // The same rounded half away from zero to a signed 32-bit integer (the
    // range ends for numbers beyond it).
    bool evalInt4(CXExpression *operand, CXEvalContext &context, uint16_t code,
                  int32_t &value) const;

    // Stores a computed result as the context's number (no text).  With a
    // nonzero resultCode, a result that is not a finite double, or a domain
    // error that the C library reported in errno since the caller cleared
    // it, logs resultCode and fails instead.  errno is left cleared.
    bool setNumberResult(CXEvalContext &context, long double result, uint16_t resultCode) const;
};

// A function of exactly one operand in the "one" form: "(" expr ")" or, after
// "the", "of" and one factor.  Holds the function's parse error code and the
// execution error it reports when the operand does not evaluate.
class CXOneArgFunction : public CXFunction {
public:
    ~CXOneArgFunction() override;
    int parse(CXScriptPoint &point, bool theForm) override;

protected:
    CXOneArgFunction(uint16_t parseCode, uint16_t argumentCode)
        : parseCode(parseCode), argumentCode(argumentCode) {}
    // The operand's value into the context; argumentCode when it fails.
    bool evalArgument(CXEvalContext &context) const;
    // The same, then a number-only value formatted with the context's number
    // format (kind 3); an array value reads as the empty text.
    bool evalArgumentText(CXEvalContext &context) const;

    CXExpression *operand = nullptr;
    const uint16_t parseCode;
    const uint16_t argumentCode;
};

// A count as the integer result of a function: decimal text and number.
void setCountResult(CXEvalContext &context, uint32_t count);
