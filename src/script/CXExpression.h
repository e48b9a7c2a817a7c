// The base of every value-yielding node of a compiled script, the argument
// parsers the built-in functions share, and the comparison behind the
// comparison operators.
#pragma once

#include <cstdint>

class CXArgNode;
class CXEvalContext;
class CXScriptPoint;
class CXVarCell;

// Rank of an operand (and of a closed parenthesis group).
constexpr int32_t CX_OPERAND_RANK = 14;
// Most arguments parseArguments takes.
constexpr uint16_t CX_MAX_ARGUMENTS = 5;

// Status of a parse that also took its whole operand (is a ..., there is).
constexpr int CX_PARSE_TOOK_OPERAND = 5;

// The leaf classes whose number the operators read straight from the node
// (see peekNumber in CXVarref.h), and the comparisons a condition may decide
// from such leaves (peekComparison in CXOperators.h); every other node is
// general.
enum NodeShape : uint8_t {
    NS_GENERAL = 0,
    NS_CONSTANT = 1,  // CXConstant
    NS_VARIABLE = 2,  // CXVarref
    NS_EQUAL,         // CXEqual
    NS_NOT_EQUAL,     // CXNotEqual
    NS_LESS,          // CXLessThan
    NS_LESS_EQUAL,    // CXLessThanEqual
    NS_GREATER_EQUAL, // CXGreaterThanEqual
    NS_GREATER,       // CXGreaterThan
};

class CXExpression {
public:
    CXExpression() = default;
    CXExpression(const CXExpression &) = delete;
    CXExpression &operator=(const CXExpression &) = delete;

    // The virtual operations, in slot order.
    //
    // Deletes left and right.  Deep trees are freed without recursion.
    virtual ~CXExpression();
    // 1 on success, 0 on failure (after logging a parse error); theForm is
    // true when "the" came just before the keyword.  The base records the
    // position and succeeds.
    virtual int parse(CXScriptPoint &point, bool theForm);
    // 1 with the value in the context, or 0 after logging an execution
    // error.  May run scripts.  The base fails.
    virtual int eval(CXEvalContext &context);
    // The variable behind a plain (unkeyed) variable reference; else null.
    // A class that overrides it sets namesVariable, which lets callers skip
    // the call for every other node.
    virtual CXVarCell *getVar();

    // Line from the point; column where the token before the last one read
    // began (never below 1).  Every parse operation calls it first.
    void recordPosition(const CXScriptPoint &point);

    // args  ::= "(" [ expr { "," expr } ] ")"     at most five expressions
    // Each argument is a full expression without item commas.  Parse errors:
    // 112 no "(", 110 a bad argument, 113 more than five or the line ends,
    // 114 no comma between arguments.  On failure nothing stays stored.
    int parseArguments(CXScriptPoint &point, CXExpression *(&args)[CX_MAX_ARGUMENTS],
                       uint16_t &count);
    // Deletes count arguments, last first, and empties their slots.
    static void freeArguments(CXExpression *(&args)[CX_MAX_ARGUMENTS], uint16_t count);

    // The argument shapes of built-in functions.  Each returns 1 or 0 and
    // frees what it parsed when it fails; a wrong count fails without an
    // error of its own.  Absent optional arguments are null.
    //
    // noargs   ::= "(" ")"
    int parseNoArguments(CXScriptPoint &point, bool theForm);
    // optional ::= "(" [ expr ] ")"  |  the-form: [ "of" expr ]
    int parseOptionalArgument(CXScriptPoint &point, bool theForm, CXExpression *&arg);
    // one      ::= "(" expr ")"  |  the-form: "of" factor   (111 without "of")
    int parseOneArgument(CXScriptPoint &point, bool theForm, CXExpression *&arg);
    // oneOrTwo ::= "(" expr [ "," expr ] ")"  |  the-form: "of" factor
    int parseOneOrTwoArguments(CXScriptPoint &point, bool theForm, CXExpression *&first,
                               CXExpression *&second);
    // two      ::= "(" expr "," expr ")"
    int parseTwoArguments(CXScriptPoint &point, bool theForm, CXExpression *&first,
                          CXExpression *&second);
    // twoOrThree ::= "(" expr "," expr [ "," expr ] ")"
    int parseTwoOrThreeArguments(CXScriptPoint &point, bool theForm, CXExpression *&first,
                                 CXExpression *&second, CXExpression *&third);
    // three    ::= "(" expr "," expr "," expr ")"
    int parseThreeArguments(CXScriptPoint &point, bool theForm, CXExpression *&first,
                            CXExpression *&second, CXExpression *&third);
    // fourOrFive ::= "(" expr "," expr "," expr "," expr [ "," expr ] ")"
    int parseFourOrFiveArguments(CXScriptPoint &point, bool theForm, CXExpression *&first,
                                 CXExpression *&second, CXExpression *&third,
                                 CXExpression *&fourth, CXExpression *&fifth);
    // arglist  ::= "(" [ arg { "," arg } ] ")"     any number, into a chain
    // The chain is appended to chain (which may hold nodes already); on
    // failure the nodes parsed here are deleted again.
    int parseArgumentList(CXScriptPoint &point, CXArgNode *&chain);

    // Compares left with right (=, <>, <, <=, >, >=, is): result -1, 0 or 1,
    // numerically when both sides are numbers, else as texts with the
    // context's case sensitivity.  The left value is left in the context.
    // 0 after execution error 179 (left failed) or 180 (right failed).
    int compare(CXEvalContext &context, int16_t &result);

    uint16_t line = 0;
    uint16_t column = 0;
    int32_t rank = CX_OPERAND_RANK;
    NodeShape shape = NS_GENERAL;  // set by the leaf classes it names
    bool namesVariable = false;    // the class overrides getVar
    CXExpression *parent = nullptr; // the node above while the parser inserts; not owned
    CXExpression *left = nullptr;   // owned
    CXExpression *right = nullptr;  // owned; the only operand of prefix operators

private:
    // Reads "of" and one factor (the-form of the one-argument shapes).
    int parseOfFactor(CXScriptPoint &point, CXExpression *&arg);
    // parseArguments with a count between low and high, moved into outs.
    int parseCounted(CXScriptPoint &point, uint16_t low, uint16_t high, CXExpression **outs[]);
};
