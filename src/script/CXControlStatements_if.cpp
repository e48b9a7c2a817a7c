// The if statement: its one-line, block and mixed forms, and running the
// branch its condition chooses.
#include "CXControlStatements.h"

#include "CXDebugHooks.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXGlobals.h"
#include "CXKeywords.h"
#include "CXOperators.h"
#include "CXScriptPoint.h"
#include "CXVarref.h"

#include <cstdio>

namespace {

// The branch being filled.
enum Branch : uint16_t { BRANCH_NONE, BRANCH_THEN, BRANCH_ELSE };

// Layout forms, advanced by statements and line ends:
//   0 nothing yet on the if line
//   1 a then-statement stands on the line of then
//   2 a line ended without a then block (then may follow on the next line)
//   3 inside a then block
//   4 inside an else block
enum IfForm : uint16_t { IF_START, IF_THEN_LINE, IF_NEXT_LINE, IF_THEN_BLOCK, IF_ELSE_BLOCK };

// A value is true exactly when its text is "true" in any case.
bool isTrue(CXEvalContext &context) {
    // A number or nothing never reads as "true"; only those need converting.
    if (context.kind == VK_NUMBER || context.kind == VK_NONE) return false;
    const CXTextSpan text = context.text;
    if (text.length != 4) return false;
    // The comparison and logic operators give the shared text.
    if (text.text == CX_TRUE_TEXT.text) return true;
    static const char word[] = "true";
    for (uint32_t i = 0; i < 4; ++i)
        if ((text.text[i] | 0x20) != word[i]) return false;
    return true;
}

}  // namespace

bool scriptValueIsTrue(CXEvalContext &context) { return isTrue(context); }

namespace {

// Both are comparisons whose left operands are the same plain variable.
bool sameLeftVariable(const CXExpression *a, const CXExpression *b) {
    if (!a || !b || a->shape < NS_EQUAL || b->shape < NS_EQUAL || !a->left || !b->left) return false;
    if (a->left->shape != NS_VARIABLE || b->left->shape != NS_VARIABLE) return false;
    return static_cast<const CXVarref *>(a->left)->sameVariable(*static_cast<const CXVarref *>(b->left));
}

}  // namespace

CXIf::~CXIf() {
    delete condition;
    deleteStatements(thenChain);
    deleteStatements(elseChain);
}

// branch-statement ::= statement     into the then or else branch
// Parses the statement the current token starts into the open branch and
// advances the form.  1 to go on, 2 when the if ends after it, 0 on failure.
int CXIf::parseBranchStatement(CXScriptPoint &point, const CXKeywordEntry *entry) {
    CXStatement *statement = parseOne(point, entry);
    if (!statement) return parseFailed(171, point);
    if (branch == BRANCH_ELSE) {
        appendStatement(elseChain, elseTail, statement);
        elseIf = elseChain == statement ? dynamic_cast<CXIf *>(statement) : nullptr;
        if (elseIf) elseIf->leftAsAbove = sameLeftVariable(condition, elseIf->condition);
        return form == IF_ELSE_BLOCK ? 1 : 2;
    }
    appendStatement(thenChain, thenTail, statement);
    switch (form) {
    case IF_START:
        form = IF_THEN_LINE;
        open = false;
        return 1;
    case IF_NEXT_LINE:
        open = false;
        return 1;
    case IF_THEN_BLOCK:
        return 1;
    default:
        std::fputs("If: ERROR bad then format\n", stderr);
        return 0;
    }
}

// if ::= "if" expr [LF] "then" ( statement | LF block ) [ [LF] "else" ( statement | LF block ) ] [ "end" "if" ]
int CXIf::parse(CXScriptPoint &point) {
    recordPosition(point);
    if (!point.parseExpression(false, true, condition)) return parseFailed(169, point);
    double b;
    rightIsNumber = condition->shape >= NS_EQUAL && condition->left && condition->right &&
                    condition->right->shape == NS_CONSTANT && peekNumber(condition->right, b);
    if (rightIsNumber) rightNumber = b;
    form = IF_START;
    branch = BRANCH_NONE;
    open = false;
    for (;;) {
        TokenClass tokenClass;
        const int read = point.nextToken(tokenClass);
        if (read == PS_EOF) return 1;
        if (read == PS_ERROR) return parseFailed(172, point);
        if (read == PS_EOL) {
            switch (form) {
            case IF_START:
                form = branch == BRANCH_THEN ? IF_THEN_BLOCK : IF_NEXT_LINE;
                break;
            case IF_THEN_LINE:
                if (branch == BRANCH_ELSE) return 1;
                open = false;
                form = IF_NEXT_LINE;
                break;
            case IF_NEXT_LINE:
                form = branch == BRANCH_ELSE ? IF_ELSE_BLOCK : IF_THEN_BLOCK;
                break;
            case IF_THEN_BLOCK:
                if (branch == BRANCH_ELSE) form = IF_ELSE_BLOCK;
                break;
            default:
                break;
            }
            if (point.skipLine() != PS_NORMAL) return parseFailed(170, point);
            continue;
        }

        const CXKeywordEntry *entry = nullptr;
        if (tokenClass != TC_IDENTIFIER || point.lookupKeyword(KT_COMMAND, entry) != PS_NORMAL) entry = nullptr;
        const uint32_t type = entry ? entry->type : KW_COMMAND;
        if (type == KW_THEN || type == KW_ELSE) {
            open = true;
            branch = type == KW_THEN ? BRANCH_THEN : BRANCH_ELSE;
            continue;
        }
        if (type == KW_END) {
            if (!open) {
                point.backup();
                return 1;
            }
            return parseEndOf(point, "if", 175);
        }
        if (type == KW_CASE || type == KW_CATCH || type == KW_DEFAULT || type == KW_FINALLY) {
            point.backup();
            return 1;
        }
        // A statement.
        if (!open) {
            if (branch == BRANCH_NONE) return parseFailed(174, point);
            point.backup();
            return 1;
        }
        if (tokenClass != TC_IDENTIFIER) return parseFailed(173, point);
        const int placed = parseBranchStatement(point, entry);
        if (placed != 1) return placed == 2;
    }
}

bool CXIf::evalCondition(CXEvalContext &context, bool &holds) {
    int evaluated = condition->eval(context);
    while (!evaluated && traceActive) {
        sendTraceError(context, line, column, 230);
        evaluated = condition->eval(context);
    }
    if (!evaluated) {
        execFailed(230, line, column);
        return false;
    }
    holds = isTrue(context);
    return true;
}

inline __attribute__((always_inline)) ExecStatus CXIf::runBranch(CXEvalContext &context, bool holds) const {
    for (CXStatement *statement = holds ? thenChain : elseChain; statement;
         statement = statement->getNext()) {
        if (traceActive) sendTrace(context, statement->getLine(), statement->getColumn());
        const ExecStatus result = execTraced(statement, context, 231);
        if (result == ES_NORMAL) {
            if (exitToTop) return ES_NORMAL;
            continue;
        }
        if (result == ES_ERROR) return execFailed(231, line, column);
        return result;
    }
    return ES_NORMAL;
}

// An else-if chain of number comparisons is decided here level by level
// instead of one call per level: deciding them runs no script, so nothing
// (the debugger least of all) could tell the difference.
// A variable compared level after level is read once.
// known tells that this level's left operand read as left.
__attribute__((noinline)) const CXIf *CXIf::decideElseIfs(bool &holds, bool known, double left) const {
    const CXIf *decided = this;
    bool next = false;
    while (!holds && decided->elseIf && !traceActive) {
        const CXExpression *const condition = decided->elseIf->condition;
        if (known && decided->elseIf->leftAsAbove && decided->elseIf->rightIsNumber) {
            next = comparisonHolds(condition->shape, left, decided->elseIf->rightNumber);
        } else if (known && decided->elseIf->leftAsAbove) {
            if (!peekComparisonOf(condition, left, next)) break;
        } else {
            if (condition->shape < NS_EQUAL || !condition->left || !peekNumber(condition->left, left) ||
                !peekComparisonOf(condition, left, next))
                break;
            known = true;
        }
        decided = decided->elseIf;
        holds = next;
    }
    return decided;
}

ExecStatus CXIf::exec(CXEvalContext &context) {
    // Two numbers compared need no evaluation, nor their "true" read back.
    bool holds;
    double left = 0.0;
    if (!elseIf) {
        if (rightIsNumber && peekNumber(condition->left, left))
            holds = comparisonHolds(condition->shape, left, rightNumber);
        else if (!peekComparison(condition, holds) && !evalCondition(context, holds))
            return ES_ERROR;
        return runBranch(context, holds);
    }
    // The left number is kept for an else-if comparing the same variable.
    bool peeked;
    if (rightIsNumber) {
        peeked = peekNumber(condition->left, left);
        if (peeked) holds = comparisonHolds(condition->shape, left, rightNumber);
    } else {
        peeked = condition->shape >= NS_EQUAL && condition->left && peekNumber(condition->left, left) &&
                 peekComparisonOf(condition, left, holds);
    }
    if (!peeked && !evalCondition(context, holds)) return ES_ERROR;
    const CXIf *const decided = holds ? this : decideElseIfs(holds, peeked, left);
    const ExecStatus status = decided->runBranch(context, holds);
    return status == ES_ERROR && decided != this ? unwindElseIfs(context, decided, status) : status;
}

// Each if above the one that ran had its else-if as its one statement: a
// failure is retried when the debugger traces by now, else reported at that
// level, innermost first.
__attribute__((cold)) ExecStatus CXIf::unwindElseIfs(CXEvalContext &context, const CXIf *decided,
                                                     ExecStatus status) {
    while (decided != this) {
        CXIf *level = this;
        while (level->elseIf != decided) level = level->elseIf;
        if (status == ES_ERROR && traceActive) status = retryTraced(level->elseIf, context, 231);
        if (status == ES_ERROR) status = execFailed(231, level->line, level->column);
        decided = level;
    }
    return status;
}
