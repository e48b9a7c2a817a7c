// The create command (also "new": stacks, cards, directories) and the
// clone command (stacks and cards).  Controls and groups are refused until
// their classes can copy themselves: nothing is made half-way.
#pragma once

#include "CXStatement.h"

#include <cstdint>

class CXChunk;
class CXControl;
class CXEvalContext;
class CXExpression;
class CXObject;
class CXScriptPoint;
class CXVarref;

class CXCreate : public CXStatement {
public:
    CXCreate() = default;
    ~CXCreate() override;
    // create ::= ("create" | "new") [ "invisible" ]
    //     ( type [ name ] [ "in" chunk ] | "stack" [ name ] [ ("in" | "with") chunk ]
    //     | ("directory" | "folder" | "defaultfolder") expr )
    // Parse errors 65 (nothing follows), 64 (no keyword), 62 (a type that
    // cannot be created), 63 (a directory without a path), 61 (container).
    int parse(CXScriptPoint &point) override;
    // Execution errors 127 (the default stack cannot be modified, or the
    // name is refused), 125 (the container, or a type whose objects cannot
    // be made yet, with the type's name) and 126 (name or path; a directory
    // in secure mode).  The new object's long id goes into "it".  Sends
    // "newCard" or "newStack", which run scripts.
    ExecStatus exec(CXEvalContext &context) override;

private:
    ExecStatus createDirectory(CXEvalContext &context);
    ExecStatus createStack(CXEvalContext &context);
    ExecStatus createCard(CXEvalContext &context);
    // A group, field or image: a copy of the type's template object on the
    // current card, or in the group the container names.
    ExecStatus createControl(CXEvalContext &context, CXControl *templateObject);
    // Names the new object and puts its long id into "it".
    ExecStatus finish(CXEvalContext &context, CXObject *made);

    int32_t type = 0;             // ChunkType of the object
    CXExpression *name = nullptr; // name, or the directory's path
    CXChunk *container = nullptr; // the "in" or "with" clause
    CXVarref *it = nullptr;
    bool directory = false;
    bool visible = true;
    bool withClause = false;      // the container came after "with"
};

class CXClone : public CXStatement {
public:
    CXClone() = default;
    ~CXClone() override;
    // clone ::= "clone" chunk [ "as" expr ]    parse errors 44 and 45
    int parse(CXScriptPoint &point) override;
    // Execution errors 100 (no object), 99 (its stack cannot be modified),
    // 98 (nothing that can be cloned, with the type's name) and 97 (name).
    // The copy's long id goes into "it".  Sends "newCard" or "newStack".
    ExecStatus exec(CXEvalContext &context) override;

private:
    CXChunk *object = nullptr;
    CXExpression *name = nullptr;
    CXVarref *it = nullptr;
};
