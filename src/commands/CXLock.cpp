// The lock and unlock commands.
#include "CXLock.h"

#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXKeywords.h"
#include "CXLockState.h"
#include "CXObject.h"
#include "CXScriptPoint.h"
#include "CXStack.h"
#include "CXTextConv.h"
#include "CXUIDC.h"
#include "CXVisualEffect.h"

// Parses and runs the commands that hold back and release display, message and similar activity.
// Both parse methods go through parseLockKind, which turns the word after the command into a lock
// table code, and exec later switches on that code to change shared global state. The screen lock
// is a count, so nested locks need as many unlocks; the other kinds are plain flags that one
// unlock clears however often they were set.
bool lockColormap = false;

namespace {

// The screen lock ends or goes down by one; the effect, when there is one,
// plays when the last lock ends.  Redraws.
void unlockScreen(CXVisualEffect *effect, CXEvalContext &context, uint16_t line, uint16_t column) {
    if (lockScreenCount == 0) {
        // Decrementing here would wrap the unsigned count round to locked, so a surplus unlock
        // only handles exposures.
        if (screen) screen->handleExposures();
    } else {
        // With two locks held, an unlock with an effect takes the count to 1 and skips the effect;
        // the next one reaches 0 and may play its own.
        if (--lockScreenCount == 0 && effect) {
            if (!effect->exec(context)) {
                execFailed(561, line, column);
                return;
            }
            if (defaultStack) {
                // Only the size is taken from the stack: one at 200,100 measuring 400 by 300 gives
                // the area 0,0,400,300.
                const CXRect card = defaultStack->getRect();
                defaultStack->runEffects(CXRect{0, 0, card.width, card.height});
            }
        }
        if (lockScreenCount == 0 && lockDisplay.showCurrentCard) lockDisplay.showCurrentCard();
        if (lockDisplay.redrawAll) lockDisplay.redrawAll(false);
    }
    lockRecent = lockScreenCount != 0;
}

}  // namespace

// kind ::= lock-word [ second-word ]
int parseLockKind(CXScriptPoint &point, int32_t &kind, uint16_t noWord, uint16_t badWord) {
    TokenClass tokenClass;
    const int status = point.nextToken(tokenClass);
    if (status == PS_ERROR) return 0;
    // The caller supplies both codes: for lock, a missing word gives 207 and an unknown one 208.
    if (status != PS_NORMAL) return parseFailed(noWord, point);
    const CXKeywordEntry *entry = nullptr;
    if (point.lookupKeyword(KT_LOCK, entry) != PS_NORMAL || !entry) return parseFailed(badWord, point);
    kind = entry->code;
    // "error dialogs": the second word is any word of the table.
    if (kind == LK_ERROR_DIALOGS && point.skipToken(KT_LOCK, KW_WORD, 0) == PS_ERROR) return 0;
    return 1;
}

// lock ::= "lock" kind
int CXLock::parse(CXScriptPoint &point) {
    recordPosition(point);
    return parseLockKind(point, kind, 207, 208);
}

ExecStatus CXLock::exec(CXEvalContext &context) {
    switch (kind) {
    case LK_COLORMAP:
        lockColormap = true;
        // The call is not passed the new state, so the flag is set before it.
        if (screen) screen->applyColormapLock();
        break;
    case LK_CURSOR:
        lockCursor = true;
        break;
    case LK_ERROR_DIALOGS:
        lockErrorDialogs = true;
        errorDialogObject = context.object;
        break;
    case LK_MENUS:
        lockMenus = true;
        break;
    case LK_MESSAGES:
        lockMessages = true;
        break;
    case LK_MOVES:
        lockMoves = true;
        break;
    case LK_RECENT:
        lockRecent = true;
        break;
    case LK_SCREEN:
        // The count is 16 bits wide; a script locking more often than that
        // stays locked rather than wrapping round to unlocked.
        if (lockScreenCount < UINT16_MAX) ++lockScreenCount;
        lockRecent = lockScreenCount != 0;
        break;
    default:
        break;
    }
    return ES_NORMAL;
}

CXUnlock::~CXUnlock() { delete effect; }

// unlock ::= "unlock" kind [ "with" [ "visual" ] effect ]
int CXUnlock::parse(CXScriptPoint &point) {
    recordPosition(point);
    if (!parseLockKind(point, kind, 409, 410)) return 0;
    // Only the screen takes an effect clause; after another kind the following tokens stay unread.
    if (kind != LK_SCREEN) return 1;
    TokenClass tokenClass;
    const int status = point.nextToken(tokenClass);
    if (status == PS_ERROR) return 0;
    if (status != PS_NORMAL) return 1;
    if (tokenClass != TC_IDENTIFIER || !textIsWord(point.getToken(), "with")) {
        point.backup();
        return 1;
    }
    // "visual" is consumed, but any other token may begin the effect and goes back for its parser.
    if (point.nextToken(tokenClass) == PS_NORMAL && !(tokenClass == TC_IDENTIFIER && textIsWord(point.getToken(), "visual")))
        point.backup();
    // The member owns the effect before parsing starts, so the destructor frees it even when the
    // parse fails.
    effect = new CXVisualEffect;
    if (!effect->parse(point)) return parseFailed(408, point);
    return 1;
}

ExecStatus CXUnlock::exec(CXEvalContext &context) {
    switch (kind) {
    case LK_COLORMAP:
        lockColormap = false;
        if (screen) screen->applyColormapLock();
        break;
    case LK_CURSOR:
        lockCursor = false;
        if (lockDisplay.resetCursor) lockDisplay.resetCursor(defaultStack, false);
        break;
    case LK_ERROR_DIALOGS:
        lockErrorDialogs = false;
        break;
    case LK_MENUS:
        lockMenus = false;
        if (screen) screen->updateMenubar();
        break;
    case LK_MESSAGES:
        lockMessages = false;
        break;
    case LK_MOVES:
        lockMoves = false;
        break;
    case LK_RECENT:
        lockRecent = false;
        break;
    case LK_SCREEN:
        // The helper is no member, so it gets the statement's position for reporting error 561.
        unlockScreen(effect, context, line, column);
        break;
    default:
        break;
    }
    return ES_NORMAL;
}
