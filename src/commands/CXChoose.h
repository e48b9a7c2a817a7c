// The commands of the development environment: choose picks the current
// tool, doMenu performs a menu item by running its fixed script, and edit
// asks the environment to open its script editor on an object.
#pragma once

#include "CXStatement.h"

#include <cstdint>
#include <string>

class CXChunk;
class CXEvalContext;
class CXExpression;
class CXScriptPoint;

class CXChoose : public CXStatement {
public:
    CXChoose() = default;
    ~CXChoose() override;
    // choose ::= "choose" [ "the" ] ( tool-word { tool-word } | expr ) "tool"
    // Parse errors 28 nothing follows, 27 the expression, 29 no "tool".
    int parse(CXScriptPoint &point) override;
    // Execution errors 56 the expression, 57 no such tool (also the word
    // "can" alone, which names none).  A change of tool sends "newTool"
    // and may clear the selection: runs scripts.
    ExecStatus exec(CXEvalContext &context) override;

private:
    uint32_t tool = 0;
    CXExpression *name = nullptr;
};

class CXDoMenu : public CXStatement {
public:
    CXDoMenu() = default;
    ~CXDoMenu() override;
    // doMenu ::= "domenu" expr          parse error 76
    int parse(CXScriptPoint &point) override;
    // Execution error 153 the expression.  A known item runs its script on
    // the context's object (runs scripts; its failure is not the
    // command's); another shows "doMenu "item" not implemented" in the
    // message box.
    ExecStatus exec(CXEvalContext &context) override;

private:
    CXExpression *item = nullptr;
};

// The script doMenu runs for a menu item (compared without regard to case
// against the whole text); null for an item it does not know.
const char *menuItemScript(const std::string &item);

class CXEdit : public CXStatement {
public:
    CXEdit() = default;
    ~CXEdit() override;
    // edit ::= "edit" [ "the" ] property-word "of" chunk
    // Parse errors 83 no property word, 82 no "of", 84 the object.
    int parse(CXScriptPoint &point) override;
    // Execution error 161 the object.  Sends "editScript" with the
    // object's long id: runs scripts.
    ExecStatus exec(CXEvalContext &context) override;

private:
    CXChunk *object = nullptr;
};
