// The lock and unlock commands: they switch the engine's global locks
// (screen redraw, messages, recent-card recording, error dialogs, cursor,
// menus, moving objects, colour map).  What each lock holds back is decided
// where the lock is read.
#pragma once

#include "CXStatement.h"

#include <cstdint>

class CXEvalContext;
class CXScriptPoint;
class CXVisualEffect;

// Lock kinds, as the lock keyword table numbers them.
enum LockKind : int32_t {
    LK_COLORMAP = 1,
    LK_CURSOR = 2,
    LK_ERROR_DIALOGS = 3,
    LK_MENUS = 4,
    LK_MESSAGES = 5,
    LK_MOVES = 6,
    LK_RECENT = 7,
    LK_SCREEN = 8,
};

// Set by lock colormap: the display keeps the colour map it has.
extern bool lockColormap;

class CXLock : public CXStatement {
public:
    // lock ::= "lock" kind [ second-word ]    (error dialogs)
    // Parse errors 207 (no word) and 208 (not a lock word).
    int parse(CXScriptPoint &point) override;
    // Always completes.
    ExecStatus exec(CXEvalContext &context) override;

private:
    int32_t kind = 0;
};

class CXUnlock : public CXStatement {
public:
    ~CXUnlock() override;
    // unlock ::= "unlock" kind [ second-word ] [ "with" [ "visual" ] effect ]
    // Parse errors 409 (no word), 410 (not a lock word) and 408 (the effect).
    int parse(CXScriptPoint &point) override;
    // Always completes.  Unlocking the screen may redraw every open stack,
    // which can run scripts; the effect plays over the default stack's
    // card when the last lock ends (execution error 561 when its clause
    // fails: nothing is redrawn then).
    ExecStatus exec(CXEvalContext &context) override;

private:
    int32_t kind = 0;
    CXVisualEffect *effect = nullptr;
};

// Reads the lock word (and the second word of "error dialogs") into kind;
// the parse error codes for no word and an unknown one.
int parseLockKind(CXScriptPoint &point, int32_t &kind, uint16_t noWord, uint16_t badWord);
