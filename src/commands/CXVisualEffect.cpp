// The visual command: its clause of effect words read in any order, and the
// queued record that the next card change plays.
#include "CXVisualEffect.h"

#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXGlobals.h"
#include "CXKeywords.h"
#include "CXScriptPoint.h"
#include "CXStack.h"

#include <cctype>
#include <string>

namespace {

// Codes of the visual-effect keyword table.
constexpr uint16_t VERY = 28;
constexpr uint16_t VERY_SLOW = 29;
constexpr uint16_t FAST = 32;
constexpr uint16_t VERY_FAST = 33;
constexpr uint16_t SOUND = 42;

enum class WordKind { effect, direction, speed, destination, filler, sound };

// The switch must come before the ranges, because some filler codes lie inside them: 14 and 25
// fall within 13 to 27 and would otherwise count as effects. Code 30 is a speed, and 36 passes
// every test and becomes a destination.
WordKind kindOf(uint16_t code) {
    switch (code) {
    case 1:   // effect
    case 14:  // door
    case 25:  // blinds
    case 34:  // to
    case 35:  // from
    case 41:  // with
        return WordKind::filler;
    case SOUND:
        return WordKind::sound;
    default:
        break;
    }
    if (code >= 2 && code <= 12) return WordKind::direction;
    if (code >= 13 && code <= 27) return WordKind::effect;
    if (code >= VERY && code <= VERY_FAST) return WordKind::speed;
    return WordKind::destination;
}

// The table entry of the current word or quoted string; null for others.
const CXKeywordEntry *visualWord(const CXScriptPoint &point, TokenClass tokenClass) {
    // Stays null for a word outside the table, which tells parseClause that the clause may end
    // here.
    const CXKeywordEntry *entry = nullptr;
    if (tokenClass == TC_IDENTIFIER) {
        point.lookupKeyword(KT_VISUAL, entry);
        return entry;
    }
    if (tokenClass != TC_QUOTE) return nullptr;
    std::string lower(point.getToken().view());
    // A quoted word is folded by hand, so "Dissolve" is looked up as "dissolve". The cast matters
    // because tolower is undefined for negative char values.
    for (char &c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    return keywordFind(KT_VISUAL, lower);
}

}  // namespace

CXVisualEffect::~CXVisualEffect() {
    delete effectExpression;
    delete soundExpression;
}

int CXVisualEffect::parse(CXScriptPoint &point) {
    recordPosition(point);
    return parseClause(point);
}

// Reads words until the line ends or a token is no effect word. Such a token is stepped back over,
// so that the caller, or the expression parse, reads it again. The position is not recorded here,
// which lets exec run the same clause over a text.
int CXVisualEffect::parseClause(CXScriptPoint &point) {
    for (;;) {
        TokenClass tokenClass;
        const int status = point.nextToken(tokenClass);
        if (status == PS_ERROR) return 0;
        if (status != PS_NORMAL) break;
        if (const CXKeywordEntry *entry = visualWord(point, tokenClass)) {
            switch (kindOf(entry->code)) {
            case WordKind::effect:
                // Zero means not yet given. A second effect or direction is an error, while a
                // later speed, destination or sound replaces the earlier one.
                if (effect != 0) return parseFailed(419, point);
                effect = entry->code;
                break;
            case WordKind::direction:
                if (direction != 0) return parseFailed(418, point);
                direction = entry->code;
                break;
            case WordKind::speed:
                // "very" is held as 28 until the next speed word: "very fast" goes from 28 to 33,
                // and any other speed word but "very" gives 29. Without a preceding "very" the
                // word's own code is kept.
                if (speed == VERY && entry->code != VERY) speed = entry->code == FAST ? VERY_FAST : VERY_SLOW;
                else speed = entry->code;
                break;
            case WordKind::destination:
                destination = entry->code;
                break;
            case WordKind::sound:
                // The pointer is cleared after the delete so that a failing parse cannot leave the
                // destructor a freed expression.
                delete soundExpression;
                soundExpression = nullptr;
                if (!point.parseExpression(false, false, soundExpression)) return parseFailed(422, point);
                break;
            case WordKind::filler:
                break;
            }
            continue;
        }
        const bool hasEffect = effect != 0 || effectExpression;
        point.backup();
        if (tokenClass == TC_IDENTIFIER || tokenClass == TC_QUOTE) {
            // A word of no table: the end of the clause after an effect,
            // else the expression whose value describes the effect.
            if (hasEffect) break;
            if (!point.parseExpression(false, false, effectExpression)) return parseFailed(422, point);
            break;
        }
        // A token that is neither word nor quoted string may end the clause, but only once an
        // effect is known.
        if (!hasEffect) return parseFailed(420, point);
        break;
    }
    // Catches a clause that ran out with no effect named, such as one holding only a speed or a
    // direction.
    if (effect == 0 && !effectExpression) return parseFailed(421, point);
    return 1;
}

ExecStatus CXVisualEffect::exec(CXEvalContext &context) {
    // Starts from the codes parse stored; they stand unless an expression describes the effect.
    CXQueuedEffect queued{effect, direction, speed, destination, std::string()};
    if (effectExpression) {
        CXEvalContext value(context);
        if (!effectExpression->eval(value)) return execFailed(570, line, column);
        value.ensureText();
        const std::string text(value.text.view());
        // The description is read into a clause of its own: this node keeps
        // its expression for the next run.
        CXVisualEffect decoded;
        // The words are read out of text, which therefore has to outlive this parse.
        CXScriptPoint words{CXTextSpan(text.data(), uint32_t(text.size()))};
        // Parse errors inside the description are kept quiet, so the script sees the single error
        // 570 with the offending text. The count goes back down before any return.
        ++errorSuppressCount;
        const int parsed = decoded.parseClause(words);
        --errorSuppressCount;
        // An expression in the decoded clause means the text held a word outside the table; it is
        // refused, not evaluated in turn.
        if (!parsed || decoded.effectExpression || decoded.effect == 0)
            return execFailed(570, line, column, CXTextSpan(text.data(), uint32_t(text.size())));
        // All four codes now come from the description, replacing those the command's own words
        // set.
        queued = CXQueuedEffect{decoded.effect, decoded.direction, decoded.speed, decoded.destination, std::string()};
    }
    // The sound is evaluated after the effect is settled, so it joins either form of the command.
    if (soundExpression) {
        CXEvalContext value(context);
        if (!soundExpression->eval(value)) return execFailed(570, line, column);
        value.ensureText();
        queued.sound.assign(value.text.view());
    }
    // Queued only after every evaluation has succeeded, so a failing command adds nothing to the
    // queue.
    queuedEffects.push_back(std::move(queued));
    return ES_NORMAL;
}
