// The print command: cards of a stack, a part of a card, scaled into a
// rectangle of the page, or a page break, on the PostScript printer.
#pragma once

#include "CXStatement.h"

#include <cstdint>

class CXChunk;
class CXEvalContext;
class CXExpression;
class CXScriptPoint;
struct CXRect;

class CXPrint : public CXStatement {
public:
    // What is printed.
    enum Mode : uint16_t { PM_ALL = 1, PM_BREAK = 2, PM_ONE = 3, PM_MARKED = 4, PM_COUNT = 5 };

    ~CXPrint() override;
    // print ::= "print" ( "all" "cards" [ of stack ] | "marked" "cards" [ of stack ]
    //         | ( "break" | "page" [ "break" ] ) | [ "card" ] card-or-stack | count "cards" )
    //         [ "from" point "to" point ] [ "into" [ "rect" ] rectangle ]
    // Parse errors 266 missing "cards" or a bad reference, 267 the first
    // point, 269 "to" missing, 270 the second point, 268 the rectangle.
    int parse(CXScriptPoint &point) override;
    // Execution errors 370 and 375 the points (375 also for an area off the
    // card), 372 and 376 the rectangle, 379 no such object or not a stack,
    // 377 neither card nor stack, 371 the count, 378 a closed stack, 374
    // printing failed.  Runs the print command at the job's end; the
    // references may run scripts.
    ExecStatus exec(CXEvalContext &context) override;

private:
    // After "all" or "marked": "cards" and an optional stack.
    int parseCardsOf(CXScriptPoint &point);
    // The reference, or nothing when it names no card ("print card").
    int parseReference(CXScriptPoint &point);
    int parseArea(CXScriptPoint &point);
    // The area of the card printed (both corners inside, in either order);
    // false after an execution error.
    bool evalArea(CXEvalContext &context, const CXRect &card, CXRect &area);
    bool evalPage(CXEvalContext &context, CXRect &page);

    uint16_t mode = PM_ONE;
    CXChunk *object = nullptr;  // the card or stack; in mode 5 the count
    CXExpression *from = nullptr;
    CXExpression *to = nullptr;
    CXExpression *into = nullptr;
};
