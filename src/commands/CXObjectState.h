// Commands that each wrap one service: enable, disable, hilite and unhilite
// (a boolean property of objects), define and undefine (accepted, no
// effect), replace (text in a container), revert (the top stack read again
// from its file), rename (a file) and launch (a program).
#pragma once

#include "CXCodes.h"
#include "CXStatement.h"
#include "CXTypes.h"

#include <cstdint>
#include <string>

class CXChunk;
class CXEvalContext;
class CXExpression;
class CXScriptPoint;

// enable, disable, hilite and unhilite: one property set to one value on
// every target.
class CXChangeProp : public CXStatement {
public:
    ~CXChangeProp() override;
    // change ::= command-word targets    parse error 71
    int parse(CXScriptPoint &point) override;
    // Each target in order gets the property; the first that fails ends the
    // command with execution error 134, whose text names the type of the
    // object that refused (buttons and menus, and so menu items, have no
    // such state here).  Runs scripts (setProp handlers, target
    // expressions).
    ExecStatus exec(CXEvalContext &context) override;

protected:
    CXChangeProp(PropertyCode code, bool value) : property(code), value(value) {}

private:
    bool changeTarget(CXChunk &target, CXEvalContext &context) const;

    CXChunk *targets = nullptr;
    PropertyCode property;
    bool value;
};

// grab ::= "grab" targets      parse error 147; the first target is used
class CXGrab : public CXStatement {
public:
    ~CXGrab() override;
    int parse(CXScriptPoint &point) override;
    // Execution error 210 when the object is no control.
    ExecStatus exec(CXEvalContext &context) override;

private:
    CXChunk *targets = nullptr;
};

class CXEnable : public CXChangeProp {
public:
    CXEnable() : CXChangeProp(P_DISABLED, false) {}
};
class CXDisable : public CXChangeProp {
public:
    CXDisable() : CXChangeProp(P_DISABLED, true) {}
};
class CXHilite : public CXChangeProp {
public:
    CXHilite() : CXChangeProp(P_HILITE, true) {}
};
class CXUnhilite : public CXChangeProp {
public:
    CXUnhilite() : CXChangeProp(P_HILITE, false) {}
};

// define and undefine: custom properties need no declaration, so both only
// check their grammar.
class CXCustomProp : public CXStatement {
public:
    ~CXCustomProp() override;
    // custom ::= ("define" | "undefine") name [ "of" | "on" ] object
    // Parse errors 68 no name or a keyword of the factor table, 67 object.
    int parse(CXScriptPoint &point) override;
    ExecStatus exec(CXEvalContext &context) override;

private:
    CXChunk *object = nullptr;
};

class CXDefine : public CXCustomProp {};
class CXUndefine : public CXCustomProp {};

class CXReplace : public CXStatement {
public:
    ~CXReplace() override;
    // replace ::= "replace" expr [ "with" ] expr [ "in" ] container
    // Parse errors 321 pattern or replacement, 320 container.
    int parse(CXScriptPoint &point) override;
    // Every occurrence, left to right without overlaps, compared with the
    // context's caseSensitive, is replaced.  Execution errors 462 pattern
    // (also an empty one), 463 replacement, 464 container, 461 storing.
    // Runs scripts (the expressions and the container).
    ExecStatus exec(CXEvalContext &context) override;

    // The text with every occurrence of pattern (not empty) replaced.
    static std::string replaceAll(CXTextSpan text, CXTextSpan pattern, CXTextSpan replacement,
                                  bool caseSensitive);

private:
    CXExpression *pattern = nullptr;
    CXExpression *replacement = nullptr;
    CXChunk *container = nullptr;
};

class CXRevert : public CXStatement {
public:
    // revert ::= "revert"
    int parse(CXScriptPoint &point) override;
    // The main stack of the top stack is read again from its file; only
    // when that read succeeded does the old stack go (queued for the main
    // loop to destroy) and the new one open in the old one's mode and
    // rectangle.  A stack never saved, a file gone or damaged, or a stack
    // that cannot leave now (one of its handlers runs) stays as it is and
    // the result says why.  Nothing without a top stack.  Execution error
    // 474 for the first main stack.  Reads a file and runs scripts.
    ExecStatus exec(CXEvalContext &context) override;
};

class CXRename : public CXStatement {
public:
    ~CXRename() override;
    // rename ::= "rename" [ "file" ] [ "folder" | "directory" ] expr [ "to" ] expr
    // Parse error 298 for either path.
    int parse(CXScriptPoint &point) override;
    // Clears the result, or sets it to "Can't rename file.".  Execution
    // errors 450 secure mode or the old path, 451 the new path.
    ExecStatus exec(CXEvalContext &context) override;

private:
    CXExpression *from = nullptr;
    CXExpression *to = nullptr;
};

class CXLaunch : public CXStatement {
public:
    ~CXLaunch() override;
    // launch ::= "launch" [ expr "with" ] expr    parse error 197
    int parse(CXScriptPoint &point) override;
    // Starts the program without pipes as an open process: with a document
    // as its one argument, else split into words as a command line.  The
    // result "Process is already open." when one of that name still runs.
    // Execution errors 336 secure mode, 258 program or document.
    ExecStatus exec(CXEvalContext &context) override;

private:
    CXExpression *document = nullptr;
    CXExpression *program = nullptr;
};
