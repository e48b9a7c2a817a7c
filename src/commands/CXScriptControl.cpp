// The do, debugdo, wait, return, quit and breakpoint commands.
#include "CXScriptControl.h"

#include "CXCodes.h"
#include "CXDebugHooks.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXFactories.h"
#include "CXFuncref.h"
#include "CXGlobals.h"
#include "CXKeywords.h"
#include "CXObject.h"
#include "CXObject_messages.h"
#include "CXScriptPoint.h"
#include "CXStack.h"
#include "CXUIDC.h"
#include "CXVarCell.h"
#include "CXVarref.h"

#include <cmath>
#include <memory>
#include <string>

namespace {

// Forms of wait (the repeat-form table's codes).
constexpr uint16_t formDuration = 2;
constexpr uint16_t formUntil = 5;
constexpr uint16_t formWhile = 6;

// How often a wait for a condition evaluates it again, in seconds.
constexpr double conditionInterval = 0.25;

// The unit code of the last token, or 0 when it names no duration unit.
uint16_t durationUnit(const CXScriptPoint &point) {
    static const struct {
        const char *word;
        uint16_t unit;
    } units[] = {
        {"millisec", F_MILLISECONDS}, {"millisecond", F_MILLISECONDS}, {"milliseconds", F_MILLISECONDS},
        {"millisecs", F_MILLISECONDS}, {"sec", F_SECONDS},              {"second", F_SECONDS},
        {"seconds", F_SECONDS},        {"secs", F_SECONDS},             {"tick", F_TICKS},
        {"ticks", F_TICKS},
    };
    const std::string_view token = point.getTokenLowercase().view();
    for (const auto &u : units)
        if (token == u.word) return u.unit;
    return 0;
}

// Whether the value's text is the word, without regard to case.
bool valueIs(CXEvalContext &value, const char *word) {
    value.ensureText();
    if (value.kind == VK_ARRAY) return false;
    const std::string_view text = value.text.view();
    size_t i = 0;
    for (; word[i]; ++i)
        if (i >= text.size() || scriptLower(uint8_t(text[i])) != uint8_t(word[i])) return false;
    return i == text.size();
}

}  // namespace

double durationSeconds(double amount, uint16_t unit) {
    switch (unit) {
    case F_MILLISECONDS:
        return amount / 1000.0;
    case F_SECONDS:
        return amount;
    default:
        return amount / 60.0;
    }
}

// ---------------------------------------------------------------------------
// do and debugdo

CXDo::~CXDo() { delete text; }

// do ::= ("do" | "debugdo") expr
int CXDo::parse(CXScriptPoint &point) {
    recordPosition(point);
    if (point.parseExpression(false, true, text)) return 1;
    return parseFailed(75, point);
}

ExecStatus CXDo::exec(CXEvalContext &context) {
    CXEvalContext *runIn = &context;
    if (debug && debugContext) {
        runIn = debugContext;
        doContext = &context;
    }
    ExecStatus status = ES_ERROR;
    if (!text->eval(*runIn)) {
        execFailed(148, line, column);
    } else {
        // The point owns its copy of the text; errors quote this one.
        runIn->ensureText();
        const std::string source(runIn->kind == VK_ARRAY ? std::string_view() : runIn->text.view());
        CXScriptPoint point(*runIn);
        CXStatement *chain = compile(point, CXTextSpan(source));
        if (chain) status = run(chain, *runIn, CXTextSpan(source));
    }
    doContext = nullptr;
    return status;
}

// The statements of the text, one per command word or handler call, with
// blank lines passed over.
CXStatement *CXDo::compile(CXScriptPoint &point, CXTextSpan source) {
    // A do text may use names it never declared.
    CXScopedGlobal<bool> undeclaredAllowed(explicitVariables, false);
    CXStatement *head = nullptr;
    CXStatement *tail = nullptr;
    // Every failure logs its code with the text it names and drops what was
    // compiled so far.
    const auto fail = [&](uint16_t code, CXTextSpan text) -> CXStatement * {
        execFailed(code, line, column, text);
        deleteStatements(head);
        return nullptr;
    };
    for (;;) {
        TokenClass tokenClass;
        const int read = point.nextToken(tokenClass);
        if (read == PS_EOF) return head;
        if (read == PS_EOL) {
            if (point.skipLine() == PS_NORMAL) continue;
            return fail(149, source);
        }
        if (read != PS_NORMAL || tokenClass != TC_IDENTIFIER) return fail(150, point.getToken());
        const CXKeywordEntry *entry = nullptr;
        if (point.lookupKeyword(KT_COMMAND, entry) != PS_NORMAL) entry = nullptr;
        if (entry && entry->type != KW_COMMAND) return fail(151, point.getToken());
        CXStatement *statement = CXStatement::parseOne(point, entry);
        if (!statement) return fail(146, source);
        appendStatement(head, tail, statement);
    }
}

// Runs the chain in a copy of the context with its own value, deleting each
// statement once it has run.
ExecStatus CXDo::run(CXStatement *chain, CXEvalContext &context, CXTextSpan source) {
    CXEvalContext copy(context, CXEvalContext::EmptyValue{});
    while (chain) {
        CXStatement *statement = chain;
        chain = statement->getNext();
        const ExecStatus status = statement->exec(copy);
        delete statement;
        if (status == ES_ERROR) {
            deleteStatements(chain);
            return execFailed(147, line, column, source);
        }
        if (status != ES_NORMAL || exitToTop) {
            // A pass, exit or return in the text ends the text only.
            deleteStatements(chain);
            break;
        }
    }
    if (screen && screen->checkAbortKey()) return execFailed(145, line, column);
    return ES_NORMAL;
}

// ---------------------------------------------------------------------------
// wait

CXWait::~CXWait() { delete value; }

// wait ::= "wait" ( [ "for" ] expr [ unit ] | ("until" | "while") expr )
int CXWait::parse(CXScriptPoint &point) {
    recordPosition(point);
    TokenClass tokenClass;
    if (point.nextToken(tokenClass) != PS_NORMAL) return parseFailed(424, point);
    const CXKeywordEntry *entry = nullptr;
    if (point.lookupKeyword(KT_REPEAT, entry) == PS_NORMAL) {
        form = entry->code;
    } else {
        point.backup();
        form = formDuration;
    }
    if (!point.parseExpression(false, true, value)) return parseFailed(423, point);
    if (form != formDuration) return 1;
    unit = F_TICKS;
    if (point.nextToken(tokenClass) == PS_NORMAL) {
        if (const uint16_t named = durationUnit(point))
            unit = named;
        else
            point.backup();
    }
    return 1;
}

ExecStatus CXWait::exec(CXEvalContext &context) {
    for (;;) {
        // The playing sound would be kept going here; sound comes with the
        // media controls.
        if (!value->eval(context)) return execFailed(572, line, column);
        if (form == formDuration) return waitFor(context);
        if (form == formUntil && valueIs(context, "true")) return ES_NORMAL;
        if (form == formWhile && valueIs(context, "false")) return ES_NORMAL;
        if (form != formUntil && form != formWhile) return ES_ERROR;
        // Without a display nothing could change the condition.
        if (!screen || screen->wait(conditionInterval, false, true)) return execFailed(571, line, column);
    }
}

// The duration form: the value is the time to wait in the unit.
ExecStatus CXWait::waitFor(CXEvalContext &context) {
    double amount = 0.0;
    if (!context.getReal(amount, line, column, 573)) return ES_ERROR;
    if (!screen || screen->wait(durationSeconds(amount, unit), false, false))
        return execFailed(571, line, column);
    return ES_NORMAL;
}

// ---------------------------------------------------------------------------
// return

CXReturn::~CXReturn() { delete value; }

// return ::= "return" expr
int CXReturn::parse(CXScriptPoint &point) {
    recordPosition(point);
    if (!point.parseExpression(false, true, value)) return parseFailed(331, point);
    if (CXFuncref *call = dynamic_cast<CXFuncref *>(value)) {
        call->valueUsedAtOnce();
        returnsCall = true;
    }
    return 1;
}

ExecStatus CXReturn::exec(CXEvalContext &context) {
    CXVarCell *const result = resultVariable;
    // A variable holding a number only gives it to the result as it is:
    // what its evaluation into the context and the store from there do.
    if (value->shape == NS_VARIABLE && result) {
        const CXVarCell *const cell = static_cast<const CXVarref *>(value)->plainCell();
        if (cell && cell->getKind() == VK_NUMBER && result->storeNumber(cell->getNumber(), false))
            return ES_EXIT_HANDLER;
    }
    if (!value->eval(context)) return execFailed(473, line, column);
    if (!result || returnsCall) return ES_EXIT_HANDLER;
    // A variable's text is shared with the result rather than copied: a
    // big text returned from a local costs nothing.
    if ((context.kind == VK_TEXT || context.kind == VK_BOTH) && value->namesVariable) {
        CXVarCell *const cell = value->getVar();
        if (cell && result->shareValueOf(*cell)) return ES_EXIT_HANDLER;
    }
    result->set(context, CXTextSpan(), false, false, false);
    return ES_EXIT_HANDLER;
}

// ---------------------------------------------------------------------------
// quit

CXQuit::~CXQuit() { delete exitCodeValue; }

// quit ::= "quit" [ expr ]
int CXQuit::parse(CXScriptPoint &point) {
    recordPosition(point);
    TokenClass tokenClass;
    if (point.nextToken(tokenClass) != PS_NORMAL) return 1;
    point.backup();
    CXExpression *parsed = nullptr;
    ++errorSuppressCount;
    point.parseExpression(false, true, parsed);  // null when no code parses
    --errorSuppressCount;
    std::unique_ptr<CXExpression> code(parsed);
    // Whatever does not make an exit code is passed over, up to the line end
    // or the else of a one-line if.
    while (point.nextToken(tokenClass) == PS_NORMAL) {
        if (point.getTokenLowercase().view() == "else") {
            point.backup();
            break;
        }
        code.reset();
    }
    exitCodeValue = code.release();
    return 1;
}

ExecStatus CXQuit::exec(CXEvalContext &context) {
    if (defaultStack) {
        // A failing quitCX handler fails the command; its error is reported
        // once, by the message running the command.
        senderReportsError = true;
        if (defaultStack->sendMessage("quitCX", nullptr, true, false) == ES_ERROR) return ES_ERROR;
    }
    if (exitCodeValue) {
        ++errorSuppressCount;
        double code = 0.0;
        if (exitCodeValue->eval(context) && context.getReal(code, line, column, 0) && std::isfinite(code)) {
            const double rounded = std::round(code);
            exitCode = rounded > double(INT32_MAX) ? INT32_MAX
                       : rounded < double(INT32_MIN) ? INT32_MIN
                                                     : int32_t(rounded);
        }
        --errorSuppressCount;
    }
    quitRequested = true;
    exitToTop = true;
    return ES_NORMAL;
}

// ---------------------------------------------------------------------------
// breakpoint

ExecStatus CXBreakPoint::exec(CXEvalContext &context) {
    if (traceActive) sendTraceBreak(context, line, column);
    return ES_NORMAL;
}
