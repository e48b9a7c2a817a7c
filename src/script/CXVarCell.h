// Script variables: every global, local, parameter cell and custom property
// set is a CXVarCell, a named value that is a scalar (text, number or both)
// or an associative array in its own hash table.  Also the array record of
// stack files and the special global variables.
#pragma once

#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXTypes.h"

#include <cstdint>

class CXObject;
struct CXStream;

// One value: a scalar's, or an array element's.  The text lies in the own
// buffer (malloc'ed, bufferSize bytes) or, for cells only, is borrowed.
struct CXValue {
    ValueKind kind = VK_NONE;
    CXTextSpan text;
    char *buffer = nullptr;
    uint32_t bufferSize = 0;
    double number = 0.0;
};

// One array element.  The key (keyLength bytes and a NUL) is stored inline
// right behind the entry; entries are made by CXVarCell only.
struct CXArrayEntry {
    CXArrayEntry *next;  // chain of its bucket
    CXValue value;
    uint32_t hash;
    uint32_t keyLength;

    char *key() { return reinterpret_cast<char *>(this + 1); }
    const char *key() const { return reinterpret_cast<const char *>(this + 1); }
    CXTextSpan keySpan() const { return CXTextSpan(key(), keyLength); }
};

// The key hash: h = 9 * h + lower(b) over the bytes, 32-bit wrapping; it
// ignores case, key comparison may not.
uint32_t arrayKeyHash(CXTextSpan key);

class CXVarCell {
public:
    CXVarCell() = default;
    // With ownName the cell keeps its own copy of the name; otherwise the
    // name is borrowed (script text, static strings) and must outlive it.
    CXVarCell(CXTextSpan name, bool ownName);
    // Copies the name (an owned one again, a borrowed one stays borrowed),
    // the value and the array (deep).  The copy is in no chain.
    CXVarCell(const CXVarCell &other);
    CXVarCell &operator=(const CXVarCell &) = delete;
    ~CXVarCell();

    CXTextSpan getName() const { return name; }
    // Takes over a NUL-terminated name allocated with malloc (the stack
    // reader's set names).
    void adoptName(char *ownedText);

    // --- Scalar value

    // Kind 0; every element and the table are freed.  The own buffer stays
    // for reuse.
    void clear();
    // clear for a cell known to hold no array, without the call.
    void clearScalar() {
        stopSharingForReplace();
        value.kind = VK_NONE;
        value.text = CXTextSpan();
        value.number = 0.0;
        changed();
    }
    // Clear, then a copy of the span in the own buffer (exactly the needed
    // size when it must grow); kind 1.  False when memory runs out.
    bool setText(CXTextSpan span);
    // Clear, then kind 1 borrowing the span (initial values of locals that
    // point into the script text).
    void setBorrowedText(CXTextSpan span);
    void setNumber(double number) {
        // clear() without the work a scalar does not need.
        stopSharingForReplace();
        if (buckets) freeTable();
        value.text = CXTextSpan();
        value.number = number;
        value.kind = VK_NUMBER;
        changed();
    }
    ValueKind getKind() const { return value.kind; }
    // The text of kinds 1 and 3; empty for the other kinds.
    CXTextSpan getText() const;
    double getNumber() const { return value.number; }
    uint32_t getBufferSize() const { return value.bufferSize; }

    // --- Arrays

    // A zeroed table of n buckets (n is raised to a power of two, at least
    // 1); counts 0.  An old table is freed first.
    bool initArray(uint32_t n);
    // Clear, then take the other's table; the other keeps none.
    void takeArray(CXVarCell &other);
    // A deep copy of the other's table, of the same bucket count.  Within a
    // bucket the copy lists the elements in reverse order.
    bool copyArray(const CXVarCell &other);
    // The element of key, or null.  With create, a missing one is made
    // (kind 0); the table doubles first when the count before the insertion
    // exceeds the bucket count (so 8 buckets hold 9 elements).  Null also
    // when there is no table or memory runs out.
    CXArrayEntry *findElement(CXTextSpan key, bool caseSensitive, bool create);
    // The context's text becomes every key followed by a LF, bucket by
    // bucket from 0, each chain from its front; empty without a table.
    void getKeys(CXEvalContext &context) const;
    bool isArray() const { return buckets != nullptr; }
    uint32_t getBucketCount() const { return bucketCount; }
    uint32_t getElementCount() const { return elementCount; }
    uint32_t getKeyBytes() const { return keyBytes; }
    // Walks the elements in table order; f(const CXArrayEntry &).
    template <class F>
    void forEachElement(F f) const {
        for (uint32_t b = 0; b < bucketCount; ++b)
            for (const CXArrayEntry *e = buckets[b]; e; e = e->next) f(*e);
    }

    // --- Script operations

    // Assignment of the context's value, to the element key when hasKey.
    // Side effects: a name "$X" (X not a digit) sets the environment
    // variable X; a cell named msg shows the value in the message box
    // (messageBoxPutHook; the whole value is read back into the context when
    // appending); with notify while traceActive, updateVariableHook reports
    // the new value (may run the debugger's scripts).  1, or 0 after
    // execution error 568 (an array cannot be an element).
    int set(CXEvalContext &context, CXTextSpan key, bool hasKey, bool notify, bool append) {
        // The common case, a number into a plain scalar: nothing but the
        // value changes unless the name or a tracing debugger asks for more.
        if (context.kind == VK_NUMBER && !append && (!hasKey || dollarName) && storeNumber(context.number, notify))
            return 1;
        return assign(context, key, hasKey, notify, append);
    }
    // set of a number to the whole value where that stores it and does
    // nothing else: true, or false with nothing changed where set must do
    // more (an array to free, a name with side effects, a tracing
    // debugger when notify is set).
    bool storeNumber(double number, bool notify) {
        if (buckets || namedForEffect || (notify && traceActive)) return false;
        stopSharing();
        value.kind = VK_NUMBER;
        value.number = number;
        value.text = CXTextSpan();
        changed();
        return true;
    }
    // storeNumber for a cell that holds a number only (kind 2) and shares no
    // text: the kind stays and its text is never read, so only the number
    // changes.  False, with nothing changed, for any other cell.
    bool replaceNumber(double number, bool notify) {
        if (value.kind != VK_NUMBER || buckets || namedForEffect || (notify && traceActive) || lender ||
            borrowers)
            return false;
        value.number = number;
        changed();
        return true;
    }
    // Reads the value (or the element named by the context's text) into the
    // context, borrowing the text; a missing element reads as "" and 0.  1.
    int eval(CXEvalContext &context, bool hasKey) {
        if (!hasKey && value.kind == VK_NUMBER) {
            context.setNumber(value.number);
            return 1;
        }
        return evalValue(context, hasKey);
    }
    // Removes the element named by the context's text, or without key the
    // whole value (and for "$X" the environment variable X).
    void remove(CXEvalContext &context, bool hasKey);

    // Text-only assignment without side effects (repeat for each).
    bool assignText(CXTextSpan span);
    // Replaces the bytes [start, end) of the text by add inside the own
    // buffer, so that a chunk put costs the bytes it moves rather than a
    // copy of the whole text.  Only where the result is that of set with
    // the whole new text: expected must be the scalar text itself, lying in
    // the own buffer (grown when too small), add must lie elsewhere, and
    // the name must ask for no side effect (environment, message box, a
    // tracing debugger).  False, with nothing changed, otherwise.
    bool replaceInPlace(CXTextSpan expected, uint32_t start, uint32_t end, CXTextSpan add);

    // --- Sharing a text with parameters
    //
    // A parameter takes the value of the variable passed without copying
    // its text: it borrows the text of the cell that owns it and is listed
    // there.  Before the owner's value changes in any way, or the owner goes
    // away, each of its borrowers takes a copy of its own; a borrower that
    // changes leaves the list first.  So either side may change while the
    // other is in use, and the other keeps its value.

    // The value becomes a copy of source's scalar value, sharing its text
    // (with source's owner when source borrows it too).  False, with the
    // value unchanged, when source holds no text in a buffer of its own or
    // borrowed in this way, or is this cell: the caller copies.
    bool shareValueOf(CXVarCell &source);
    bool isBorrowing() const { return lender != nullptr; }
    bool isLending() const { return borrowers != nullptr; }

    // --- Array record (big-endian; see the .cpp for the layout)

    // Replaces the value by the array read.  Counts and lengths are checked
    // against what remains of the stream before anything is allocated; a
    // key length of 0 is a corrupt record (2); a duplicate key replaces the
    // earlier element.  Stops at the first failure, keeping what was read.
    StreamStatus loadArray(CXStream *stream);
    StreamStatus saveArray(CXStream *stream) const;

    // Sets the properties of object named by the keys (part is the card
    // whose data is meant).  Not built yet: objects have no properties.
    void setObjectProperties(CXObject *part, CXObject *object);
    // Moves the elements keyed name[key] of records older than "2.3" into
    // the custom property set "name" (case-insensitive) among the cells
    // following this one, creating it right after this cell when missing.
    void splitBracketKeys();

    // --- Line-position cache for chunk expressions
    //
    // `line i of x` on a long value would rescan from the start on every
    // access; the chunk code remembers where a line started instead.  Every
    // change of the value bumps the version, so a cache entry is valid only
    // while cachedVersion == version:
    //   uint32_t index, offset;
    //   if (cell->getLineCache(index, offset) && index <= wanted) scan from
    //   offset (the start of line index); afterwards
    //   cell->setLineCache(wanted, startOfWanted).
    // Lines are counted from 1; offsets are bytes into getText().
    uint32_t getVersion() const { return version; }
    bool getLineCache(uint32_t &index, uint32_t &offset) const {
        if (lineCacheVersion != version || lastLineIndex == 0) return false;
        index = lastLineIndex;
        offset = lastLineOffset;
        return true;
    }
    void setLineCache(uint32_t index, uint32_t offset) {
        lineCacheVersion = version;
        lastLineIndex = index;
        lastLineOffset = offset;
    }
    // The same for one other unit (items, words): unit names the kind and
    // its delimiter, base the offset where the enclosing range (a line)
    // starts.  Units are counted from 1 within that range.
    bool getUnitCache(uint32_t unit, uint32_t base, uint32_t &index, uint32_t &offset) const {
        if (unitCacheVersion != version || lastUnitIndex == 0 || unit != cachedUnit ||
            base != cachedUnitBase)
            return false;
        index = lastUnitIndex;
        offset = lastUnitOffset;
        return true;
    }
    void setUnitCache(uint32_t unit, uint32_t base, uint32_t index, uint32_t offset) {
        unitCacheVersion = version;
        cachedUnit = unit;
        cachedUnitBase = base;
        lastUnitIndex = index;
        lastUnitOffset = offset;
    }

    // What scans of the text found, kept while the text stays as it is and
    // across appends (which leave the bytes before them as they were), so
    // that repeated reads near the end of a big text do not read the rest
    // of it again.  Both take offsets into getText().
    //
    // Whether t[from, to) holds no zero byte: what lies within the zero-free
    // start found before is known, the rest is read once.
    bool lacksZeroByte(uint32_t from, uint32_t to);
    // Where the end of [rs, re) that holds no double quote starts, at a
    // line start (or at rs): true with from set, the stretch [from, re)
    // then known to hold none, and from == rs or t[from - 1] a line end.
    // False when the last line of the range holds a quote.  Reads only what
    // earlier calls did not, at worst the last line of the range.
    bool quoteFreeEnd(uint32_t rs, uint32_t re, uint32_t &from);
    // quoteFreeEnd for script tokens: the stretch [from, re) holds no byte
    // that changes how the tokens after it are read (a double quote, a
    // comment start, a continuation character), so that every blank in it
    // lies between two tokens.  Reads as quoteFreeEnd does.
    bool tokenPlainEnd(uint32_t rs, uint32_t re, uint32_t &from);

    // Next cell of the chain it belongs to (global chain, script locals,
    // custom property sets); not owned.
    CXVarCell *next = nullptr;

private:
    // eval, in full.
    int evalValue(CXEvalContext &context, bool hasKey);
    // A value read from the result (what a function returned) and not
    // changed since becomes this cell's by sharing the result's text
    // instead of a copy; false when the context holds anything else.
    bool shareResult(const CXEvalContext &context);
    // set, in full.
    int assign(CXEvalContext &context, CXTextSpan key, bool hasKey, bool notify, bool append);
    void freeTable();
    bool growTable();
    void changed() { ++version; }
    // Called before every change of the value, and by the destructor.
    void stopSharing() {
        if (lender || borrowers) endSharing();
    }
    // stopSharing before a change that reads nothing of the old value: a
    // lent text goes to a borrower instead of being copied.
    void stopSharingForReplace() {
        if (lender || borrowers) handOverText();
    }
    // The first borrower takes the buffer the text lies in and lends it to
    // the other borrowers from then on; this cell takes that borrower's
    // former buffer in exchange and is left without text.  A borrower just
    // leaves its lender.
    void handOverText();
    // The borrowers take copies of the text; this cell leaves its lender's
    // list, its text still showing the lender's for the change to read.
    void endSharing();
    void leaveLender();
    bool isNamed(const char *lowercaseName) const;
    bool isEnvironmentName() const;
    // Works out the name flags below; called whenever the name changes.
    void classifyName();
    void setEnvironment();
    // Element insertion of the record reader: a duplicate key replaces.
    CXArrayEntry *loadElement(const char *key, uint32_t keyLength);

    CXTextSpan name;
    char *ownedName = nullptr;
    // Kept from the name so that assignment need not look at it each time:
    // it starts with "$" (elements are not kept apart), it names an
    // environment variable, it is msg (case-insensitive).
    bool dollarName = false;
    bool environmentName = false;
    bool messageBoxName = false;
    bool namedForEffect = false;  // environmentName or messageBoxName
    CXValue value;
    CXArrayEntry **buckets = nullptr;
    uint32_t bucketCount = 0;
    uint32_t elementCount = 0;
    uint32_t keyBytes = 0;

    uint32_t version = 0;
    uint32_t lineCacheVersion = UINT32_MAX;
    uint32_t lastLineIndex = 0;
    uint32_t lastLineOffset = 0;
    uint32_t unitCacheVersion = UINT32_MAX;
    uint32_t cachedUnit = 0;
    uint32_t cachedUnitBase = 0;
    uint32_t lastUnitIndex = 0;
    uint32_t lastUnitOffset = 0;
    // lacksZeroByte: [0, zeroFreeLength) holds no zero byte.
    uint32_t zeroFreeVersion = UINT32_MAX;
    uint32_t zeroFreeLength = 0;
    // A stretch [from, to) of the text of the version that holds none of
    // the bytes some scan stops at; from is 0 or follows a line end.
    struct PlainStretch {
        uint32_t version = UINT32_MAX;
        uint32_t from = 0;
        uint32_t to = 0;
    };
    // quoteFreeEnd and tokenPlainEnd with their stretch and their test:
    // holdsStop(t, from, to) tells whether t[from, to) holds a stop.
    template <class Stops>
    bool plainEnd(PlainStretch &stretch, uint32_t rs, uint32_t re, uint32_t &from, Stops holdsStop);
    PlainStretch quoteFree;   // no double quote
    PlainStretch tokenPlain;  // see tokenPlainEnd

    // Sharing: the cell whose buffer this cell's text lies in and the
    // neighbours in its list of borrowers; the first of this cell's own.
    CXVarCell *lender = nullptr;
    CXVarCell *previousBorrower = nullptr;
    CXVarCell *nextBorrower = nullptr;
    CXVarCell *borrowers = nullptr;
};

// --- Global variables

// Head of the chain of global variables.
extern CXVarCell *globalVariables;
// The special globals: "CXresult" and "CXdialogdata" stand apart from the
// chain, "msg" and "each" are in it.
extern CXVarCell *resultVariable;
extern CXVarCell *dialogDataVariable;
extern CXVarCell *messageBoxVariable;
extern CXVarCell *eachVariable;

// Creates the four special globals (start-up).
void createSpecialVariables();
// A new global with an owned copy of name and the value text, pushed at the
// front of the chain (argument and environment globals, declarations).
CXVarCell *addGlobalVariable(CXTextSpan name, CXTextSpan value);
// The global of that name (case-insensitive), or null.
CXVarCell *findGlobalVariable(CXTextSpan name);
// The global of that name, created empty at the front of the chain when
// missing.
CXVarCell *findOrCreateGlobalVariable(CXTextSpan name);
// Deletes the chain and the special globals (shutdown and tests).
void deleteGlobalVariables();

// --- Hooks into the message box and the debugger (null: nothing happens)

// Shows the context's value in the message box.
extern void (*messageBoxPutHook)(CXEvalContext &context);
// Reports an assignment to the debugger; the context holds the whole value.
extern void (*updateVariableHook)(CXEvalContext &context, CXVarCell &variable);
