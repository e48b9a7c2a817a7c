// Functions that let a running handler look at itself and at the script
// engine: its parameters and variables, the result, the object that runs and
// the one that got the message, text evaluated as an expression, the
// language's vocabulary, pending messages, the front and back scripts, and
// the colour and font names.
#pragma once

#include "CXFunction.h"

class CXChunk;
class CXObjectList;
class CXScriptHandler;

// the result: the value of the result variable "CXresult".
class CXTheResult : public CXFunction {
public:
    int eval(CXEvalContext &context) override;
};

// --- The running handler
//
// Each of these records, at parse, the handler the script point belongs to
// and asks it at evaluation.  A node parsed outside any handler has none:
// it counts no parameters and lists no names.

// noargs, remembering the point's handler.
class CXHandlerFunction : public CXFunction {
public:
    int parse(CXScriptPoint &point, bool theForm) override;

protected:
    CXScriptHandler *handler = nullptr; // not owned
};

// param(n): argument n of the running call; n = 0 is the handler's name.
class CXParam : public CXOneArgFunction {
public:
    CXParam() : CXOneArgFunction(247, 347) {}
    // param ::= "(" expr ")"  |  the-form: "of" factor     (247)
    int parse(CXScriptPoint &point, bool theForm) override;
    int eval(CXEvalContext &context) override;

private:
    CXScriptHandler *handler = nullptr; // not owned
};

// paramCount: the number of arguments passed to the running call.
class CXParamCount : public CXHandlerFunction {
public:
    int eval(CXEvalContext &context) override;
};

// params: the handler's name and, when arguments were passed, a blank and
// each argument's value in double quotes, separated by commas.
class CXParams : public CXHandlerFunction {
public:
    int eval(CXEvalContext &context) override;
};

// variableNames: four lines (parameters, locals, script variables, the
// handler's globals), comma-separated within each.
class CXVariables : public CXHandlerFunction {
public:
    int eval(CXEvalContext &context) override;
};

// localNames: the same without the line of globals.
class CXLocals : public CXHandlerFunction {
public:
    int eval(CXEvalContext &context) override;
};

// value: the text of its argument evaluated as an expression, in the
// running handler's scope or, with an object, in that object's own.
class CXValueFunction : public CXFunction {
public:
    ~CXValueFunction() override;
    // value ::= the-form: "of" factor
    //         | "(" expr [ "," object ] ")"     (")" or "," closes)
    // Parse errors: 414 the expression, 415 the object, 113 no closing, 112
    // no "(".
    int parse(CXScriptPoint &point, bool theForm) override;
    // Runs scripts: the text may call handlers, and the object's
    // evaluation runs a handler of it.  565 the argument, 567 the object,
    // 566 with the text when it does not evaluate.
    int eval(CXEvalContext &context) override;

private:
    // Evaluates the text in the recorded handler's scope (or, without one,
    // in no handler's) into the context.
    int evalInScope(CXEvalContext &context);

    CXScriptHandler *handler = nullptr; // not owned
    CXExpression *operand = nullptr;    // owned
    CXChunk *object = nullptr;          // owned; null without an object
};

// --- Objects

// me: the object whose script runs; a field's or a button's text, any
// other object's name.
class CXMe : public CXFunction {
public:
    // me ::= the word alone (225 after "the")
    int parse(CXScriptPoint &point, bool theForm) override;
    int eval(CXEvalContext &context) override;
};

// target: the object that received the message being handled, by name;
// the word alone answers a field target's text.  Empty without a target.
class CXTarget : public CXFunction {
public:
    // target ::= the-form: nothing  |  "(" ")"  |  the word alone
    int parse(CXScriptPoint &point, bool theForm) override;
    int eval(CXEvalContext &context) override;

private:
    bool alone = false;
};

// frontScripts and backScripts: the long ids of the inserted objects, one
// per line, in list order, leaving out those marked removed.
class CXInsertScripts : public CXFunction {
public:
    int eval(CXEvalContext &context) override;

protected:
    explicit CXInsertScripts(bool front) : front(front) {}

private:
    const bool front;
};
class CXFrontScripts : public CXInsertScripts {
public:
    CXFrontScripts() : CXInsertScripts(true) {}
};
class CXBackScripts : public CXInsertScripts {
public:
    CXBackScripts() : CXInsertScripts(false) {}
};

// --- Variables and the vocabulary

// globalNames (globals): every global variable's name, comma-separated, in
// the order of the global chain.
class CXGlobals : public CXFunction {
public:
    int eval(CXEvalContext &context) override;
};

// keys(variable): each key of the array variable followed by a LF, in
// bucket order; empty for a variable that is no array.
class CXKeys : public CXOneArgFunction {
public:
    CXKeys() : CXOneArgFunction(194, 255) {}
    // 255 when the argument is not a variable.
    int eval(CXEvalContext &context) override;
};

// commandNames, functionNames, propertyNames: the words of the command
// table, and of the factor table with the function or the property type,
// one per line, in table order.
class CXCommandNames : public CXFunction {
public:
    int eval(CXEvalContext &context) override;
};
class CXFunctionNames : public CXFunction {
public:
    int eval(CXEvalContext &context) override;
};
class CXPropertyNames : public CXFunction {
public:
    int eval(CXEvalContext &context) override;
};

// pendingMessages: "id,time,message,long id of the target" for each
// delayed message a script sent, one per line.
class CXPendingMessages : public CXFunction {
public:
    int eval(CXEvalContext &context) override;
};

// --- Colours and fonts

// colorNames: the built-in colour names, one per line.
class CXColorNames : public CXFunction {
public:
    int eval(CXEvalContext &context) override;
};

// fontNames: the display's font families, one per line.
class CXFontNames : public CXFunction {
public:
    int eval(CXEvalContext &context) override;
};

// fontSizes(family): the family's sizes, one per line (0: scalable).
class CXFontSizes : public CXOneArgFunction {
public:
    CXFontSizes() : CXOneArgFunction(122, 193) {}
    int eval(CXEvalContext &context) override;
};

// fontStyles(family, size): the styles of the family at the size, one per
// line.  194 the family; 195 (after 569) a size that is no number.
class CXFontStyles : public CXFunction {
public:
    ~CXFontStyles() override;
    // fontStyles ::= "(" expr "," expr ")"     (123)
    int parse(CXScriptPoint &point, bool theForm) override;
    int eval(CXEvalContext &context) override;

private:
    CXExpression *family = nullptr; // owned
    CXExpression *size = nullptr;   // owned
};

