// The group and ungroup commands with explicit references; without them
// they act on the selected objects.
#pragma once

#include "CXStatement.h"

class CXChunk;
class CXEvalContext;
class CXScriptPoint;

class CXMakeGroup : public CXStatement {
public:
    CXMakeGroup() = default;
    ~CXMakeGroup() override;
    // group ::= "group" [ targets ]      never fails to parse
    int parse(CXScriptPoint &point) override;
    // Execution error 216 a target that is no control.  The controls (each
    // once) must lie on one card of one stack, not inside a group, or the
    // result is "Controls don't have the same owner." and nothing changes.
    // The new group (a kept one gets a new id of this stack) takes them and
    // goes on that card.  Sends "newGroup": runs scripts.
    ExecStatus exec(CXEvalContext &context) override;

private:
    CXChunk *targets = nullptr;
};

class CXUngroup : public CXStatement {
public:
    CXUngroup() = default;
    ~CXUngroup() override;
    // ungroup ::= "ungroup" [ group ]    never fails to parse
    int parse(CXScriptPoint &point) override;
    // Execution errors 556 the group does not resolve, 557 it is no group
    // (also the first selected object).  Its controls go onto every card
    // that showed the group; the group itself is deleted by the main loop.
    ExecStatus exec(CXEvalContext &context) override;

private:
    CXChunk *group = nullptr;
};
