// The show and hide commands.
#include "CXShowHide.h"

#include "CXChunk.h"
#include "CXCommandWords.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXGlobalProperties.h"
#include "CXGlobals.h"
#include "CXKeywords.h"
#include "CXObject.h"
#include "CXPropertyCodes.h"
#include "CXScriptPoint.h"
#include "CXStack.h"
#include "CXStackRing.h"
#include "CXStartup.h"
#include "CXTextConv.h"
#include "CXUIDC.h"
#include "CXVisualEffect.h"

#include <cmath>
#include <memory>

namespace {

constexpr uint16_t EE_EFFECT_ABORTED = 218;

// The show-table code of the next token (it stays read), or 0 (stepped
// back) for a token the table does not hold.  PS_ERROR as -1.
int nextShowWord(CXScriptPoint &point) {
    // A token counts only when it is a plain identifier found in the show table. At the end of the
    // statement the result is also 0, but there is no token to step back over.
    TokenClass tokenClass;
    const int status = point.nextToken(tokenClass);
    if (status == PS_ERROR) return -1;
    if (status != PS_NORMAL) return 0;
    const CXKeywordEntry *entry = nullptr;
    if (tokenClass == TC_IDENTIFIER && point.lookupKeyword(KT_SHOW, entry) == PS_NORMAL) return entry->code;
    point.backup();
    return 0;
}

// The count of "show n cards": an expression followed by "card" or
// "cards", tried on a copy of the point with the logs quiet.  Null (the
// point unchanged) when the phrase is something else.
CXExpression *parseCardCount(CXScriptPoint &point) {
    // Only the copy moves while the guess is tested, and errors are silenced because a failed
    // guess is no script error: "show button 1" must still parse as an object afterwards. The
    // suppress count is raised and lowered around the one call, so it stays balanced.
    CXScriptPoint trial(point);
    CXExpression *count = nullptr;
    ++errorSuppressCount;
    const int parsed = trial.parseExpression(false, false, count);
    --errorSuppressCount;
    if (!parsed) return nullptr;
    if (nextShowWord(trial) != SHOW_CARDS) {
        delete count;
        return nullptr;
    }
    // The guess held, so the caller's point moves past the count and the word "cards".
    point = trial;
    return count;
}

}  // namespace

CXShowHide::~CXShowHide() {
    delete object;
    delete position;
    delete effect;
}

// Shared by show and hide; showing tells them apart and the three codes are each command's own
// parse errors. The first word picks the form, and object forms go back to the start, so the chunk
// parser sees the whole phrase. Only forms that leave the switch by break can take a visual
// effect.
int CXShowHide::parseTarget(CXScriptPoint &point, uint16_t noTarget, uint16_t badPosition, uint16_t badEffect) {
    recordPosition(point);
    if (atStatementEnd(point)) return parseFailed(noTarget, point);
    const CXScriptPoint start(point);
    const int word = nextShowWord(point);
    if (word < 0) return 0;
    bool objectForm = word == 0 || word == SHOW_WINDOW_WORD;
    // For hide, "all" and "marked" are sent to the default branch, which stores the word as kind;
    // hide's exec has no case for it and does nothing.
    switch (showing || (word != SHOW_ALL_CARDS && word != SHOW_MARKED_CARDS) ? word : SHOW_BREAK) {
    case SHOW_ALL_CARDS:
    case SHOW_MARKED_CARDS:
        if (nextShowWord(point) != SHOW_CARDS) return parseFailed(noTarget, point);
        kind = word;
        break;
    case SHOW_BACKGROUND:
    case SHOW_CARDS: {
        // "card picture", "background window"; else the words begin an
        // object chunk.
        const bool isCard = word == SHOW_CARDS;
        // The second word decides: "card picture" ends here, while "card 3" turns into an object
        // chunk read again from the start.
        const int next = nextShowWord(point);
        if (next < 0) return 0;
        if (next == SHOW_PICTURE || next == SHOW_WINDOW_WORD) {
            kind = next == SHOW_PICTURE ? SHOW_PICTURE : SHOW_WINDOW;
            cardFlag = isCard;
            return 1;
        }
        objectForm = true;
        break;
    }
    case SHOW_GROUPS:
        kind = SHOW_GROUPS;
        return 1;
    case SHOW_PICTURE:
        kind = SHOW_PICTURE;
        takeCommandWord(point, "of");
        object = new CXChunk(false);
        if (!object->parse(point, false)) return parseFailed(noTarget, point);
        return 1;
    case 0:
    case SHOW_WINDOW_WORD:
        break;
    default:
        // The menu bar, the message box and the words that change nothing:
        // further words of the table go with them (message box, tool window).
        kind = word;
        // The loop ends at the first token outside the table, which is handed back, or at an
        // error, since both give a value not above 0.
        while (nextShowWord(point) > 0) {
        }
        if (!showing) return 1;
        if (takeCommandWord(point, "at")) {
            // The position is parsed only to get past it, then dropped; exec has no use for it
            // with these kinds.
            CXExpression *ignored = nullptr;
            if (!point.parseExpression(false, true, ignored)) return parseFailed(badPosition, point);
            delete ignored;
        }
        return 1;
    }
    if (objectForm) {
        point = start;
        // In "show 5 cards" position holds the count, not a place; kind tells exec which meaning
        // applies. The count is tried first, as the chunk parser would otherwise take the phrase.
        if (showing && (position = parseCardCount(point))) {
            kind = SHOW_CARDS;
        } else {
            object = new CXChunk(false);
            if (!object->parse(point, false)) return parseFailed(noTarget, point);
            if (showing && takeCommandWord(point, "at") && !point.parseExpression(false, true, position))
                return parseFailed(badPosition, point);
        }
    }
    // [ "with" ] [ "visual" ] effect
    const bool with = takeCommandWord(point, "with");
    const bool visual = takeCommandWord(point, "visual");
    // Either word alone announces an effect; with neither the statement is complete.
    if (!with && !visual) return 1;
    effect = new CXVisualEffect;
    if (!effect->parse(point)) return parseFailed(badEffect, point);
    return 1;
}

// Moves the object first and shows it afterwards, so it appears at its new place. Without an
// effect, visibility goes through setProperty; with one, the flag is set directly and the effect
// draws the change.
ExecStatus CXShowHide::setVisible(CXEvalContext &context, uint16_t objectError, uint16_t effectError) {
    CXObject *target = nullptr;
    uint32_t cardId = 0;
    if (!object || !object->getObject(context, target, cardId, true)) return execFailed(objectError, line, column);
    if (showing && position) {
        // The position is evaluated in a copy, so the caller's context keeps its value.
        CXEvalContext where(context);
        if (!position->eval(where)) return execFailed(503, line, column);
        where.ensureText();
        if (!target->setProperty(cardId, P_LOCATION, where, CXTextSpan(), CXTextSpan()))
            return execFailed(501, line, column, where.text);
    }
    if (!effect) {
        CXEvalContext value;
        value.setText(CXTextSpan(showing ? "true" : "false"));
        return target->setProperty(cardId, P_VISIBLE, value, CXTextSpan(), CXTextSpan()) ? ES_NORMAL : ES_ERROR;
    }
    if (!effect->exec(context)) {
        execFailed(effectError, line, column);
        return ES_NORMAL;
    }
    // The flag changes without a property message; the effect then shows
    // the object's area as it is now.
    target->setFlag(showing, OF_VISIBLE);
    CXStack *stack = target->getStack();
    const bool isStack = target->getType() == CT_STACK;
    // Effects run on the area of a stack that holds the object. A stack itself, or an object
    // without one, has no such area, so the queued effect is dropped and cannot carry over to a
    // later change.
    if (!stack || isStack) {
        queuedEffects.clear();
        return ES_NORMAL;
    }
    if (!stack->runEffects(target->getRect())) {
        execFailed(EE_EFFECT_ABORTED, 0, 0);
        return ES_ERROR;
    }
    return ES_NORMAL;
}

CXStack *CXShowHide::messageBox(CXEvalContext &context) {
    // The search starts from the stack of the running object, or from the default stack when the
    // context has no object. Null when there is no stack to start from or none by that name.
    CXStack *from = context.object ? context.object->getStack() : defaultStack;
    return from ? from->findStackByName(CXTextSpan("Message Box")) : nullptr;
}

// --- show

int CXShow::parse(CXScriptPoint &point) { return parseTarget(point, 358, 357, 356); }

ExecStatus CXShow::exec(CXEvalContext &context) {
    switch (kind) {
    case SHOW_ALL_CARDS:
    case SHOW_MARKED_CARDS: {
        if (!defaultStack) return ES_NORMAL;
        const bool marked = kind == SHOW_MARKED_CARDS;
        // Marked-only mode is on for both the count and the flip, so the two work under the same
        // setting, and it is turned off again before returning.
        if (marked) defaultStack->setMarkedOnly();
        uint32_t count = 0;
        defaultStack->countObjects(CT_CARD, nullptr, count);
        defaultStack->showCards(count);
        if (marked) defaultStack->clearMarkedOnly();
        return ES_NORMAL;
    }
    case SHOW_OBJECT:
        return setVisible(context, 504, 500);
    case SHOW_CARDS: {
        double count = 0.0;
        CXEvalContext value(context);
        if (!position || !position->eval(value) || !value.getReal(count, line, column, 502))
            return execFailed(502, line, column);
        // Fewer than none flips through none.
        count = std::round(count);
        // The bounds are tested before the cast, because converting a double outside the range of
        // uint32_t is undefined: -4 gives 0 and 5000000000 gives UINT32_MAX.
        const uint32_t n = count <= 0.0 ? 0u : count >= 4294967295.0 ? UINT32_MAX : uint32_t(count);
        if (defaultStack) defaultStack->showCards(n);
        return ES_NORMAL;
    }
    case SHOW_GROUPS:
        // The setting is global, so every open stack is redrawn, not just the current one.
        showGroups = true;
        if (openStacks) openStacks->redrawAll(true);
        return ES_NORMAL;
    case SHOW_MENUBAR:
        if (screen) screen->showMenubar();
        return ES_NORMAL;
    case SHOW_MESSAGE_BOX:
        if (CXStack *box = messageBox(context)) {
            CXStack *from = context.object ? context.object->getStack() : defaultStack;
            // The box opens relative to the rectangle of the stack the search started from.
            box->openInMode(from ? from->getRect() : box->getRect(), 3);
        }
        return ES_NORMAL;
    default:
        return ES_NORMAL;
    }
}

// --- hide

int CXHide::parse(CXScriptPoint &point) { return parseTarget(point, 164, 164, 163); }

// Mirrors show for objects, groups, the menu bar and the message box. Other kinds the parser
// accepts, such as a picture, succeed without effect.
ExecStatus CXHide::exec(CXEvalContext &context) {
    switch (kind) {
    case SHOW_OBJECT:
        return setVisible(context, 224, 223);
    case SHOW_GROUPS:
        showGroups = false;
        if (openStacks) openStacks->redrawAll(true);
        return ES_NORMAL;
    case SHOW_MENUBAR:
        if (screen) screen->hideMenubar();
        return ES_NORMAL;
    case SHOW_MESSAGE_BOX:
        // With no message box found there is nothing to close, and the command still succeeds.
        if (CXStack *box = messageBox(context)) box->close();
        return ES_NORMAL;
    default:
        return ES_NORMAL;
    }
}
