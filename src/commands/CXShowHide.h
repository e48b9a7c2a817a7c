// The show and hide commands: objects made visible or invisible (with an
// optional position and visual effect), flipping through cards, the groups'
// outlines, the menu bar and the message box.
#pragma once

#include "CXStatement.h"

#include <cstdint>

class CXChunk;
class CXEvalContext;
class CXExpression;
class CXScriptPoint;
class CXVisualEffect;

// What a show or hide names, numbered as the show keyword table numbers its
// words.
enum ShowKind : int32_t {
    SHOW_ALL_CARDS = 1,
    SHOW_OBJECT = 2,
    SHOW_BACKGROUND = 3,
    SHOW_BREAK = 4,
    SHOW_CARDS = 5,
    SHOW_GROUPS = 6,
    SHOW_MARKED_CARDS = 7,
    SHOW_MENUBAR = 8,
    SHOW_MESSAGE_BOX = 9,
    SHOW_WINDOW = 10,
    SHOW_PICTURE = 11,
    SHOW_TITLEBAR = 12,
    SHOW_WINDOW_WORD = 13,  // "window": the phrase is an object chunk
};

// The parts show and hide share: the parse of what follows the word and
// the effect clause.
class CXShowHide : public CXStatement {
public:
    ~CXShowHide() override;

protected:
    explicit CXShowHide(bool showing) : showing(showing) {}
    // target ::= "all" "cards" | "marked" "cards" | "groups"
    //          | ("card" | "background") ("picture" | "window")
    //          | "picture" [ "of" ] chunk | table-word { table-word } [ "at" expr ]
    //          | expr ("card" | "cards") | chunk [ "at" expr ]
    //          followed by [ "with" ] [ "visual" ] effect
    // (hide takes no "at" and no count.)  noTarget, badPosition and
    // badEffect are the command's parse errors.
    int parseTarget(CXScriptPoint &point, uint16_t noTarget, uint16_t badPosition, uint16_t badEffect);
    // Shows or hides the object; effectError when the effect clause fails
    // (the object stays as it was, the status is still 1).  Runs scripts.
    ExecStatus setVisible(CXEvalContext &context, uint16_t objectError, uint16_t effectError);
    // The "Message Box" stack as the running object's stack finds it.
    static CXStack *messageBox(CXEvalContext &context);

    const bool showing;
    int32_t kind = SHOW_OBJECT;
    bool cardFlag = false;
    CXChunk *object = nullptr;
    CXExpression *position = nullptr;  // show's "at" clause, or the count of cards
    CXVisualEffect *effect = nullptr;
};

class CXShow : public CXShowHide {
public:
    CXShow() : CXShowHide(true) {}
    // Parse errors 356 the effect, 357 the position, 358 the target.
    int parse(CXScriptPoint &point) override;
    // Execution errors 500 effect, 501 location (with the value), 502 count,
    // 503 position, 504 object, 218 the effect stopped by the abort key.
    ExecStatus exec(CXEvalContext &context) override;
};

class CXHide : public CXShowHide {
public:
    CXHide() : CXShowHide(false) {}
    // Parse errors 163 the effect, 164 the target.
    int parse(CXScriptPoint &point) override;
    // Execution errors 223 effect, 224 object, 218 the effect stopped.
    ExecStatus exec(CXEvalContext &context) override;
};
