// The control structures of the language: if, repeat in all its forms, exit,
// next, pass, break, switch, throw and try.  Each runs its statement chains
// and turns the statuses they return into its own (see each class).
#pragma once

#include "CXStatement.h"

#include <cstdint>
#include <vector>

class CXExpression;
class CXVarref;

// A condition holds exactly when the value's text (a number made text) is
// "true" in any case.
bool scriptValueIsTrue(CXEvalContext &context);

// Forms of repeat: the codes of the repeat form table.
enum RepeatForm : uint16_t {
    RF_EACH = 1, // for each
    RF_FOR = 2,  // a count
    RF_FOREVER = 3,
    RF_UNTIL = 5,
    RF_WHILE = 6,
    RF_WITH = 7,
};

// Targets of exit: the ExecStatus each returns (6 becomes exitToTop).
enum ExitTarget : uint16_t {
    ET_REPEAT = 3,
    ET_HANDLER = 4,
    ET_SWITCH = 5,
    ET_TOP = 6,
};

// if ::= "if" expr [LF] "then" ( statement | LF block ) [ [LF] "else" ( statement | LF block ) ] [ "end" "if" ]
// Parse errors 169-175.  Exec: 230 the condition failed, 231 a branch failed.
class CXIf : public CXStatement {
public:
    ~CXIf() override;
    int parse(CXScriptPoint &point) override;
    ExecStatus exec(CXEvalContext &context) override;

private:
    int parseBranchStatement(CXScriptPoint &point, const CXKeywordEntry *entry);
    // Evaluates the condition (with the debugger's retries) and reads its
    // truth; false after 230.  May run scripts.
    bool evalCondition(CXEvalContext &context, bool &holds);
    // The if, this or one of its else-ifs, whose branch runs after this
    // one's condition decided holds (false), the else-ifs whose conditions
    // need no evaluation decided in turn.
    const CXIf *decideElseIfs(bool &holds, bool known, double left) const;
    // Runs the then or else chain as the statements of this if.
    ExecStatus runBranch(CXEvalContext &context, bool holds) const;
    // What the ifs above decided (an else-if of this one) make of its
    // status, as each would when it had run the next as its statement.
    ExecStatus unwindElseIfs(CXEvalContext &context, const CXIf *decided, ExecStatus status);
    CXExpression *condition = nullptr;
    CXStatement *thenChain = nullptr;
    CXStatement *thenTail = nullptr;
    CXStatement *elseChain = nullptr;
    CXStatement *elseTail = nullptr;
    // The else branch when it is one if and nothing else (else if).
    CXIf *elseIf = nullptr;
    // This is an else-if whose condition compares the same plain variable
    // as the if above it, so a value read for that one serves here too.
    bool leftAsAbove = false;
    // The condition is a comparison with a number constant, rightNumber,
    // so that a number on its left decides it by one comparison.
    bool rightIsNumber = false;
    double rightNumber = 0.0;
    // Parse state.
    uint16_t form = 0;
    uint16_t branch = 0;
    bool open = false;
};

// repeat ::= "repeat" [ "forever" | "until" expr | "while" expr | ["for"] count ["times"]
//            | "for" "each" unit name "in" expr | "with" name "=" expr ["down"] "to" expr ["step" expr] ]
//            LF { statement LF } "end" "repeat"
// Parse errors 299-319.  Exec: 452 aborted, 453-460 an expression or the
// loop variable failed, 454 the body failed.
class CXRepeat : public CXStatement {
public:
    ~CXRepeat() override;
    int parse(CXScriptPoint &point) override;
    ExecStatus exec(CXEvalContext &context) override;

private:
    int parseForm(CXScriptPoint &point);
    int parseFor(CXScriptPoint &point);
    int parseWith(CXScriptPoint &point);
    int parseBody(CXScriptPoint &point);
    // Runs the body once: ES_NORMAL to go on, ES_EXIT_REPEAT to end with 1,
    // or the status to return.
    ExecStatus runBody(CXEvalContext &context);
    ExecStatus execEach(CXEvalContext &context);
    ExecStatus execCount(CXEvalContext &context);
    ExecStatus execCondition(CXEvalContext &context);
    ExecStatus execWith(CXEvalContext &context);
    // The end of a pass: the abort key and the trace.  ES_NORMAL or ES_ERROR.
    ExecStatus afterPass(CXEvalContext &context);
    int evalNumber(CXExpression *expression, CXEvalContext &context, uint16_t code, double &value);
    int setLoopNumber(CXEvalContext &context, double value);
    int loopNumber(CXEvalContext &context, double &value);

    CXExpression *startExpression = nullptr;
    CXExpression *mainExpression = nullptr; // count, condition, container or end
    CXExpression *stepExpression = nullptr;
    CXVarref *loopVariable = nullptr;
    CXStatement *body = nullptr;
    CXStatement *bodyTail = nullptr;
    double step = 1.0;
    uint16_t form = RF_FOREVER;
    uint16_t eachUnit = 0;
};

// exit ::= "exit" ( "repeat" | "switch" | "top" | "to" top-word | handler-name )
// Parse errors 86, 87.
class CXExit : public CXStatement {
public:
    int parse(CXScriptPoint &point) override;
    ExecStatus exec(CXEvalContext &context) override;

private:
    uint16_t target = ET_HANDLER;
};

// next ::= "next" "repeat"     parse errors 236, 237
class CXNext : public CXStatement {
public:
    int parse(CXScriptPoint &point) override;
    ExecStatus exec(CXEvalContext &context) override;
};

// break ::= "break"
class CXBreak : public CXStatement {
public:
    ExecStatus exec(CXEvalContext &context) override;
};

// pass ::= "pass" message [ "to" word ]     parse error 250
class CXPass : public CXStatement {
public:
    int parse(CXScriptPoint &point) override;
    ExecStatus exec(CXEvalContext &context) override;

private:
    bool toTop = false;
};

// switch ::= "switch" [ expr ] LF { "case" expr LF | "default" LF | statement LF } "end" "switch"
// Parse errors 384-389.  Exec: 538 the switch value, 539 a case value, 540
// the body failed.
class CXSwitch : public CXStatement {
public:
    ~CXSwitch() override;
    int parse(CXScriptPoint &point) override;
    ExecStatus exec(CXEvalContext &context) override;

private:
    int parseLine(CXScriptPoint &point, bool &done);
    // One case label: its value and the first statement after it (null when
    // none follows).  A constant or literal label keeps its text, known
    // without evaluating it.
    struct Case {
        Case(CXExpression *value, CXStatement *first) : expression(value), start(first) {}
        CXExpression *expression;
        CXStatement *start;
        bool constant = false;
        CXTextSpan text;
        // The text is how the number format of the last run makes this
        // whole number.
        bool whole = false;
        double wholeValue = 0.0;
    };
    // Labels whose first statement is not parsed yet get it when it comes.
    void labelPending(CXStatement *statement);
    // Finds the labels that are constants (once, before the first run).
    void findConstantCases();
    // The label whose value matches, or null; false after an error.
    bool matchCase(CXEvalContext &context, const Case *&match);
    // matchCase comparing the value's text with the constant labels.
    bool matchValueText(CXEvalContext &context, const Case *&match);
    // matchCase for labels to evaluate, or no value ("true").
    bool matchEvaluatedCase(CXEvalContext &context, const Case *&match);
    // The first label whose text is subject's, ignoring case.
    bool matchLabels(CXEvalContext &context, CXTextSpan subject, const Case *&match);
    // The same for a whole number, without making it text; false when the
    // value is not one (the caller then compares texts).
    inline bool matchWholeCase(const CXEvalContext &context, const Case *&match);
    // matchWholeCase where the table does not answer.
    bool matchWholeCaseFully(const CXEvalContext &context, const Case *&match);
    // Works out which labels are whole numbers in the context's format.
    void findWholeCases(const CXEvalContext &context);
    // Fills wholeTable when every whole label is a small number.
    void tableWholeCases();

    CXExpression *expression = nullptr; // null: the value is "true"
    std::vector<Case> cases;
    CXStatement *body = nullptr;
    CXStatement *bodyTail = nullptr;
    CXStatement *defaultStart = nullptr;
    size_t pendingFrom = 0;   // cases from here on wait for their start
    bool hasDefault = false;
    bool defaultPending = false;
    bool casesExamined = false;
    bool allCasesConstant = false;
    // The number format the labels' whole values were worked out in.
    bool wholeKnown = false;
    uint16_t wholeWidth = 0;
    uint16_t wholeMaxDecimals = 0;
    uint16_t wholeMinDecimals = 0;
    // A whole number fits the scratch text in that format (else texts are
    // compared).
    bool wholeFits = false;
    // For the values 0 to size - 1, the index of the first whole label of
    // that value, or -1; used when wholeTabled, which it is not when a
    // whole label lies beyond WHOLE_TABLE.
    static constexpr uint32_t WHOLE_TABLE = 256;
    std::vector<int16_t> wholeTable;
    bool wholeTabled = false;
};

// throw ::= "throw" expr     parse error 394; exec error 545
class CXThrow : public CXStatement {
public:
    ~CXThrow() override;
    int parse(CXScriptPoint &point) override;
    // Replaces the execution-error log by the value and fails, so an
    // enclosing try catches exactly that text.
    ExecStatus exec(CXEvalContext &context) override;

private:
    CXExpression *expression = nullptr;
};

// try ::= "try" LF block [ "catch" name LF block ] [ "finally" LF block ] "end" "try"
// Parse errors 204, 399-402.  Exec error 553.
class CXTry : public CXStatement {
public:
    ~CXTry() override;
    int parse(CXScriptPoint &point) override;
    ExecStatus exec(CXEvalContext &context) override;

private:
    enum Section { SECTION_TRY, SECTION_CATCH, SECTION_FINALLY };
    int parseLine(CXScriptPoint &point, Section &section, bool &done);
    // Runs one section: ES_NORMAL when it ended (or exitToTop stopped it),
    // else the first status other than 1.
    ExecStatus runSection(CXStatement *chain, CXEvalContext &context);
    ExecStatus runFinally(CXEvalContext &context);
    ExecStatus rethrow(CXEvalContext &context);

    CXStatement *heads[3] = {nullptr, nullptr, nullptr};
    CXStatement *tails[3] = {nullptr, nullptr, nullptr};
    CXVarref *catchVariable = nullptr;
};
