// The copy, cut and paste commands: objects (cards, for now) onto the
// internal clipboard and back, or copied straight to another stack.
// Without targets they act on what the user selected.
#pragma once

#include "CXStatement.h"

class CXChunk;
class CXEvalContext;
class CXScriptPoint;
class CXVarref;

class CXControl;
class CXGroup;
class CXObject;

// What copy, cut and clear act on without targets, in this order: the
// selected text of a field, else the paint selection of an image, else the
// selected objects.  False when there was nothing selected.  Runs scripts.
enum class CXSelectionEdit { copy, cut, clear };
bool editSelection(CXSelectionEdit edit);

class CXCopyCmd : public CXStatement {
public:
    CXCopyCmd() = default;
    ~CXCopyCmd() override;
    // copy ::= "copy" [ targets ] [ "to" chunk ]    parse error 59
    int parse(CXScriptPoint &point) override;
    // Execution errors 119 (destination), 121 (a target), 122 (its stack
    // is locked), 118 (a destination that cannot take the target) and 120
    // (a type that cannot be copied, with its name).  Each copy's long id
    // goes into "it".  New cards get "newCard", which runs scripts.
    ExecStatus exec(CXEvalContext &context) override;

private:
    // Copies the group or graphic onto the destination card, stack or group.
    ExecStatus copyGroup(CXControl *source, CXObject *to, CXEvalContext &context);

    CXChunk *targets = nullptr;     // chain
    CXChunk *destination = nullptr;
    CXVarref *it = nullptr;
};

class CXCutCmd : public CXStatement {
public:
    CXCutCmd() = default;
    ~CXCutCmd() override;
    // cut ::= "cut" [ targets ]    never fails
    int parse(CXScriptPoint &point) override;
    // Execution error 128 (a target).  Cards get "closeCard" and
    // "deleteCard", which run scripts.
    ExecStatus exec(CXEvalContext &context) override;

private:
    CXChunk *targets = nullptr;
};

class CXPasteCmd : public CXStatement {
public:
    CXPasteCmd() = default;
    ~CXPasteCmd() override;
    // paste ::= "paste"
    int parse(CXScriptPoint &point) override;
    // Always completes: the last object pasted goes into "it", or the
    // result tells that nothing could be pasted.  Runs scripts.
    ExecStatus exec(CXEvalContext &context) override;

private:
    CXVarref *it = nullptr;
};

// optional-targets ::= [ targets ]     what does not parse as a target
// chain is left where it was, and no error remains.
void parseOptionalTargets(CXStatement &statement, CXScriptPoint &point, CXChunk *&chain, bool destination);
