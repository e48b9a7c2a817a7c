// The select, place, undo and redo commands: the object or text selection
// made by a script, a background put on another card, and the undo log.
#pragma once

#include "CXStatement.h"

#include <cstdint>

class CXButton;
class CXChunk;
class CXEvalContext;
class CXScriptPoint;

class CXSelect : public CXStatement {
public:
    CXSelect() = default;
    ~CXSelect() override;
    // select ::= "select" [ "the" ] ( "empty" | [ "text" ] [ "before" | "after" ] [ "text" ] [ "of" ] targets )
    // Parse errors 342 nothing follows, 344 the targets.
    int parse(CXScriptPoint &point) override;
    // Execution error 483 a target that cannot be selected.  Objects join
    // the object selection (the first target replaces it); a text chunk of
    // a shown field becomes its text selection (before or after: the caret
    // there), of a combo box its entry field's; a line of another button's
    // text becomes its current menu item.  "select empty" clears both.  Sends "selectedObjectChanged"
    // and may drop the keyboard focus: runs scripts.
    ExecStatus exec(CXEvalContext &context) override;

private:
    ExecStatus selectTarget(CXChunk *target, CXEvalContext &context, bool first);
    // menuHistory becomes the line the chunk of the button's text starts in.
    // Runs scripts ("menuPick").
    ExecStatus selectMenuLine(CXButton &button, CXChunk *target, CXEvalContext &context, uint32_t cardId);

    int32_t position = 3;  // 3 the whole chunk, 4 before, 1 after
    bool text = false;
    CXChunk *targets = nullptr;
};

class CXPlace : public CXStatement {
public:
    CXPlace() = default;
    ~CXPlace() override;
    // place ::= "place" group { preposition } card     parse errors 253, 254
    int parse(CXScriptPoint &point) override;
    // Execution errors 352 and 354 the group, 353 and 355 the card, 351 a
    // card of another stack or one that shows the group already.  Redraws.
    ExecStatus exec(CXEvalContext &context) override;

private:
    CXChunk *group = nullptr;
    CXChunk *card = nullptr;
};

// undo ::= "undo"      every entry of the undo log is undone (runs scripts)
class CXUndoCmd : public CXStatement {
public:
    ExecStatus exec(CXEvalContext &context) override;
};

// redo ::= "redo"      does nothing
class CXRedo : public CXStatement {
public:
    ExecStatus exec(CXEvalContext &context) override;
};
