// The tokenizer: a cursor over a NUL-terminated script text that splits it
// into tokens, classifies each by its first byte, looks words up in the
// keyword tables and can step back over the last one or two tokens.  Every
// parse operation of the script engine works on one.
#pragma once

#include "CXTypes.h"

#include <cstddef>
#include <cstdint>

class CXEvalContext;
class CXExpression;
class CXObject;
class CXScriptCode;
class CXScriptHandler;
struct CXKeywordEntry;

// Results of the tokenizer operations.
enum PointStatus : int {
    PS_ERROR = 0,     // a tokenizer error, already logged
    PS_NORMAL = 1,    // a token (or a match)
    PS_EOL = 2,       // end of line or ";" (not consumed)
    PS_EOF = 3,       // end of text
    PS_NO_MATCH = 4,  // a lookup found nothing (skipToken stepped back)
};

// Class of a byte, and of a token by its first byte.
enum TokenClass : uint8_t {
    TC_END = 1,          // NUL
    TC_EOL = 2,          // LF
    TC_SPACE = 3,        // TAB, CR, space
    TC_COMMENT = 4,      // #
    TC_OPERATOR = 5,     // ! % & * + / < = > ^ | ~ and 0xAD 0xB2 0xB3
    TC_MINUS = 6,
    TC_NUMBER = 7,       // digits and "."
    TC_LPAREN = 8,
    TC_RPAREN = 9,
    TC_LBRACKET = 10,    // [ {
    TC_RBRACKET = 11,    // ] }
    TC_COMMA = 12,
    TC_SEMICOLON = 13,
    TC_IDENTIFIER = 14,  // every other byte
    TC_CONTINUATION = 15, // \ and 0xC2
    TC_QUOTE = 16,
};

// The class of every byte value.
extern const uint8_t charClass[256];

// Lines and columns are counted in 32 bits and reported in the 16 bits the
// error logs and expression nodes keep, saturating at this value.
constexpr uint16_t CX_POSITION_MAX = UINT16_MAX;

class CXScriptPoint {
public:
    // Over a borrowed NUL-terminated text; line 1, column 1.
    CXScriptPoint(CXObject *object, CXScriptCode *script, const char *text);
    // Over an owned copy of the context's text (a number-only value is made
    // text first); object, script and handler from the context; line 0,
    // column 0.
    explicit CXScriptPoint(CXEvalContext &context);
    // Over an owned copy of the span; line 0, column 0.
    explicit CXScriptPoint(CXTextSpan text);
    // Same text (borrowed), position, token and settings; the copy has its
    // own token buffer holding the same token.  Parsers copy a point to
    // remember a place.
    CXScriptPoint(const CXScriptPoint &other);
    // Copies a remembered place back: everything but the text ownership.
    CXScriptPoint &operator=(const CXScriptPoint &other);
    ~CXScriptPoint();

    // Skips blanks, then reports what follows: PS_EOL for LF or ";" and for
    // a comment ("#" or "--" to the end of the line; PS_EOF when the text
    // ends first), PS_EOF at the end of the text, else PS_NORMAL.  A
    // continuation byte ("\" or 0xC2) ignores the rest of its line and goes
    // on at the next one.
    int skipSpace();
    // Reads one token: PS_NORMAL with its class, PS_EOL (the line end is not
    // consumed), PS_EOF, or PS_ERROR after parse error 249 (a quoted literal
    // not closed on its line).
    int nextToken(TokenClass &tokenClass);
    // nextToken over line ends: PS_NORMAL, PS_EOF or PS_ERROR.
    int nextTokenOverLines(TokenClass &tokenClass);
    // Consumes through the next LF or ";"; PS_EOF when the text ends first.
    int skipLine();
    // Steps back over the last token (two levels); a third step prints
    // "CXScriptPoint: ERROR tried to backup thrice" and goes to the last
    // token's start.
    void backup();
    // PS_NORMAL with the entry of the table holding the current token, or
    // PS_NO_MATCH (always for numbers and quoted literals).
    int lookupKeyword(int table, const CXKeywordEntry *&entry) const;
    // Reads a token and takes it when the table holds it with that type and
    // (unless code is 0) code; otherwise steps back and gives PS_NO_MATCH.
    // PS_EOL, PS_EOF and PS_ERROR come back as they are.
    int skipToken(int table, uint32_t type, uint16_t code);
    // The constant named by the current identifier: a handler or script
    // constant as a CXLiteral of its value, else a built-in as a CXConstant.
    // PS_NORMAL with a new node, or PS_NO_MATCH.
    int lookupConstant(CXExpression *&expression) const;
    // The context's text becomes the command names (the function, property
    // names of the factor table for a type), separated by LF.
    static void listCommandNames(CXEvalContext &context);
    static void listFactorNames(CXEvalContext &context, uint32_t type);

    // expr ::= operand { operator operand }     (the expression parser)
    // With singleFactor it returns after one operand with its prefix
    // operators; with itemComma a comma is the item operator, otherwise it
    // ends the expression unread.  1 with the tree in root, or 0 after a
    // parse error with root null (the tree built up to the error is freed).
    int parseExpression(bool singleFactor, bool itemComma, CXExpression *&root);

    // --- Position

    // Line and column in the 16 bits that nodes and logs keep.
    uint16_t getLine() const { return saturate(line); }
    uint16_t getColumn() const { return saturate(column); }
    uint32_t getLine32() const { return line; }
    uint32_t getColumn32() const { return column; }
    // Where the token before the last one read began: column minus the
    // distance from that token's start to the current position, or 1 when
    // the distance is not smaller (the place of errors and statements).
    uint16_t getTokenColumn() const;
    // Bytes from the previous token start to the current position.
    uint32_t distanceFromPreviousToken() const { return uint32_t(current - previousTokenStart); }

    // The last token as it stands in the text (a quoted literal without its
    // quotes); empty after backup and at line ends.
    CXTextSpan getToken() const { return token; }
    // The lowercased identifier or operator bytes of the last such token
    // (empty for numbers and quoted literals), NUL-terminated.
    const char *getTokenBuffer() const { return tokenBuffer; }
    CXTextSpan getTokenLowercase() const { return CXTextSpan(tokenBuffer, uint32_t(bufferLength)); }
    const char *getCurrent() const { return current; }
    bool atEnd() const { return *current == '\0'; }

    CXObject *getObject() const { return object; }
    CXScriptCode *getScript() const { return script; }
    CXScriptHandler *getHandler() const { return handler; }
    void setHandler(CXScriptHandler *h) { handler = h; }
    void setScript(CXScriptCode *s) { script = s; }

    // Inside quoted literals a backslash takes the next byte (format,
    // matchText and matchChunk set it while they parse their arguments).
    bool escapes = false;

private:
    static uint16_t saturate(uint32_t v) { return v > CX_POSITION_MAX ? CX_POSITION_MAX : uint16_t(v); }
    // Room for n bytes and a NUL in the token buffer.
    void reserveToken(size_t n);
    void copyToken(const char *from, size_t n, bool lowercase);
    void clearTokenBuffer();
    void takeTokenBuffer(const CXScriptPoint &other);
    int readQuoted();
    // Skips from a comment start to the line end.
    int skipComment();

    static constexpr size_t INLINE_TOKEN = 64;

    char *ownedText = nullptr;
    CXObject *object = nullptr;
    CXScriptCode *script = nullptr;
    CXScriptHandler *handler = nullptr;
    const char *current = "";
    const char *tokenStart = "";
    const char *previousTokenStart = "";
    // The token buffer: the inline bytes until a longer token needs heap.
    char *tokenBuffer = inlineToken;
    CXTextSpan token;
    size_t bufferSize = INLINE_TOKEN;
    size_t bufferLength = 0;
    uint32_t line = 1;
    uint32_t column = 1;
    char inlineToken[INLINE_TOKEN] = {};
};
