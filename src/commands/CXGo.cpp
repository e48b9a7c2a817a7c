// The go, push and pop commands.
#include "CXGo.h"

#include "CXCard.h"
#include "CXCardHistory.h"
#include "CXChunk.h"
#include "CXCodes.h"
#include "CXDispatch.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXGlobals.h"
#include "CXKeywords.h"
#include "CXLockState.h"
#include "CXScriptPoint.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXStream.h"
#include "CXUIDC.h"
#include "CXVarCell.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

// Clause modes beyond the ordinals: the history moves, home and help.
enum GoMode : int32_t {
    GO_START = 1,
    GO_BACK = 2,
    GO_FORTH = 3,
    GO_FINISH = 4,
    GO_HOME = 5,
    GO_HELP = 6,
    // The chunk's own modes, so that a clause reads as any chunk clause does.
    GO_BY_ID = CM_ID,
    GO_BY_EXPRESSION = CM_EXPRESSION,
};
constexpr int32_t NO_MODE = 13;

const CXKeywordEntry *entryIn(const CXScriptPoint &point, int table) {
    const CXKeywordEntry *entry = nullptr;
    return point.lookupKeyword(table, entry) == PS_NORMAL ? entry : nullptr;
}

bool tokenIs(const CXScriptPoint &point, const char *word) { return point.getTokenLowercase().view() == word; }

// Reads the next token and keeps it when it is one of the words (or, with
// a null list entry, any word); otherwise steps back.
bool takeWord(CXScriptPoint &point, std::initializer_list<const char *> words) {
    TokenClass tokenClass;
    if (point.nextToken(tokenClass) != PS_NORMAL) return false;
    if (tokenClass == TC_IDENTIFIER)
        for (const char *word : words)
            if (tokenIs(point, word)) return true;
    point.backup();
    return false;
}

// Reads the next token and keeps it when the factor table has it with
// that keyword type.
const CXKeywordEntry *takeFactor(CXScriptPoint &point, uint32_t type) {
    TokenClass tokenClass;
    if (point.nextToken(tokenClass) != PS_NORMAL) return nullptr;
    if (tokenClass == TC_IDENTIFIER) {
        const CXKeywordEntry *entry = entryIn(point, KT_FACTOR);
        if (entry && entry->type == type) return entry;
    }
    point.backup();
    return nullptr;
}

// Reads the next token and keeps it when it is the preposition "as".
bool takeAs(CXScriptPoint &point) {
    const CXKeywordEntry *entry = takeFactor(point, KW_PREP);
    if (entry && entry->code == PREP_AS) return true;
    if (entry) point.backup();
    return false;
}

bool atLineEnd(CXScriptPoint &point) {
    TokenClass tokenClass;
    const int status = point.nextToken(tokenClass);
    if (status == PS_NORMAL) point.backup();
    return status == PS_EOL || status == PS_EOF;
}

bool resultIsSet() {
    if (!resultVariable) return false;
    CXEvalContext value;
    resultVariable->eval(value, false);
    value.ensureText();
    return value.text.length != 0;
}

void setResult(CXTextSpan text) {
    if (resultVariable) resultVariable->setText(text);
}

void setResultUnlessSet(const char *text) {
    if (!resultIsSet()) setResult(text);
}

bool isStackObjectType(int32_t type) { return type == CT_STACK || type == CT_BACKGROUND || type == CT_CARD; }

// The evaluated text of an expression; false when it fails.
bool evaluateText(CXExpression *expression, CXEvalContext &value) {
    if (!expression || !expression->eval(value)) return false;
    value.ensureText();
    return true;
}

uint32_t roundedId(CXEvalContext &value) {
    if (!value.textToNumber() || !std::isfinite(value.number) || value.number < 0.0 ||
        value.number > double(UINT32_MAX))
        return 0;
    return uint32_t(std::round(value.number));
}

// The history moves whole turns of its ring for nothing, so a step count
// of any size is taken modulo the number of entries before it narrows.
int16_t historySteps(int32_t n) {
    const int32_t entries = recentCards ? int32_t(recentCards->getCount()) : 0;
    if (entries == 0) return 0;
    const int32_t r = n % entries;
    return int16_t(std::clamp<int32_t>(r, INT16_MIN, INT16_MAX));
}

// Goes to the card of stack in the mode; false when the card change or the
// opening failed.  Runs scripts.
bool goToCard(CXStack *stack, CXCard *card, const CXRect &rect, int32_t mode, bool setDynamicPath) {
    // The debugger does not trace the handlers the card change runs.
    CXScopedGlobal<bool> untraced(traceActive, false);
    if (!stack->setCurrentCard(card, true, setDynamicPath) || !stack->openInMode(rect, mode)) return false;
    // The card change plays the queued effects; they are left only when no
    // card change took place (the card was current, or the window is new).
    if (!queuedEffects.empty()) {
        const CXRect window = stack->getRect();
        stack->runEffects(CXRect{0, 0, window.width, window.height});
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// go: parsing

CXGo::~CXGo() {
    while (stacks) {
        CXChunkClause *next = stacks->next;
        delete stacks;
        stacks = next;
    }
    delete background;
    delete card;
    delete window;
}

void CXGo::storeClause(std::unique_ptr<CXChunkClause> clause) {
    if (clause->type == CT_STACK) {
        clause->next = stacks;
        stacks = clause.release();
        return;
    }
    CXChunkClause *&slot = clause->type == CT_CARD ? card : background;
    delete slot;
    slot = clause.release();
}

namespace {

std::unique_ptr<CXChunkClause> newClause(int32_t type, int32_t mode) {
    auto clause = std::make_unique<CXChunkClause>();
    clause->type = type;
    clause->mode = mode;
    return clause;
}

}  // namespace

// expression-clause ::= expr
int CXGo::parseExpressionClause(CXScriptPoint &point, int32_t type) {
    std::unique_ptr<CXChunkClause> clause = newClause(type, GO_BY_EXPRESSION);
    if (!point.parseExpression(false, false, clause->start)) return parseFailed(136, point);
    storeClause(std::move(clause));
    return 1;
}

// object-clause ::= ("card" | "background" | "stack") ( [ "id" ] factor | <after an ordinal> )
int CXGo::parseObjectClause(CXScriptPoint &point, int32_t type, int32_t &ordinal) {
    std::unique_ptr<CXChunkClause> clause = newClause(type, ordinal);
    if (ordinal) {
        ordinal = 0;
    } else {
        clause->mode = takeFactor(point, KW_PROPERTY) ? GO_BY_ID : GO_BY_EXPRESSION;
        if (!point.parseExpression(true, false, clause->start)) return parseFailed(136, point);
    }
    storeClause(std::move(clause));
    return 1;
}

// history ::= ("start" | "finish") [ "card" ] | ("back" | "forth") [ expr ]
int CXGo::parseHistory(CXScriptPoint &point, uint16_t move) {
    std::unique_ptr<CXChunkClause> clause = newClause(CT_CARD, move);
    CXChunkClause &stored = *clause;
    storeClause(std::move(clause));
    if (move == GO_START || move == GO_FINISH) {
        takeWord(point, {"card", "cd"});
        return 1;
    }
    // An optional count: what does not parse as one is left to the line.
    const CXScriptPoint afterWord(point);
    ++errorSuppressCount;
    const int parsed = point.parseExpression(false, false, stored.start);
    --errorSuppressCount;
    if (!parsed) point = afterWord;  // the failed parse left no count
    return 1;
}

// mode ::= "as" ("toplevel" | "modeless" | "palette" | "modal" | "pulldown" | "popup" | "option")
int CXGo::parseMode(CXScriptPoint &point) {
    static const struct {
        uint16_t command;
        int32_t mode;
    } modes[] = {
        {CMD_TOPLEVEL, 1}, {CMD_MODELESS, 3}, {CMD_PALETTE, 4}, {CMD_MODAL, 5},
        {CMD_PULLDOWN, 6}, {CMD_POPUP, 7},    {CMD_OPTION, 8},
    };
    TokenClass tokenClass;
    if (point.nextToken(tokenClass) == PS_NORMAL && tokenClass == TC_IDENTIFIER) {
        const CXKeywordEntry *entry = entryIn(point, KT_COMMAND);
        if (entry && entry->type == KW_COMMAND)
            for (const auto &m : modes)
                if (m.command == entry->code) {
                    mode = m.mode;
                    return 1;
                }
    }
    return parseFailed(146, point);
}

// window ::= "in" ( [ "the" ] "window" [ "of" | "on" ] ( ("this" | "current") "stack" | [ "stack" ] expr )
//                 | [ "the" ] [ "a" | "an" ] [ "new" ] [ "window" ] [ "without" ] [ "dialog" ] )
int CXGo::parseWindow(CXScriptPoint &point) {
    takeWord(point, {"the"});
    if (!takeWord(point, {"window"})) {
        // in a new window without dialog: accepted, and means nothing here.
        takeWord(point, {"a", "an"});
        takeWord(point, {"new"});
        takeWord(point, {"window"});
        takeWord(point, {"without"});
        takeWord(point, {"dialog"});
        return 1;
    }
    takeWord(point, {"of", "on"});
    const CXScriptPoint beforeThis(point);
    if (takeWord(point, {"this", "current"})) {
        if (takeWord(point, {"stack"})) {
            thisStackWindow = true;
            return 1;
        }
        point = beforeThis;
    }
    takeWord(point, {"stack"});
    if (!point.parseExpression(false, false, window)) return parseFailed(142, point);
    return 1;
}

CXGo::Step CXGo::failedAt(uint16_t code, const CXScriptPoint &point) {
    parseFailed(code, point);
    return Step::FAILED;
}

// go-word ::= "home" | "help" | history
// Home and help name a stack and end the command.
CXGo::Step CXGo::parseGoWord(CXScriptPoint &point, int32_t word) {
    if (word != GO_HOME && word != GO_HELP)
        return parseHistory(point, uint16_t(word)) ? Step::DONE : Step::FAILED;
    storeClause(newClause(CT_STACK, word));
    return Step::DONE;
}

// chunk-word ::= ordinal | object-clause | card-name-expr
// An ordinal waits for its object word; a chunk word beyond the stack's
// objects starts a card name; the object words come innermost first
// (card before background before stack).
CXGo::Step CXGo::parseChunkWord(CXScriptPoint &point, int32_t type, Clauses &clauses) {
    if (type >= CT_RECENT && type <= CT_ANY) {
        clauses.ordinal = type;
        return Step::MORE;
    }
    if (!clauses.ordinal && (type == CT_URL || type > CT_FIELD)) {
        point.backup();
        if (!parseExpressionClause(point, CT_CARD)) return Step::FAILED;
        clauses.previousType = CT_CARD;
        return Step::MORE;
    }
    if (!isStackObjectType(type)) return failedAt(135, point);
    if (clauses.previousType != CT_UNDEFINED && type > clauses.previousType)
        return failedAt(137, point);
    if (!parseObjectClause(point, type, clauses.ordinal)) return Step::FAILED;
    clauses.previousType = type;
    return Step::MORE;
}

// stack-name ::= expr
// A name, number, quoted text or parenthesis: a stack reference, which
// cannot follow another clause.
CXGo::Step CXGo::parseStackName(CXScriptPoint &point, Clauses &clauses) {
    if (hasClause()) return failedAt(144, point);
    point.backup();
    if (!parseExpressionClause(point, CT_STACK)) return Step::FAILED;
    clauses.previousType = CT_STACK;
    return Step::MORE;
}

// word ::= "the" | "to" | "of" | chunk-word | "marked" | "as" mode [ "in" window ]
//        | "in" window [ "as" mode ] | a preposition ending the command | card-name expr
CXGo::Step CXGo::parseWord(CXScriptPoint &point, const CXKeywordEntry &entry, Clauses &clauses) {
    switch (entry.type) {
    case KW_THE:
    case KW_PREP_TO:
    case KW_PREP_OF:
        return Step::MORE;
    case KW_CHUNK:
        return parseChunkWord(point, entry.code, clauses);
    case KW_PLURAL_CHUNK:
        if (entry.code != CT_MARKED) return failedAt(144, point);
        marked = true;
        return Step::MORE;
    case KW_PREP:
    case KW_PREP_FROM:
        // The mode and the window clause may come in either order.
        if (entry.code == PREP_AS && entry.type == KW_PREP)
            return parseMode(point) && (!takeFactor(point, KW_PREP_IN) || parseWindow(point)) ? Step::DONE
                                                                                            : Step::FAILED;
        if (!hasClause()) return failedAt(141, point);
        point.backup();
        return Step::DONE;
    case KW_PREP_IN:
        return parseWindow(point) && (!takeAs(point) || parseMode(point)) ? Step::DONE : Step::FAILED;
    default:
        // A word of another kind (a function name): a card name when
        // nothing came yet, else the end of the command.
        point.backup();
        if (hasClause()) return Step::DONE;
        if (!parseExpressionClause(point, CT_CARD)) return Step::FAILED;
        clauses.previousType = CT_CARD;
        return Step::MORE;
    }
}

// line-end ::= <end of line>
// The line ended: the clauses read, an ordinal alone ("go next"), or 145.
int CXGo::parseLineEnd(CXScriptPoint &point, const Clauses &clauses) {
    if (hasClause()) return 1;
    if (!clauses.ordinal) return parseFailed(145, point);
    storeClause(newClause(CT_CARD, clauses.ordinal));
    return 1;
}

// go ::= "go" [ "invisible" ] { word } [ "as" mode [ "in" window ] | "in" window [ "as" mode ] ]
int CXGo::parse(CXScriptPoint &point) {
    recordPosition(point);
    if (const CXKeywordEntry *e = takeFactor(point, KW_PROPERTY)) {
        if (e->code == P_INVISIBLE)
            visible = false;
        else
            point.backup();
    }
    Clauses clauses;
    for (;;) {
        TokenClass tokenClass;
        const int status = point.nextToken(tokenClass);
        if (status == PS_ERROR) return 0;
        if (status != PS_NORMAL) return parseLineEnd(point, clauses);
        const bool word = tokenClass == TC_IDENTIFIER;
        const CXKeywordEntry *entry = word ? entryIn(point, KT_FACTOR) : nullptr;
        const CXKeywordEntry *goWord = word ? entryIn(point, KT_GO) : nullptr;
        Step step;
        if (goWord && goWord->code != CT_RECENT)
            step = parseGoWord(point, goWord->code);
        else if (!entry)
            step = parseStackName(point, clauses);
        else
            step = parseWord(point, *entry, clauses);
        if (step != Step::MORE) return step == Step::DONE ? 1 : 0;
    }
}

// ---------------------------------------------------------------------------
// go: execution

ExecStatus CXGo::noSuchCard() {
    setResultUnlessSet("No such card");
    return ES_NORMAL;
}

ExecStatus CXGo::fail(uint16_t code) {
    return execFailed(code, line, column);
}

CXStack *CXGo::resolveStack(CXEvalContext &context, int clauseMode) {
    context.ensureText();
    const CXTextSpan text = context.text;
    static const char header[] = "# Corvenax ";
    const std::string_view whole = text.view();
    if (whole.find(header) != std::string_view::npos) {
        CXStream *stream = osStreamOpenMemory(text);
        CXStack *built = nullptr;
        const int status = stream && dispatcher ? dispatcher->readStackFile("", "", stream, built) : 2;
        if (stream) osStreamClose(stream);
        if (status == 0 && built) return built;
        setResultUnlessSet("can't build stack from string");
        return nullptr;
    }
    CXStack *found = nullptr;
    if (dispatcher) {
        if (clauseMode == GO_BY_ID) {
            CXEvalContext number(context);
            found = dispatcher->findStackById(roundedId(number));
        } else {
            found = dispatcher->findStackByName(text);
        }
    }
    if (found) return found;
    // A chunk naming the stack or one of its cards ("card 2 of stack x").
    const std::string copy(whole);
    if (copy.find('\0') == std::string::npos && !copy.empty()) {
        CXChunk chunk(false);
        CXScriptPoint point(context.object, context.script, copy.c_str());
        point.setHandler(context.handler);
        ++errorSuppressCount;
        CXObject *object = nullptr;
        uint32_t cardId = 0;
        CXEvalContext scratch(context, CXEvalContext::EmptyValue{});
        if (chunk.parse(point, false) && chunk.getObject(scratch, object, cardId, false) && object) {
            if (object->getType() == CT_STACK) found = static_cast<CXStack *>(object);
            else if (object->getType() == CT_CARD) found = object->getStack();
        }
        --errorSuppressCount;
    }
    if (!found) setResultUnlessSet("No such card");
    return found;
}

CXStack *CXGo::targetStack(CXEvalContext &context, bool &failed) {
    failed = false;
    if (!stacks) return defaultStack;
    CXStack *stack = nullptr;
    switch (stacks->mode) {
    case GO_HOME:
        stack = dispatcher ? dispatcher->getStacks() : nullptr;
        if (stack && defaultStack && stack != defaultStack) {
            defaultStack->close();
            defaultStack->checkDestroy();
        }
        break;
    case GO_HELP:
        stack = dispatcher ? dispatcher->findStackByName("Help") : nullptr;
        break;
    case CT_THIS:
        stack = defaultStack;
        break;
    case GO_BY_ID:
    case GO_BY_EXPRESSION: {
        CXEvalContext value(context, CXEvalContext::EmptyValue{});
        if (!evaluateText(stacks->start, value)) {
            fail(206);
            failed = true;
            return nullptr;
        }
        stack = resolveStack(value, stacks->mode);
        break;
    }
    default:
        // An ordinal of stacks (go to next stack) is not supported.
        failed = true;
        return nullptr;
    }
    if (stack && stacks->next) {
        CXChunkClause *inner = stacks->next;
        CXEvalContext value(context, CXEvalContext::EmptyValue{});
        if ((inner->mode != GO_BY_ID && inner->mode != GO_BY_EXPRESSION) || !evaluateText(inner->start, value)) {
            fail(68);
            failed = true;
            return nullptr;
        }
        stack = inner->mode == GO_BY_ID ? stack->findSubstackById(roundedId(value))
                                        : stack->findSubstack(value.text);
    }
    if (!stack) setResultUnlessSet("No such card");
    return stack;
}

CXCard *CXGo::targetCard(CXEvalContext &context, CXStack *&stack, ExecStatus &status) {
    status = ES_NORMAL;
    if (!card) return stack->findCard(CT_THIS, CXTextSpan());
    const int32_t cardMode = card->mode;
    if (cardMode >= GO_START && cardMode <= GO_FINISH) {
        if (cardMode == GO_START || cardMode == GO_FINISH) {
            if (recentCards) recentCards->goToEnd(cardMode == GO_START);
            return nullptr;
        }
        double steps = 1.0;
        if (card->start) {
            CXEvalContext value(context, CXEvalContext::EmptyValue{});
            if (!card->start->eval(value) || !value.textToNumber()) {
                stack->clearBackgroundFilter();
                status = noSuchCard();
                return nullptr;
            }
            steps = value.number;
        }
        const double truncated = std::trunc(steps);
        const int32_t n = truncated > 1e9 ? 1000000000 : truncated < -1e9 ? -1000000000 : int32_t(truncated);
        if (recentCards) recentCards->goRelative(historySteps(cardMode == GO_BACK ? -n : n));
        return nullptr;
    }
    if (cardMode == CT_RECENT) {
        if (recentCards) recentCards->goRelative(-1);
        return nullptr;
    }
    if (cardMode > CT_RECENT && cardMode <= CT_ANY) {
        if (marked) stack->setMarkedOnly();
        return stack->findCard(ChunkType(cardMode), CXTextSpan());
    }
    if (cardMode != GO_BY_ID && cardMode != GO_BY_EXPRESSION) {
        stack->clearBackgroundFilter();
        std::fprintf(stderr, "Go: ERROR no card type %d\n", int(cardMode));
        status = ES_ERROR;
        return nullptr;
    }
    CXEvalContext value(context, CXEvalContext::EmptyValue{});
    if (!evaluateText(card->start, value)) {
        stack->clearBackgroundFilter();
        status = noSuchCard();
        return nullptr;
    }
    if (marked) stack->setMarkedOnly();
    CXCard *found = stack->findCard(ChunkType(cardMode), value.text);
    if (found) return found;
    // go card Index: a stack of that name when no card has it.
    CXStack *other = resolveStack(value, GO_BY_EXPRESSION);
    if (!other) return nullptr;
    stack->clearMarkedOnly();
    stack->clearBackgroundFilter();
    stack = other;
    return other->findCard(CT_THIS, CXTextSpan());
}

ExecStatus CXGo::exec(CXEvalContext &context) {
    CXStack *runningStack = context.object ? context.object->getStack() : defaultStack;
    CXRect rect = runningStack ? runningStack->getRect() : CXRect();
    setResult(CXTextSpan());
    const bool menuMode = mode >= 6 && mode <= 8;
    if (!menuMode) cursorSetBusy(nullptr, false);
    if (!hasClause()) return fail(209);

    bool failed = false;
    CXStack *stack = targetStack(context, failed);
    if (failed) return ES_ERROR;
    if (!stack) return ES_NORMAL;
    if (menuMode) {
        CXObject *button = context.object;
        if (!button || button->getType() != CT_BUTTON || !button->openPopupMenu(stack)) return fail(208);
        rect = button->getRect();
    }
    stack->stopEditingBackground();

    if (background) {
        CXEvalContext value(context, CXEvalContext::EmptyValue{});
        CXTextSpan text;
        if (background->mode == GO_BY_ID || background->mode == GO_BY_EXPRESSION) {
            if (!evaluateText(background->start, value)) return fail(204);
            text = value.text;
        }
        CXObject *group = stack->findBackground(ChunkType(background->mode), text);
        if (!group) return noSuchCard();
        stack->setBackgroundFilter(group);
    }
    CXStack *filtered = stack;
    ExecStatus status = ES_NORMAL;
    CXCard *target = targetCard(context, stack, status);
    filtered->clearMarkedOnly();
    filtered->clearBackgroundFilter();
    if (card && ((card->mode >= GO_START && card->mode <= GO_FINISH) || card->mode == CT_RECENT))
        return ES_NORMAL;
    if (status != ES_NORMAL) return status;
    if (!target) return noSuchCard();

    CXStack *windowOwner = nullptr;
    int32_t openMode = mode;
    if (window || thisStackWindow) {
        CXStack *owner = thisStackWindow ? defaultStack : nullptr;
        if (window) {
            CXEvalContext value(context, CXEvalContext::EmptyValue{});
            if (!evaluateText(window, value)) return fail(207);
            CXWindow w = 0;
            if (value.textToNumber()) {
                if (screen && dispatcher && screen->idToWindow(roundedId(value), w))
                    owner = dispatcher->findStackByWindow(w);
            } else if (dispatcher) {
                owner = dispatcher->findStackByName(value.text);
            }
        }
        if (!owner || owner->getMode() == 0) return fail(207);
        if (owner != stack) {
            // The stack opens in the owner's window, in its mode unless one
            // is given.
            const int32_t ownerMode = owner->getMode();
            owner->dropKeyFocus();
            stack->close();
            if (!stack->takeWindow(owner)) return fail(207);
            windowOwner = owner;
            if (openMode == NO_MODE) openMode = ownerMode;
        }
    } else if (mode != NO_MODE && mode > 2) {
        lockScreenCount = 0;
    }

    if (!visible) stack->setFlag(false, OF_VISIBLE);
    if (!goToCard(stack, target, rect, openMode, true)) {
        // The owner gave its window away: it does not stay open without one.
        if (windowOwner) {
            CXScopedGlobal<bool> silent(lockMessages, true);
            windowOwner->close();
        }
        return ES_ERROR;
    }
    if (windowOwner) {
        // The card is told its new size, the window shows it, and the old
        // owner closes silently.
        if (CXCard *shown = stack->getCurrentCard()) {
            const CXRect &area = shown->getRect();
            shown->sendMessageWithNumbers("resizeStack", area.width, area.height);
        }
        const CXRect &r = stack->getRect();
        stack->updateRect(CXRect{0, 0, r.width, r.height});
        CXScopedGlobal<bool> silent(lockMessages, true);
        windowOwner->close();
        stack->takeKeyFocus();
    }
    if (stack->getMode() == 1 || stack->getMode() == 2) defaultStack = stack;
    cursorBusy = false;
    return screen && screen->checkAbortKey() ? ES_ERROR : ES_NORMAL;
}

// ---------------------------------------------------------------------------
// push

CXPush::~CXPush() { delete target; }

// push ::= "push" ( "recent" [ "card" ] | "card" | chunk )
int CXPush::parse(CXScriptPoint &point) {
    recordPosition(point);
    if (takeWord(point, {"recent"})) {
        recent = true;
        takeWord(point, {"card", "cd"});
        return 1;
    }
    const CXScriptPoint start(point);
    if (takeWord(point, {"card", "cd"}) && atLineEnd(point)) return 1;
    point = start;
    target = new CXChunk(false);
    if (!target->parse(point, false)) return parseFailed(280, point);
    return 1;
}

ExecStatus CXPush::exec(CXEvalContext &context) {
    CXCard *pushed = nullptr;
    if (recent) {
        pushed = recentCards ? recentCards->getCardAt(0) : nullptr;
    } else if (!target) {
        pushed = defaultStack ? defaultStack->findCard(CT_THIS, CXTextSpan()) : nullptr;
    } else {
        CXObject *object = nullptr;
        uint32_t cardId = 0;
        if (!target->getObject(context, object, cardId, true) || !object) {
            return execFailed(431, line, column);
        }
        if (object->getType() != CT_CARD) return execFailed(430, line, column);
        pushed = static_cast<CXCard *>(object);
    }
    if (pushed && pushedCards) pushedCards->push(pushed);
    return ES_NORMAL;
}

// ---------------------------------------------------------------------------
// pop

CXPop::~CXPop() { delete destination; }

// pop ::= "pop" "card" [ ("into" | "before" | "after") container ]
int CXPop::parse(CXScriptPoint &point) {
    recordPosition(point);
    const CXKeywordEntry *word = takeFactor(point, KW_CHUNK);
    if (!word || word->code > CT_FIELD || word->code < CT_STACK) return parseFailed(262, point);
    TokenClass tokenClass;
    const int status = point.nextToken(tokenClass);
    if (status == PS_ERROR) return 0;
    if (status != PS_NORMAL) return 1;
    const CXKeywordEntry *entry = tokenClass == TC_IDENTIFIER ? entryIn(point, KT_FACTOR) : nullptr;
    if (!entry || entry->type != KW_PREP ||
        (entry->code != PREP_INTO && entry->code != PREP_BEFORE && entry->code != PREP_AFTER)) {
        return parseFailed(261, point);
    }
    preposition = entry->code;
    destination = new CXChunk(true);
    if (!destination->parse(point, false)) return parseFailed(260, point);
    return 1;
}

ExecStatus CXPop::exec(CXEvalContext &context) {
    CXCard *popped = pushedCards ? pushedCards->pop() : nullptr;
    if (!popped) return ES_NORMAL;
    if (destination) {
        const std::string longId = popped->getLongId();
        context.setText(CXTextSpan(longId));
        context.copyToBuffer();
        if (!destination->set(context, preposition)) return execFailed(364, line, column);
        return ES_NORMAL;
    }
    CXStack *stack = popped->getStack();
    if (defaultStack && stack != defaultStack) {
        defaultStack->close();
        defaultStack->checkDestroy();
    }
    return goToCard(stack, popped, stack->getRect(), 13, false) ? ES_NORMAL : ES_ERROR;
}
