// A log of script errors: one line per error with its numbered code, the
// script line and column and often the offending text.  Errors pile up from
// the innermost failure outward, so the first line is the cause.
#pragma once

#include "CXTypes.h"

#include <cstdint>
#include <string>

class CXScriptPoint;

class CXErrorLog {
public:
    // Adds code at line and column with no text.
    void add(uint16_t code, uint16_t line, uint16_t column) {
        addWithText(code, line, column, CXTextSpan());
    }

    // Appends "code,line,column" or "code,line,column,text" with the text cut
    // at its first LF.  Dropped while errorSuppressCount is above 0.  The
    // first addition with a nonzero line records the first position.
    void addWithText(uint16_t code, uint16_t line, uint16_t column, CXTextSpan text);

    // Adds code where the token before the last one began: column minus the
    // distance from that token's start to the current position, or 1 when
    // the distance is not smaller than the column.  The token is the text.
    void addAtPosition(uint16_t code, uint16_t line, uint16_t column, uint32_t tokenDistance,
                       CXTextSpan token);

    // The same for a script point: its line, column, the distance from its
    // previous token start and its current token.  Defined with the
    // tokenizer, which forwards to addAtPosition.
    void addAtPoint(uint16_t code, const CXScriptPoint &point);

    // The kept text while setText kept one, else the whole log.  Valid until
    // the log next changes.
    CXTextSpan getText() const;

    // The log becomes a copy of text.  With keep set, readers get exactly that
    // text even while error lines are added behind it (throw); without, they
    // get the whole log (pass inside catch).
    void setText(CXTextSpan text, bool keep);

    // Empties the log and forgets the first position; clearing the execution
    // log also forgets errorObject.
    void clear();

    void getFirstPosition(uint16_t &line, uint16_t &column) const {
        line = firstLine;
        column = firstColumn;
    }

private:
    // The kept text is always the start of the log (additions only append),
    // so it is held as a length: a pointer would dangle when the log grows.
    uint32_t viewLength = 0;
    std::string text;
    uint16_t firstLine = 0;
    uint16_t firstColumn = 0;
    bool keepView = false;
};

// The one way code reports a script error: each adds to the log that start-up
// made (nothing before it exists) and answers the failure status of its kind,
// so a failing step ends with `return parseFailed(...)` or
// `return execFailed(...)`.

// They are marked cold, so that the compiler keeps the failing branches
// out of the way of the paths that succeed.

// A parse error where the point's token before the last one began; answers 0.
__attribute__((cold)) int parseFailed(uint16_t code, const CXScriptPoint &point);
// A parse error at a known place, with the offending text; answers 0.
__attribute__((cold)) int parseFailedAt(uint16_t code, uint16_t line, uint16_t column,
                                        CXTextSpan text = CXTextSpan());
// An execution error at the place of the failing node, with the offending
// text; answers ES_ERROR.
__attribute__((cold)) ExecStatus execFailed(uint16_t code, uint16_t line, uint16_t column,
                                            CXTextSpan text = CXTextSpan());
