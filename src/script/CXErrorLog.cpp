// The parse and execution error logs.
#include "CXErrorLog.h"

#include "CXGlobals.h"

#include <cstdio>
#include <cstring>

// Failures reported here become lines of one growing text, with addWithText doing the formatting
// for the other ways in. The free functions return their failure status even when no log exists.
// Readers get the whole text or, after a setText with keep, only its start, until clear or another
// setText changes that.
int parseFailed(uint16_t code, const CXScriptPoint &point) {
    if (parseErrors) parseErrors->addAtPoint(code, point);
    return 0;
}

int parseFailedAt(uint16_t code, uint16_t line, uint16_t column, CXTextSpan text) {
    if (parseErrors) parseErrors->addWithText(code, line, column, text);
    return 0;
}

ExecStatus execFailed(uint16_t code, uint16_t line, uint16_t column, CXTextSpan text) {
    if (execErrors) execErrors->addWithText(code, line, column, text);
    return ES_ERROR;
}

void CXErrorLog::addWithText(uint16_t code, uint16_t line, uint16_t column, CXTextSpan errorText) {
    if (errorSuppressCount > 0) return;
    // Zero in firstLine means that no position is recorded yet; setText leaves a recorded one
    // alone.
    if (line != 0 && firstLine == 0) {
        firstLine = line;
        firstColumn = column;
    }
    // The longest prefix, "65535,65535,65535,", takes 18 characters and a terminator, so it is
    // never cut.
    char numbers[24];
    int length = errorText.length == 0
                     ? std::snprintf(numbers, sizeof numbers, "%u,%u,%u", unsigned(code),
                                     unsigned(line), unsigned(column))
                     : std::snprintf(numbers, sizeof numbers, "%u,%u,%u,", unsigned(code),
                                     unsigned(line), unsigned(column));
    if (length < 0) length = 0;
    const void *lf = std::memchr(errorText.text, '\n', errorText.length);
    const size_t firstLineLength =
        lf ? size_t(static_cast<const char *>(lf) - errorText.text) : errorText.length;
    text.reserve(text.size() + 1 + size_t(length) + firstLineLength);
    if (!text.empty()) text.push_back('\n');
    text.append(numbers, size_t(length));
    text.append(errorText.text, firstLineLength);
}

void CXErrorLog::addAtPosition(uint16_t code, uint16_t line, uint16_t column,
                               uint32_t tokenDistance, CXTextSpan token) {
    // Comparing first keeps the unsigned subtraction from wrapping: column 12 with distance 4
    // gives 8, column 3 with distance 3 gives 1.
    const uint16_t at = tokenDistance < column ? uint16_t(column - tokenDistance) : uint16_t(1);
    addWithText(code, line, at, token);
}

CXTextSpan CXErrorLog::getText() const {
    if (keepView) return CXTextSpan(text.data(), viewLength);
    return CXTextSpan(text.data(), uint32_t(text.size()));
}

void CXErrorLog::setText(CXTextSpan newText, bool keep) {
    text.assign(newText.text, newText.length);
    keepView = keep;
    viewLength = keep ? newText.length : 0;
}

void CXErrorLog::clear() {
    text.clear();
    firstLine = 0;
    firstColumn = 0;
    // Reset together with the text, since a kept length left over an emptied text would make
    // getText's span reach past its end.
    keepView = false;
    viewLength = 0;
    if (this == execErrors) errorObject = nullptr;
}
