// The value and settings record passed to every expression evaluation and
// statement execution: the current value (text, number, both, or an array
// variable), the code that runs, and the handler-local conversion settings.
#pragma once

#include "CXTypes.h"

#include <cfloat>
#include <cstddef>
#include <cstdint>

class CXObject;
class CXScriptCode;
class CXScriptHandler;
class CXVarCell;

// What a value holds.  Kind 3 means text and number describe the same value.
enum ValueKind : int32_t {
    VK_NONE = 0,   // reads as the empty text with the number 0
    VK_TEXT = 1,
    VK_NUMBER = 2,
    VK_BOTH = 3,
    VK_ARRAY = 4,  // in a context: a reference to an array variable
};

// The number that stands for "no number" (constants with text only).
constexpr double CX_NO_NUMBER = DBL_MAX;

// Delimiters of concat, by number.
enum ConcatDelimiter : uint8_t {
    CD_NONE = 0,
    CD_SPACE = 1,
    CD_COMMA = 2,
    CD_NUL = 3,
    CD_LF = 4,
};

// URL schemes of splitURL.
enum URLScheme : uint16_t {
    URL_NONE = 0,
    URL_FILE = 1,
    URL_BINFILE = 2,
    URL_RESFILE = 3,
    URL_HTTP = 4,
    URL_MAILTO = 5,
    URL_FTP = 6,
};

// The byte's lowercase form in the character-type locale chosen at start-up
// (taken from the C library the first time it is asked).  The script engine
// lowercases identifiers, array keys and compared texts through it.
uint8_t scriptLower(uint8_t byte);
// The same mapping as a table of 256 bytes, for loops.
const uint8_t *scriptLowerMap();

// Resizes a value buffer from oldSize to newSize bytes keeping the common
// part, through the engine's allocator (so a shortage is handled as every
// other); null with the old block untouched when memory runs out.  A null
// block is a fresh allocation.
char *valueBufferResize(char *block, size_t oldSize, size_t newSize);

class CXEvalContext {
public:
    // A context with the settings every handler starts with: width 8, 6
    // decimals, century cut-off 35, item delimiter ","; no value.
    CXEvalContext() = default;
    // A temporary copy for keys, loop containers and switch values: every
    // field is copied, then the buffer and the array ownership are dropped,
    // so the copy shares the settings (and, until it is written, may borrow
    // the original's text) but never its storage.
    CXEvalContext(const CXEvalContext &other)
        : object(other.object), script(other.script), handler(other.handler),
          traceId(other.traceId), text(other.text), number(other.number), kind(other.kind),
          width(other.width), maxDecimals(other.maxDecimals), minDecimals(other.minDecimals),
          centuryCutoff(other.centuryCutoff), convertOctals(other.convertOctals),
          caseSensitive(other.caseSensitive), wholeMatches(other.wholeMatches),
          itemDelimiter(other.itemDelimiter), array(other.array) {}
    // A temporary with the other's settings and an empty text value (kind
    // 1): what a copy followed by clear() gives, without touching the value
    // fields twice.  Used for the right side of a comparison.
    struct EmptyValue {};
    CXEvalContext(const CXEvalContext &other, EmptyValue)
        : object(other.object), script(other.script), handler(other.handler),
          traceId(other.traceId), text("", 0), number(other.number), kind(VK_TEXT),
          width(other.width), maxDecimals(other.maxDecimals), minDecimals(other.minDecimals),
          centuryCutoff(other.centuryCutoff), convertOctals(other.convertOctals),
          caseSensitive(other.caseSensitive), wholeMatches(other.wholeMatches),
          itemDelimiter(other.itemDelimiter) {}
    CXEvalContext &operator=(const CXEvalContext &) = delete;
    // Frees the buffer and an owned array variable.
    ~CXEvalContext() {
        releaseArray();
        if (buffer) freeBuffer();
    }

    // What a new context holds, for the next handler call, keeping the own
    // buffer for reuse: the code that runs, no trace id, no value (an owned
    // array variable is deleted) and the settings every handler starts
    // with.
    void startCall(CXObject *callObject, CXScriptCode *callScript, CXScriptHandler *callHandler) {
        releaseArray();
        object = callObject;
        script = callScript;
        handler = callHandler;
        traceId = nullptr;
        text = CXTextSpan();
        number = 0.0;
        kind = VK_NONE;
        width = 8;
        maxDecimals = 6;
        minDecimals = 0;
        centuryCutoff = 35;
        convertOctals = false;
        caseSensitive = false;
        wholeMatches = false;
        itemDelimiter = ',';
    }
    // After the call: an owned array variable is deleted, and a buffer
    // beyond keep bytes given back, so that a kept context does not hold on
    // to a big text.
    void endCall(uint32_t keep) {
        releaseArray();
        if (bufferSize > keep) {
            freeBuffer();
            buffer = nullptr;
            bufferSize = 0;
        }
        text = CXTextSpan();
        kind = VK_NONE;
    }

    // Copies the conversion settings (number format, century cut-off,
    // convertOctals, caseSensitive, wholeMatches, itemDelimiter) only.
    void copySettings(const CXEvalContext &other);

    // --- Setting the value

    // The empty text at the start of the own buffer (kind 1); an owned array
    // variable is deleted.
    void clear() {
        releaseArray();
        text = CXTextSpan(buffer ? buffer : "", 0);
        kind = VK_TEXT;
    }
    // Clear, then kind 4 referring to the variable, deleted with the value
    // when owned.
    void setArray(CXVarCell *variable, bool owned);
    // The own buffer with room for n bytes.  When too small it is replaced
    // by one of (n + 256) rounded down to a multiple of 256 bytes, without
    // its contents (a text that lay in the old buffer becomes empty).  Null,
    // with the value left empty, when memory runs out.
    char *getBuffer(uint32_t n);
    // Copies the bytes into the buffer (the source may lie in it); kind 1.
    // False when memory runs out (the value is then empty).
    bool copyText(const char *bytes, uint32_t n);
    // Moves a text that lies elsewhere into the own buffer, kind unchanged;
    // used before the value's source may go away.
    bool copyToBuffer() { return (kind != VK_TEXT && kind != VK_BOTH) || copyTextToBuffer(); }
    // Text "%d" and the number; kind 3.
    void setInteger(int32_t value);
    // Text "%0*.*f" with the given format, trailing zeros trimmed down to
    // minDecimals; kind 3.
    void setFormattedNumber(double value, uint16_t width, uint16_t decimals, uint16_t minDecimals);

    // Borrowing setters: the span must outlive the value.  They release an
    // owned array variable first, so the span must not lie in it.
    void setText(CXTextSpan span) {  // kind 1
        releaseArray();
        text = span;
        kind = VK_TEXT;
    }
    void setNumber(double value) {  // kind 2
        releaseArray();
        number = value;
        kind = VK_NUMBER;
    }
    void setTextAndNumber(CXTextSpan span, double value) {  // kind 3
        releaseArray();
        text = span;
        number = value;
        kind = VK_BOTH;
    }
    void setEmpty() { setTextAndNumber(CXTextSpan(), 0.0); }  // kind 3: "" and 0

    // --- Reading the value
    //
    // line, column and code identify the caller for error reports.  A text-
    // only value is converted first; when it is no number, execution errors
    // 569 and then code are logged at (line, column) with the value text and
    // false returned (the output is 0).  Integers round half away from zero;
    // numbers beyond the type's range give its nearest end and NaN fails like
    // a non-number.
    bool getReal(double &value, uint16_t line, uint16_t column, uint16_t code) {
        if (hasNumber() && number != CX_NO_NUMBER) {
            value = number;
            return true;
        }
        return realValue(value, line, column, code);
    }
    bool getInt2(int16_t &value, uint16_t line, uint16_t column, uint16_t code);
    bool getInt4(int32_t &value, uint16_t line, uint16_t column, uint16_t code);
    bool getUint4(uint32_t &value, uint16_t line, uint16_t column, uint16_t code);
    // "true" or "false" in any case; anything else, a number-only value
    // included, logs code alone (not 569) with the value text.
    bool getBoolean(bool &value, uint16_t line, uint16_t column, uint16_t code);

    // Formats the number with the context's number format into the buffer;
    // kind 3.  False, with nothing changed, when there is no number.
    bool numberToText();
    // The whole text as a number (honouring convertOctals); an empty text is
    // 0.  Kind 3 on success; false with nothing changed otherwise.
    bool textToNumber() {
        if (hasNumber()) return number != CX_NO_NUMBER;
        return convertTextToNumber();
    }
    // Lower- or upper-cased copy in the own buffer (in place when the text
    // already lies there); kind 1.
    void toLower();
    void toUpper();
    // Reads the text as a numberFormat pattern into the number format.
    void parseNumberFormat();

    // True when the value has a number (kinds 2 and 3).
    bool hasNumber() const { return kind == VK_NUMBER || kind == VK_BOTH; }
    // Makes a number-only value text as well (kind 3); kind 0 becomes the
    // empty text.  Other kinds are left alone.
    void ensureText() {
        if (kind == VK_NUMBER || kind == VK_NONE) makeTextOfNumber();
    }

    // --- Building text (all make the value kind 1)

    // Appends one delimiter byte (unless first is set) and the span; a
    // number-only value is made text first.  The buffer grows to (new length
    // + 256) rounded down to a multiple of 256, keeping the text.
    bool concat(CXTextSpan span, uint8_t delimiter, bool first);
    bool concatInteger(uint16_t value, uint8_t delimiter, bool first);
    // The text becomes its bytes before start, the span, and its bytes from
    // end on.  start and end are clamped to the text.
    bool replaceRange(CXTextSpan span, uint32_t start, uint32_t end);
    // Appends n copies of the byte; where they start, or null when memory
    // runs out.
    char *appendChars(char byte, uint32_t n);
    // Narrows the text to [start, end) of itself without copying (clamped).
    void substring(uint32_t start, uint32_t end);
    bool isTextInBuffer() const;

    // Text-mode reads: the text moves into the buffer, CR LF and lone CR
    // become LF and NUL becomes a space.
    void convertTextRead();
    // Text-mode writes: the text stays as it is.
    void convertTextWrite() {}

    // Splits the text as a URL in place: it moves into the buffer, a NUL is
    // appended (counted in its length) and the parts are cut apart with
    // NULs; host, path and user point into the buffer (null when absent;
    // user is written only when found).  Port is 80 unless the URL gives
    // one; a port beyond 65535 gives 0.
    void splitURL(uint16_t &scheme, char *&host, char *&path, uint16_t &port, char *&user);

    // --- Access
    CXVarCell *getArray() const { return array; }
    bool ownsArrayValue() const { return ownsArray; }
    uint32_t getBufferSize() const { return bufferSize; }

    // What runs: the object ("me"), its script and handler; not owned.
    CXObject *object = nullptr;
    CXScriptCode *script = nullptr;
    CXScriptHandler *handler = nullptr;
    // Long id of the object while the script debugger traces; owned by the
    // message sender that set it.
    const char *traceId = nullptr;

    // The value.  text may point into the own buffer, into script text or
    // into a variable.
    CXTextSpan text;
    double number = 0.0;
    ValueKind kind = VK_NONE;

    // Number format: minimum total width (zero-padded), digits after the
    // point, trailing zeros kept down to minDecimals.
    uint16_t width = 8;
    uint16_t maxDecimals = 6;
    uint16_t minDecimals = 0;
    uint16_t centuryCutoff = 35;  // two-digit years below it are in the 2000s
    bool convertOctals = false;   // a leading zero makes a number octal
    bool caseSensitive = false;   // text comparisons and array keys
    bool wholeMatches = false;    // offset functions match whole chunks
    char itemDelimiter = ',';

private:
    // Deletes an owned array variable and forgets the array.
    void releaseArray() {
        if (ownsArray) deleteOwnedArray();
        array = nullptr;
    }
    // copyToBuffer for a value with text.
    bool copyTextToBuffer();
    // textToNumber for a value without a number.
    bool convertTextToNumber();
    // ensureText for a number-only or empty value.
    void makeTextOfNumber();
    // Deletes the owned array variable and drops the ownership.
    void deleteOwnedArray();
    // Gives the own buffer back to the allocator.
    void freeBuffer();
    // Grows the buffer to hold n bytes, keeping the first keep bytes.
    bool growKeeping(uint32_t n, uint32_t keep);
    // Puts the text at the start of the own buffer with room for extra
    // more bytes behind it (the text-building operations start here).
    bool textIntoBuffer(uint32_t extra);
    // Logs the two errors of a failed number conversion.
    void logNotANumber(uint16_t line, uint16_t column, uint16_t code);
    // The number of the value, converting a text-only value; false (after
    // logging) when there is none.
    bool realValue(double &value, uint16_t line, uint16_t column, uint16_t code);
    // The integer getters' shared body.
    template <class T>
    bool getInteger(T &value, uint16_t line, uint16_t column, uint16_t code);

    CXVarCell *array = nullptr;
    char *buffer = nullptr;
    uint32_t bufferSize = 0;
    bool ownsArray = false;
};
