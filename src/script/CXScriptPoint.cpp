// The tokenizer: byte classes, blanks, comments and continuations, the
// token rules, the two levels of backup and the keyword and constant
// lookups.
#include "CXScriptPoint.h"

#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXKeywords.h"
#include "CXMemory.h"
#include "CXScriptHandler.h"
#include "CXVarref.h"

#include <cstdio>
#include <cstring>
#include <string_view>

// Indexed by byte value; the numbers are TokenClass (1 end of text, 2 end
// of line, 3 space, 4 comment, 5 operator, 6 minus, 7 number, 8 and 9
// parentheses, 10 and 11 brackets, 12 comma, 13 ";", 14 identifier, 15
// continuation, 16 quote).  The table ends here too.
const uint8_t charClass[256] = {
     1, 14, 14, 14, 14, 14, 14, 14, 14,  3,  2, 14, 14,  3, 14, 14, // 0x00
    14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, // 0x10
     3,  5, 16,  4, 14,  5,  5, 14,  8,  9,  5,  5, 12,  6,  7,  5, // 0x20
     7,  7,  7,  7,  7,  7,  7,  7,  7,  7, 14, 13,  5,  5,  5, 14, // 0x30
    14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, // 0x40
    14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 10, 15, 11,  5, 14, // 0x50
    14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, // 0x60
    14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 10,  5, 11,  5, 14, // 0x70
    14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, // 0x80
    14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, // 0x90
    14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14,  5, 14, 14, // 0xA0
    14, 14,  5,  5, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, // 0xB0
    14, 14, 15, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, // 0xC0
    14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, // 0xD0
    14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, // 0xE0
    14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, // 0xF0
};

namespace {

// The cast matters where char is signed: a byte such as 0xC2 would otherwise give a negative index
// into the table.
inline uint8_t classOf(char c) { return charClass[uint8_t(c)]; }

// A copy of n bytes with a NUL, from the engine's allocator.
char *ownedCopy(const char *text, uint32_t n) {
    // Widened before the addition, so that the largest 32-bit length doesn't wrap to an allocation
    // of zero bytes.
    char *copy = static_cast<char *>(memAlloc(size_t(n) + 1));
    if (!copy) return nullptr;
    if (n) std::memcpy(copy, text, n);
    copy[n] = '\0';
    return copy;
}

// The text null stands for: one NUL byte.
const char nulText[1] = {'\0'};

}  // namespace

// ---------------------------------------------------------------------------
// Life

CXScriptPoint::CXScriptPoint(CXObject *o, CXScriptCode *s, const char *text)
    : object(o), script(s) {
    // The text is borrowed, so it must outlive the point. With all three positions equal, a backup
    // before the first token has nowhere to go and takes the error branch there.
    current = tokenStart = previousTokenStart = text ? text : "";
    token = CXTextSpan(current, 0);
}

CXScriptPoint::CXScriptPoint(CXEvalContext &context)
    : object(context.object), script(context.script), handler(context.handler) {
    context.ensureText();
    // A value that is still neither text nor both after ensureText is read as an empty text.
    const CXTextSpan t =
        (context.kind == VK_TEXT || context.kind == VK_BOTH) ? context.text : CXTextSpan();
    ownedText = ownedCopy(t.text, t.length);
    // A failed copy leaves the point on an empty text, so the first read gives PS_EOF and no null
    // pointer is followed.
    current = tokenStart = previousTokenStart = ownedText ? ownedText : "";
    token = CXTextSpan(current, 0);
    line = 0;
    column = 0;
}

CXScriptPoint::CXScriptPoint(CXTextSpan text) {
    ownedText = ownedCopy(text.text, text.length);
    current = tokenStart = previousTokenStart = ownedText ? ownedText : "";
    token = CXTextSpan(current, 0);
    line = 0;
    column = 0;
}

// ownedText stays null here, so just one point frees the text. A copy of an owning point must
// therefore not be used after that point is gone.
CXScriptPoint::CXScriptPoint(const CXScriptPoint &other)
    : escapes(other.escapes), object(other.object), script(other.script), handler(other.handler),
      current(other.current), tokenStart(other.tokenStart),
      previousTokenStart(other.previousTokenStart), token(other.token), line(other.line),
      column(other.column) {
    takeTokenBuffer(other);
}

// ownedText is left alone: this point still frees its own text, even when its positions now lie in
// another one. The token bytes are copied, not the buffer pointer, since the other point's buffer
// may be its inline array or heap memory it frees itself.
CXScriptPoint &CXScriptPoint::operator=(const CXScriptPoint &other) {
    if (this == &other) return *this;
    object = other.object;
    script = other.script;
    handler = other.handler;
    current = other.current;
    tokenStart = other.tokenStart;
    previousTokenStart = other.previousTokenStart;
    token = other.token;
    line = other.line;
    column = other.column;
    escapes = other.escapes;
    takeTokenBuffer(other);
    return *this;
}

CXScriptPoint::~CXScriptPoint() {
    memFree(ownedText);
    if (tokenBuffer != inlineToken) memFree(tokenBuffer);
}

// ---------------------------------------------------------------------------
// The token buffer

void CXScriptPoint::reserveToken(size_t n) {
    // Strictly less, as the NUL needs a byte too: the 64 inline bytes hold tokens of up to 63.
    if (n < bufferSize) return;
    size_t size = bufferSize * 2;
    // Doubling is used unless the token needs more: from 64 bytes, a token of 100 gets 128, while
    // one of 200 gets 201.
    if (size <= n) size = n + 1;
    char *fresh = static_cast<char *>(memAlloc(size));
    if (!fresh) return;  // the token is cut to what fits
    std::memcpy(fresh, tokenBuffer, bufferLength + 1);
    if (tokenBuffer != inlineToken) memFree(tokenBuffer);
    tokenBuffer = fresh;
    bufferSize = size;
}

void CXScriptPoint::copyToken(const char *from, size_t n, bool lowercase) {
    reserveToken(n);
    // Reached when reserveToken got no memory. Only the buffer is cut; the token span set by
    // nextToken still covers the whole word.
    if (n >= bufferSize) n = bufferSize - 1;
    if (lowercase) {
        const uint8_t *lower = scriptLowerMap();
        for (size_t i = 0; i < n; ++i) tokenBuffer[i] = char(lower[uint8_t(from[i])]);
    } else {
        std::memcpy(tokenBuffer, from, n);
    }
    tokenBuffer[n] = '\0';
    bufferLength = n;
}

void CXScriptPoint::clearTokenBuffer() {
    tokenBuffer[0] = '\0';
    bufferLength = 0;
}

void CXScriptPoint::takeTokenBuffer(const CXScriptPoint &other) {
    copyToken(other.tokenBuffer, other.bufferLength, false);
}

// ---------------------------------------------------------------------------
// Reading

int CXScriptPoint::skipComment() {
    // Only LF or the end of the text stops a comment, so a ";" within it doesn't start a new
    // statement. The LF is left for skipLine, which counts the line.
    const char *start = current;
    while (*current && *current != '\n') ++current;
    column += uint32_t(current - start);
    return *current ? PS_EOL : PS_EOF;
}

int CXScriptPoint::skipSpace() {
    // Only a continuation goes round again; each other case returns with current on the byte that
    // decided it.
    for (;;) {
        const char *start = current;
        while (classOf(*current) == TC_SPACE) ++current;
        column += uint32_t(current - start);
        switch (classOf(*current)) {
        case TC_END:
            return PS_EOF;
        case TC_EOL:
        case TC_SEMICOLON:
            return PS_EOL;
        case TC_COMMENT:
            return skipComment();
        case TC_MINUS:
            // A single "-" is left unread as the minus token. Looking one byte ahead stays within
            // the text, because the current byte is not the NUL.
            return current[1] == '-' ? skipComment() : PS_NORMAL;
        case TC_CONTINUATION:
            // The rest of the line is ignored and the statement goes on
            // with the next one, where blanks, comments and further
            // continuations are treated as anywhere else.
            while (*current && *current != '\n') ++current;
            if (!*current) return PS_EOF;
            // The LF is consumed here, unlike at a plain line end, so the line must be counted
            // here as well. The token starts are kept, and so a backup can cross the continuation.
            ++current;
            ++line;
            column = 1;
            continue;
        default:
            return PS_NORMAL;
        }
    }
}

int CXScriptPoint::readQuoted() {
    // p runs ahead while current stays on the opening quote, so both outcomes can add the distance
    // travelled to the column.
    const char *p = current + 1;
    for (;;) {
        const char c = *p;
        if (c == '"') break;
        if (c == '\n' || c == '\0') {
            column += uint32_t(p - current);
            current = p;
            // For the error report the token spans the opening quote up to the line end.
            // Afterwards it is emptied, and current rests on the LF or NUL, which the next read
            // reports.
            token = CXTextSpan(tokenStart, uint32_t(p - tokenStart));
            parseFailed(249, *this);
            token = CXTextSpan(current, 0);
            return PS_ERROR;
        }
        // With escapes set, the literal "a\"b" goes on past its inner quote, and the backslash
        // stays in the token. The test for NUL keeps the jump of two bytes from leaving the text.
        if (escapes && classOf(c) == TC_CONTINUATION && p[1] != '\0') {
            p += 2;
            continue;
        }
        ++p;
    }
    // The literal "abc" gives a token of 3 bytes but moves the column by 5. tokenStart still marks
    // the opening quote, so backup returns to the whole literal.
    token = CXTextSpan(current + 1, uint32_t(p - current - 1));
    column += uint32_t(p + 1 - current);
    current = p + 1;
    clearTokenBuffer();
    return PS_NORMAL;
}

int CXScriptPoint::nextToken(TokenClass &tokenClass) {
    token = CXTextSpan(current, 0);
    const int spaced = skipSpace();
    if (spaced != PS_NORMAL) {
        token = CXTextSpan(current, 0);
        return spaced;
    }
    // After one backup current equals tokenStart, and reading the same token again must not shift
    // the starts: previousTokenStart would become this token's own start and the second level of
    // backup would be lost.
    if (current != tokenStart) {
        previousTokenStart = tokenStart;
        tokenStart = current;
    }
    const char *start = current;
    const uint8_t cls = classOf(*current);
    tokenClass = TokenClass(cls);
    switch (cls) {
    // Adjacent operator bytes form one token, such as "<=". The minus has a class of its own, so
    // "=-1" splits into "=", "-" and "1".
    case TC_OPERATOR:
        while (classOf(*current) == TC_OPERATOR) ++current;
        copyToken(start, size_t(current - start), false);
        break;
    case TC_NUMBER:
        // This finds only where the number ends and doesn't check its form. "0x1F" is taken
        // through its letters, and in "1e+5" the sign is taken together with the "e", as it would
        // otherwise end the number.
        for (;;) {
            const char c = *current;
            if (classOf(c) == TC_NUMBER) {
                ++current;
                continue;
            }
            const char l = char(c | 0x20);
            if (l == 'e' && (current[1] == '+' || current[1] == '-')) {
                current += 2;
                continue;
            }
            if ((l >= 'a' && l <= 'f') || l == 'x') {
                ++current;
                continue;
            }
            break;
        }
        // Numbers are read from the text; the buffer must not offer the
        // word before them to a keyword lookup.
        clearTokenBuffer();
        break;
    case TC_IDENTIFIER:
        while (classOf(*current) == TC_IDENTIFIER || classOf(*current) == TC_NUMBER) ++current;
        // Digits and "." continue a word, so "item2" is one token. The buffer gets the lowercase
        // form for lookups, while the token span keeps the case of the text.
        copyToken(start, size_t(current - start), true);
        break;
    case TC_QUOTE:
        return readQuoted();
    // Minus, parentheses, brackets and commas are single-byte tokens, so "((" is read as two. The
    // byte goes to the buffer because skipToken looks some of these up as keywords.
    default:
        ++current;
        copyToken(start, 1, false);
        break;
    }
    token = CXTextSpan(start, uint32_t(current - start));
    column += token.length;
    return PS_NORMAL;
}

int CXScriptPoint::nextTokenOverLines(TokenClass &tokenClass) {
    for (;;) {
        const int result = nextToken(tokenClass);
        if (result != PS_EOL) return result;
        // nextToken stopped on the LF or ";", even after a comment, so skipLine consumes just that
        // one byte and no token is lost.
        if (skipLine() == PS_EOF) return PS_EOF;
    }
}

// The scan looks at raw bytes and knows no quotes or comments: called in the middle of a line, it
// stops at the first ";" wherever that stands.
int CXScriptPoint::skipLine() {
    const char *start = current;
    while (*current && *current != '\n' && *current != ';') ++current;
    column += uint32_t(current - start);
    if (!*current) return PS_EOF;
    if (*current == '\n') {
        ++current;
        ++line;
        column = 1;
        // An indented first token then has the line start as its previous start. After "  put" the
        // column is 6 and the distance 5, so getTokenColumn gives 1.
        tokenStart = current;
    } else {
        ++current;
        ++column;
    }
    token = CXTextSpan(current, 0);
    return PS_NORMAL;
}

void CXScriptPoint::backup() {
    const char *target;
    // The level is told from the position alone: past tokenStart nothing has been undone, at
    // tokenStart one step, at previousTokenStart two.
    if (current == previousTokenStart) {
        std::fputs("CXScriptPoint: ERROR tried to backup thrice\n", stderr);
        target = tokenStart;
    } else if (current == tokenStart) {
        target = previousTokenStart;
    } else {
        target = tokenStart;
    }
    if (target < current) {
        const size_t d = size_t(current - target);
        // The distance can exceed the column when a continuation lies between, and the unsigned
        // subtraction would wrap, so it stops at 0. The line number is not stepped back.
        column = column > d ? uint32_t(column - d) : 0;
    } else {
        // A third step goes from previousTokenStart forward to tokenStart, so the target can lie
        // ahead and the column grows.
        column += uint32_t(target - current);
    }
    current = target;
    token = CXTextSpan(current, 0);
}

uint16_t CXScriptPoint::getTokenColumn() const {
    // In "ab + c", once "c" is read, the column is 7 and the distance 3, giving 4, the column of
    // "+".
    const size_t d = size_t(current - previousTokenStart);
    return saturate(d < column ? uint32_t(column - d) : 1);
}

// ---------------------------------------------------------------------------
// Lookups

int CXScriptPoint::lookupKeyword(int table, const CXKeywordEntry *&entry) const {
    entry = nullptr;
    // Both lengths are needed: backup empties the token but leaves the old word in the buffer,
    // while a number has a token and an empty buffer.
    if (token.length == 0 || bufferLength == 0 || table < 0 || table >= KT_COUNT) return PS_NO_MATCH;
    entry = keywordFind(table, std::string_view(tokenBuffer, bufferLength));
    return entry ? PS_NORMAL : PS_NO_MATCH;
}

int CXScriptPoint::skipToken(int table, uint32_t type, uint16_t code) {
    TokenClass tokenClass;
    const int result = nextToken(tokenClass);
    // No backup here: at a line end or the end of the text no token was taken, and stepping back
    // would undo an earlier one.
    if (result != PS_NORMAL) return result;
    switch (tokenClass) {
    case TC_OPERATOR:
    case TC_MINUS:
    case TC_LPAREN:
    case TC_RPAREN:
    case TC_IDENTIFIER: {
        const CXKeywordEntry *entry;
        if (lookupKeyword(table, entry) == PS_NORMAL && entry->type == type &&
            (code == 0 || entry->code == code))
            return PS_NORMAL;
        break;
    }
    default:
        break;
    }
    backup();
    return PS_NO_MATCH;
}

// Constants declared at script level are reached through the handler
// (which searches its own constants and then its script's); a point at
// script level only sees the built-in constants.
int CXScriptPoint::lookupConstant(CXExpression *&expression) const {
    expression = nullptr;
    if (token.length == 0) return PS_NO_MATCH;
    // The handler is asked first, so a declared constant hides a built-in one of the same name. It
    // gets the token as written, the built-in lookup the lowercase buffer.
    if (handler && handler->findConstant(token, expression) == PS_NORMAL && expression)
        return PS_NORMAL;
    // Reset whatever findConstant left, so that PS_NO_MATCH comes with a null node.
    expression = nullptr;
    if (bufferLength == 0) return PS_NO_MATCH;
    const CXBuiltinConstant *constant =
        builtinConstantFind(std::string_view(tokenBuffer, bufferLength));
    if (!constant) return PS_NO_MATCH;
    // The length is given explicitly because the value is itself a NUL byte, which a length taken
    // from a C string would miss.
    if (std::strcmp(constant->name, "null") == 0)
        expression = new CXConstant(CXTextSpan(nulText, 1), 0.0);
    else
        expression = new CXConstant(CXTextSpan(constant->text), constant->number);
    return PS_NORMAL;
}

namespace {
// The context's text becomes the names of one type in a table, in table
// order, separated by LF.
void listNames(CXEvalContext &context, int table, uint32_t type) {
    context.clear();
    // Tracks the first matching entry, not the first row, since rows of other types may come
    // before it.
    bool first = true;
    for (uint16_t i = 0; i < keywordCounts[table]; ++i) {
        const CXKeywordEntry &entry = keywordTables[table][i];
        if (entry.type != type) continue;
        context.concat(CXTextSpan(entry.name), CD_LF, first);
        first = false;
    }
}
}  // namespace

void CXScriptPoint::listCommandNames(CXEvalContext &context) {
    listNames(context, KT_COMMAND, KW_COMMAND);
}

void CXScriptPoint::listFactorNames(CXEvalContext &context, uint32_t type) {
    listNames(context, KT_FACTOR, type);
}

void CXErrorLog::addAtPoint(uint16_t code, const CXScriptPoint &point) {
    // The position is that of the token before the last one, while the text is the last token
    // itself. After a backup that text is empty, so an error that should show it must be logged
    // before stepping back.
    addWithText(code, point.getLine(), point.getTokenColumn(), point.getToken());
}
