// A call of a function handler a script defines itself: name(arguments), or
// "the" name.  Minimal form declared for the expression parser until user
// function calls land with handler execution, which replaces this header
// and defines the class (the stand-in definitions are in
// CXExpressionParser_standin_parser.cpp).
#pragma once

#include "CXExpression.h"
#include "CXTypes.h"

class CXArgNode;
class CXEvalContext;
class CXObject;
class CXScriptPoint;

class CXFuncref : public CXExpression {
public:
    // The name is borrowed from the script text.
    explicit CXFuncref(CXTextSpan name);
    // Deletes the whole argument chain.
    ~CXFuncref() override;
    // call ::= "(" [ arg { "," arg } ] ")"    the point before the "("
    // With theForm ("the" name) no argument list follows.  Parse error 128
    // after the argument list's own.
    int parse(CXScriptPoint &point, bool theForm) override;
    // Sends the function message and yields the handler's result.  May run
    // scripts.
    int eval(CXEvalContext &context) override;

    CXObject *object = nullptr;   // where the message starts; not owned
    CXTextSpan name;
    CXArgNode *arguments = nullptr; // owned chain
};
