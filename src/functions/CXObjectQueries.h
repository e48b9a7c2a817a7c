// The object and screen queries: whether an object exists, the error,
// focused and menu objects, the stack lists, the top stack, moving
// controls, how objects and points lie to each other, window and screen
// coordinates, the clipboard's kind and the screen's description.
#pragma once

#include "CXFunction.h"

#include <cstdint>

class CXChunk;
class CXExpression;
class CXObject;

// The control with the keyboard focus on the current card of the stack that
// holds the focus, else that card; null when no stack holds it.  A run
// without user interface has no window system to give the focus, and its
// default stack, while open, answers.
CXObject *findFocusedObject();

// A function of one required object: "(" chunk ")" | the-form: "of" chunk.
class CXObjectArgFunction : public CXFunction {
public:
    ~CXObjectArgFunction() override;
    int parse(CXScriptPoint &point, bool theForm) override;

protected:
    CXChunk *object = nullptr;
};

// exists: "true" when the object resolves; resolving logs nothing (errors
// are suppressed around it).  May read stack files and run getProp
// handlers.
class CXExists : public CXObjectArgFunction {
public:
    int eval(CXEvalContext &context) override;
};

// textHeightSum: the object's formattedHeight (543 when the object does
// not resolve or has none).
class CXTextHeightSum : public CXObjectArgFunction {
public:
    int eval(CXEvalContext &context) override;
};

// topStack ::= optional: the long name of the n-th stack of the open-stack
// ring, or of the top stack; empty when there is none (550: no number).
class CXTopStack : public CXFunction {
public:
    ~CXTopStack() override;
    int parse(CXScriptPoint &point, bool theForm) override;
    int eval(CXEvalContext &context) override;

private:
    CXExpression *which = nullptr;
};

// intersect ::= "(" chunk "," chunk ")"   (112, 187, 113; 245 at run time)
class CXIntersect : public CXFunction {
public:
    ~CXIntersect() override;
    int parse(CXScriptPoint &point, bool theForm) override;
    int eval(CXEvalContext &context) override;

private:
    CXChunk *first = nullptr;
    CXChunk *second = nullptr;
};

// within ::= "(" chunk "," factor ")"   (112, 425, 426, 113; 574, 575)
class CXWithin : public CXFunction {
public:
    ~CXWithin() override;
    int parse(CXScriptPoint &point, bool theForm) override;
    int eval(CXEvalContext &context) override;

private:
    CXChunk *object = nullptr;
    CXExpression *where = nullptr;
};

// globalLoc and localLoc ::= one: a point moved between the default
// stack's window and the screen (203 and 268 for a value that is no point).
class CXGlobalLoc : public CXOneArgFunction {
public:
    CXGlobalLoc() : CXOneArgFunction(134, 203) {}
    int eval(CXEvalContext &context) override;
};

class CXLocalLoc : public CXOneArgFunction {
public:
    CXLocalLoc() : CXOneArgFunction(206, 268) {}
    int eval(CXEvalContext &context) override;
};

// The queries without arguments (errorObject, the stack lists, the screen
// and the others), or null when the code is none of them.
CXExpression *newObjectQuery(int16_t code);
