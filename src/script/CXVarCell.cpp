// Variables: scalar values, the array hash table, assignment with its side
// effects, the array record, and the global variables.
#include "CXVarCell.h"

#include "CXErrorLog.h"
#include "CXGlobals.h"
#include "CXMemory.h"
#include "CXOsFiles.h"
#include "CXScrambler.h"
#include "CXScriptPoint.h"
#include "CXStream.h"
#include "CXTextConv.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

// Keeps variables as text, a number, both, or a hash table of elements, and links the globals into
// a list. Before a text changes, cells borrowing it are given copies; changed() then marks a new
// version, so scan results kept for the old one are dropped. Elements hang in chains from a
// power-of-two number of buckets chosen by a case-folded hash. Script assignment goes through
// assign, which also updates environment variables and calls the message box and debugger hooks.
// Arrays travel to and from streams as a record of counted keys and values.
CXVarCell *globalVariables = nullptr;
CXVarCell *resultVariable = nullptr;
CXVarCell *dialogDataVariable = nullptr;
CXVarCell *messageBoxVariable = nullptr;
CXVarCell *eachVariable = nullptr;

void (*messageBoxPutHook)(CXEvalContext &context) = nullptr;
void (*updateVariableHook)(CXEvalContext &context, CXVarCell &variable) = nullptr;

namespace {

// Appending buffers grow by their size again, up to this much per growth.
constexpr uint32_t APPEND_GROWTH_LIMIT = 262140;
// Buckets a record reader allocates up front when the stream cannot tell
// how much remains; the table grows as elements arrive.
constexpr uint32_t UNBOUNDED_BUCKETS = 4096;
// Value bytes read at a time from such a stream.
constexpr uint32_t UNBOUNDED_CHUNK = 65536;
// Bits 0 to 29 of the header hold the count, which leaves the two top bits free for the flags
// below.
constexpr uint32_t RECORD_COUNT_MASK = 0x3FFFFFFF;
constexpr uint32_t RECORD_WIDE = 0x40000000;
constexpr uint32_t RECORD_SCRAMBLED = 0x80000000;
// Longest key a record holds, without its NUL.
constexpr uint32_t RECORD_KEY_MAX = 254;

bool inside(const char *p, const char *start, uint32_t size) {
    if (!start || !p) return false;
    // Addresses are compared as integers, since ordering pointers into unrelated blocks has no
    // defined result. The range is half open: with start 100 and size 16, 115 is inside and 116 is
    // not.
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    uintptr_t s = reinterpret_cast<uintptr_t>(start);
    return a >= s && a < s + size;
}

// Reads n bytes of both texts, so callers compare the lengths first.
bool equalNoCase(const char *a, const char *b, uint32_t n) {
    const uint8_t *lower = scriptLowerMap();
    for (uint32_t i = 0; i < n; ++i)
        if (lower[uint8_t(a[i])] != lower[uint8_t(b[i])]) return false;
    return true;
}

bool sameKey(const CXArrayEntry &e, CXTextSpan key, uint32_t hash, bool caseSensitive) {
    // The hash folds case, so keys differing in case alone share a hash and a chain, and the byte
    // comparison below decides. Comparing hash and length first spares most mismatches that work.
    if (e.hash != hash || e.keyLength != key.length) return false;
    return caseSensitive ? std::memcmp(e.key(), key.text, key.length) == 0
                         : equalNoCase(e.key(), key.text, key.length);
}

// The key is stored in the same block, right behind the entry, with a closing NUL that keyLength
// does not count. Keys may contain NUL bytes, so the length is what counts.
CXArrayEntry *newEntry(CXTextSpan key, uint32_t hash) {
    void *raw = memAlloc(sizeof(CXArrayEntry) + size_t(key.length) + 1);
    if (!raw) return nullptr;
    CXArrayEntry *e = new (raw) CXArrayEntry;
    e->next = nullptr;
    e->hash = hash;
    e->keyLength = key.length;
    if (key.length) std::memcpy(e->key(), key.text, key.length);
    e->key()[key.length] = '\0';
    return e;
}

// The entry is freed without running a destructor, so a member that owns memory has to be freed
// here by hand, as the value's buffer is.
void deleteEntry(CXArrayEntry *e) {
    memFree(e->value.buffer);
    memFree(e);
}

char *copyOfName(CXTextSpan name) {
    char *copy = static_cast<char *>(memAlloc(size_t(name.length) + 1));
    if (!copy) return nullptr;
    if (name.length) std::memcpy(copy, name.text, name.length);
    copy[name.length] = '\0';
    return copy;
}

// The text of a value, for writers: a number-only value is formatted with
// the default number format into scratch.
CXTextSpan valueText(const CXValue &v, std::string &scratch) {
    switch (v.kind) {
    case VK_TEXT:
    case VK_BOTH:
        return v.text;
    case VK_NUMBER:
        // The span returned points into scratch, so it is good until scratch is next changed.
        doubleToText(scratch, v.number, 8, 6, 0);
        return CXTextSpan(scratch);
    default:
        return CXTextSpan();
    }
}

// Copies text into the value's own buffer, reallocated to exactly its
// length when too small; the text may lie in that buffer.
bool valueCopyExact(CXValue &v, CXTextSpan text) {
    if (text.length > v.bufferSize || !v.buffer) {
        if (text.length == 0) {
            // An empty text needs no allocation; it points at a literal, so the span's pointer is
            // not null.
            v.text = CXTextSpan(v.buffer ? v.buffer : "", 0);
            return true;
        }
        char *fresh = static_cast<char *>(memAlloc(text.length));
        if (!fresh) return false;
        // The old buffer is freed after the copy, so a failed allocation leaves the value as it
        // was.
        std::memcpy(fresh, text.text, text.length);
        memFree(v.buffer);
        v.buffer = fresh;
        v.bufferSize = text.length;
    } else if (text.length) {
        // The source may overlap the buffer, which memcpy does not allow.
        std::memmove(v.buffer, text.text, text.length);
    }
    v.text = CXTextSpan(v.buffer, text.length);
    return true;
}

// Formats a number-only value as text into its own buffer (kind 3).
bool valueNumberToText(CXValue &v, const CXEvalContext &format) {
    std::string scratch;
    doubleToText(scratch, v.number, format.width, format.maxDecimals, format.minDecimals);
    if (!valueCopyExact(v, CXTextSpan(scratch))) return false;
    // The number stays valid beside the text, so later arithmetic need not parse it back.
    v.kind = VK_BOTH;
    return true;
}

// Steps 3 and 4 of assignment: the target takes the context's value, or
// the context's text is appended to it.  The context's text may lie in the
// target's own buffer.
bool valueAssign(CXValue &target, CXEvalContext &context, bool append) {
    if (!append) {
        target.kind = context.kind;
        if (context.hasNumber()) target.number = context.number;
        if (context.kind != VK_TEXT && context.kind != VK_BOTH) {
            // A number needs no buffer; the old one is kept for the next text.
            target.text = CXTextSpan();
            if (context.kind != VK_NUMBER) target.kind = VK_NONE;
            return true;
        }
        const CXTextSpan source = context.text;
        const uint32_t n = source.length;
        if (target.buffer && n <= target.bufferSize) {
            if (n) std::memmove(target.buffer, source.text, n);
        } else {
            // Rounds up to a multiple of 16 that is greater than n: 5 gives 16, 16 gives 32. The
            // 64-bit sum keeps a length near the top of the range from wrapping before the mask.
            const uint32_t size = uint32_t((uint64_t(n) + 16) & ~uint64_t(15));
            char *fresh = static_cast<char *>(memAlloc(size));
            if (!fresh) return false;
            std::memcpy(fresh, source.text, n);
            memFree(target.buffer);
            target.buffer = fresh;
            target.bufferSize = size;
        }
        target.text = CXTextSpan(target.buffer, n);
        return true;
    }

    // Appending works on text, so a number is formatted first: appending 3 to the number 12 gives
    // the text 123.
    if (target.kind == VK_NUMBER && !valueNumberToText(target, context)) return false;
    if (target.kind != VK_TEXT && target.kind != VK_BOTH) target.text = CXTextSpan();
    context.ensureText();
    const CXTextSpan add =
        (context.kind == VK_TEXT || context.kind == VK_BOTH) ? context.text : CXTextSpan();
    const uint32_t old = target.text.length;
    const uint64_t n = uint64_t(old) + add.length;
    // Refuses lengths for which the rounding and the extra growth below would overflow 32 bits.
    if (n > UINT32_MAX - 16 - APPEND_GROWTH_LIMIT) return false;
    // False for a borrowed text, which must be copied into a buffer of the target's own before
    // anything is added.
    const bool ownText = target.buffer && target.text.text == target.buffer;

    if (!ownText || n > target.bufferSize) {
        // Resizing can move the buffer, so when a variable is appended to itself, the added piece
        // is remembered by its offset and found again in the new block.
        const bool addInside = inside(add.text, target.buffer, target.bufferSize);
        const size_t addOffset = addInside ? size_t(add.text - target.buffer) : 0;
        uint32_t size = uint32_t((n + 16) & ~uint64_t(15));
        // An existing buffer grows to twice the rounded size, so a run of appends does not
        // reallocate each time. Going from 100 to 110 bytes gives 112, then 224; above 262140 the
        // extra stays at that limit.
        if (target.buffer) size += size < APPEND_GROWTH_LIMIT ? size : APPEND_GROWTH_LIMIT;
        char *grown;
        if (ownText) {
            grown = valueBufferResize(target.buffer, target.bufferSize, size);
            if (!grown) return false;
        } else {
            grown = static_cast<char *>(memAlloc(size));
            if (!grown) return false;
            if (old) std::memcpy(grown, target.text.text, old);
        }
        const char *from = addInside ? grown + addOffset : add.text;
        if (add.length) std::memmove(grown + old, from, add.length);
        // Freed after the added text has been copied; a resized buffer has already been dealt with
        // by valueBufferResize.
        if (!ownText) memFree(target.buffer);
        target.buffer = grown;
        target.bufferSize = size;
    } else if (add.length) {
        std::memmove(target.buffer + old, add.text, add.length);
    }
    target.text = CXTextSpan(target.buffer, uint32_t(n));
    // A number held before no longer matches the longer text, so the kind drops back to text
    // alone.
    target.kind = VK_TEXT;
    return true;
}

// Puts a value into the context.  With copy the text is copied into the
// context (it is about to lose its source), else borrowed.
inline void valueToContext(const CXValue &v, CXEvalContext &context, bool copy) {
    switch (v.kind) {
    case VK_TEXT:
        if (copy)
            context.copyText(v.text.text, v.text.length);
        else
            context.setText(v.text);
        break;
    case VK_NUMBER:
        context.setNumber(v.number);
        break;
    case VK_BOTH:
        if (copy) {
            context.copyText(v.text.text, v.text.length);
            // Number and kind are set after the text copy, so the context ends up holding both.
            context.number = v.number;
            context.kind = VK_BOTH;
        } else {
            context.setTextAndNumber(v.text, v.number);
        }
        break;
    default:
        context.setEmpty();
        break;
    }
}

// Powers of two from 8 up, because buckets are picked with hash & (count - 1): 100 elements give
// 128 buckets.
uint32_t bucketCountFor(uint32_t count) {
    uint32_t n = 8;
    while (n < count && n < 0x80000000u) n <<= 1;
    return n;
}

// Reads exactly n bytes; a short read is the end of the data.
StreamStatus readExactly(void *to, uint32_t n, CXStream *stream) {
    if (n == 0) return IO_NORMAL;
    // streamRead takes the wanted count and puts the count actually read in the same variable.
    uint32_t count = n;
    StreamStatus status = streamRead(to, 1, count, stream);
    if (status == IO_NORMAL && count != n) return IO_EOF;
    if (status == IO_NONE) return IO_EOF;
    return status;
}

// Reads a value of n bytes into a new malloc'ed buffer.  With the size of
// what remains unknown, the buffer grows as the bytes arrive, so a length
// field alone never decides an allocation.
StreamStatus readValueBytes(char *&out, uint32_t n, bool bounded, CXStream *stream) {
    out = nullptr;
    if (n == 0) return IO_NORMAL;
    uint32_t capacity = bounded ? n : (n < UNBOUNDED_CHUNK ? n : UNBOUNDED_CHUNK);
    char *data = static_cast<char *>(memAlloc(capacity));
    if (!data) return IO_ERROR;
    uint32_t done = 0;
    while (done < n) {
        if (done == capacity) {
            // Doubles until the next step would pass n. For 200000 bytes of unknown supply the
            // sizes are 65536, 131072 and 200000. Testing against n / 2 also keeps the doubling
            // from overflowing.
            uint32_t grown = capacity > n / 2 ? n : capacity * 2;
            char *bigger = valueBufferResize(data, capacity, grown);
            if (!bigger) {
                memFree(data);
                return IO_ERROR;
            }
            data = bigger;
            capacity = grown;
        }
        uint32_t piece = capacity - done;
        StreamStatus status = readExactly(data + done, piece, stream);
        if (status != IO_NORMAL) {
            memFree(data);
            return status;
        }
        done += piece;
    }
    out = data;
    return IO_NORMAL;
}

// count is separate from the text's length because a key is written one byte longer than its text,
// for its closing NUL.
StreamStatus writeScrambled(CXTextSpan bytes, uint32_t count, CXStream *stream) {
    char *scrambled = scrambleString(bytes, stringScrambleKey);
    if (!scrambled) return IO_ERROR;
    StreamStatus status = streamWrite(scrambled, 1, count, stream);
    memFree(scrambled);
    return status;
}

}  // namespace

uint32_t arrayKeyHash(CXTextSpan key) {
    const uint8_t *lower = scriptLowerMap();
    uint32_t h = 0;
    // Wraps around in 32 bits by design of unsigned arithmetic. With a and b mapped to 97 and 98,
    // the key ab gives 9 * 97 + 98 = 971, which is bucket 3 of 8.
    for (uint32_t i = 0; i < key.length; ++i) h = 9 * h + lower[uint8_t(key.text[i])];
    return h;
}

// ---------------------------------------------------------------------------
// Life

CXVarCell::CXVarCell(CXTextSpan newName, bool ownName) {
    // A name not owned is borrowed, so its text has to outlive the cell, as the literals given to
    // the special variables do.
    if (!ownName) {
        name = newName;
    } else {
        ownedName = copyOfName(newName);
        name = ownedName ? CXTextSpan(ownedName, newName.length) : CXTextSpan();
    }
    classifyName();
}

CXVarCell::CXVarCell(const CXVarCell &other) {
    if (other.ownedName) {
        ownedName = copyOfName(other.name);
        name = ownedName ? CXTextSpan(ownedName, other.name.length) : CXTextSpan();
    } else {
        // The copy borrows the same name text as the original, and so depends on the same storage.
        name = other.name;
    }
    classifyName();
    switch (other.value.kind) {
    case VK_ARRAY:
        copyArray(other);
        break;
    case VK_TEXT:
    case VK_BOTH:
        // The text is copied too, so the copy never borrows the original.
        if (valueCopyExact(value, other.value.text)) {
            value.kind = other.value.kind;
            value.number = other.value.number;
        }
        break;
    case VK_NUMBER:
        value.kind = VK_NUMBER;
        value.number = other.value.number;
        break;
    default:
        break;
    }
}

// Sharing is settled first, because cells that borrow this text point into the buffer freed below.
CXVarCell::~CXVarCell() {
    stopSharingForReplace();
    freeTable();
    memFree(value.buffer);
    memFree(ownedName);
}

// Takes over ownedText, which must come from memAlloc, as the destructor gives it to memFree. The
// old name is freed first, so ownedText may not lie in it. Null leaves the cell nameless.
void CXVarCell::adoptName(char *ownedText) {
    memFree(ownedName);
    ownedName = ownedText;
    name = ownedText ? CXTextSpan(ownedText) : CXTextSpan();
    classifyName();
}

// The flags are derived from the name once, to spare assignments the comparisons, and so must be
// recomputed whenever the name changes. $PATH sets dollarName and environmentName; $1 sets
// dollarName alone.
void CXVarCell::classifyName() {
    dollarName = name.length && name.text[0] == '$';
    environmentName = isEnvironmentName();
    messageBoxName = isNamed("msg");
    namedForEffect = environmentName || messageBoxName;
}

bool CXVarCell::isNamed(const char *lowercaseName) const {
    const uint32_t n = uint32_t(std::strlen(lowercaseName));
    return name.length == n && equalNoCase(name.text, lowercaseName, n);
}

bool CXVarCell::isEnvironmentName() const {
    return name.length >= 2 && name.text[0] == '$' &&
           !std::isdigit(static_cast<unsigned char>(name.text[1]));
}

// ---------------------------------------------------------------------------
// Scalar value

void CXVarCell::freeTable() {
    if (buckets) {
        for (uint32_t b = 0; b < bucketCount; ++b) {
            CXArrayEntry *e = buckets[b];
            while (e) {
                CXArrayEntry *following = e->next;
                deleteEntry(e);
                e = following;
            }
        }
        memFree(buckets);
    }
    buckets = nullptr;
    bucketCount = 0;
    elementCount = 0;
    keyBytes = 0;
    // Scalar kinds are kept, so callers can drop the table without losing a text or number they
    // have just set.
    if (value.kind == VK_ARRAY) value.kind = VK_NONE;
}

// The text buffer is kept for reuse; remove frees it when the variable itself is taken away.
void CXVarCell::clear() {
    stopSharingForReplace();
    freeTable();
    value.kind = VK_NONE;
    value.text = CXTextSpan();
    value.number = 0.0;
    changed();
}

bool CXVarCell::setText(CXTextSpan span) {
    stopSharing();
    // Copied before the table goes: the span may be an element's text.
    const bool ok = valueCopyExact(value, span);
    freeTable();
    value.number = 0.0;
    // If memory runs out the variable ends up empty, since the table is gone by then as well.
    value.kind = ok ? VK_TEXT : VK_NONE;
    if (!ok) value.text = CXTextSpan();
    changed();
    return ok;
}

// The cell points at span without copying it, so the storage must stay unchanged as long as this
// value is held. Such a text is not lent on by shareValueOf, as it does not lie in the cell's own
// buffer.
void CXVarCell::setBorrowedText(CXTextSpan span) {
    clear();
    value.text = span;
    value.kind = VK_TEXT;
}

CXTextSpan CXVarCell::getText() const {
    // A value that is just a number gives an empty span here; callers wanting its digits must
    // format it first.
    return (value.kind == VK_TEXT || value.kind == VK_BOTH) ? value.text : CXTextSpan();
}

bool CXVarCell::replaceInPlace(CXTextSpan expected, uint32_t start, uint32_t end,
                               CXTextSpan add) {
    // These cases need the effects of assign, namely the environment, the message box and the
    // debugger's hook, which this shortcut does not perform. False tells the caller that the text
    // was not replaced.
    if (buckets || namedForEffect || traceActive) return false;
    if (value.kind != VK_TEXT && value.kind != VK_BOTH) return false;
    const CXTextSpan own = value.text;
    // The caller's view must be this very text, same address and length; otherwise start and end
    // could refer to an older state of the variable.
    if (!value.buffer || own.text != value.buffer || own.text != expected.text ||
        own.length != expected.length || start > end || end > own.length)
        return false;
    // Text taken from the same buffer would be moved or overwritten by the steps below before it
    // is copied.
    if (add.length && inside(add.text, value.buffer, value.bufferSize)) return false;
    // Parameters showing this text take their own copies before it changes.
    stopSharing();
    // Replacing bytes 0 to 5 of the 11 bytes "hello world" with "hi" gives 11 - 5 + 2 = 8.
    const uint64_t length = uint64_t(own.length) - (end - start) + add.length;
    if (length > value.bufferSize) {
        // Grown with room to spare, as appending grows, so that a run of
        // growing puts does not copy the whole text each time.
        if (length > UINT32_MAX - 16 - APPEND_GROWTH_LIMIT) return false;
        uint32_t size = uint32_t((length + 16) & ~uint64_t(15));
        size += size < APPEND_GROWTH_LIMIT ? size : APPEND_GROWTH_LIMIT;
        char *grown = valueBufferResize(value.buffer, value.bufferSize, size);
        if (!grown) return false;
        value.buffer = grown;
        value.bufferSize = size;
    }
    char *bytes = value.buffer;
    // The tail is moved before the new text goes in, which could otherwise overwrite it. In the
    // example the 6 bytes from offset 5 move to offset 2. Equal lengths need no move.
    if (end - start != add.length)
        std::memmove(bytes + start + add.length, bytes + end, own.length - end);
    if (add.length) std::memcpy(bytes + start, add.text, add.length);
    value.text = CXTextSpan(bytes, uint32_t(length));
    value.kind = VK_TEXT;
    changed();
    return true;
}

// Unlike setText, this drops the table before copying, so span must not be the text of one of the
// cell's own elements. A number stored earlier is left in place but hidden by the kind.
bool CXVarCell::assignText(CXTextSpan span) {
    stopSharing();
    if (buckets) freeTable();
    const bool ok = valueCopyExact(value, span);
    value.kind = ok ? VK_TEXT : VK_NONE;
    if (!ok) value.text = CXTextSpan();
    changed();
    return ok;
}

// ---------------------------------------------------------------------------
// Sharing

namespace {

// Whether a value's text lies in its own buffer, so lives exactly as long
// as the value.
bool ownsText(const CXValue &v) { return v.buffer && v.text.text == v.buffer; }

}  // namespace

bool CXVarCell::shareValueOf(CXVarCell &source) {
    if (&source == this || (source.value.kind != VK_TEXT && source.value.kind != VK_BOTH)) return false;
    // A text borrowed from elsewhere (the script's text) is copied.
    if (!source.lender && !ownsText(source.value)) return false;
    // When source borrows from this cell, it takes its copy here and owns
    // its text from then on.
    stopSharing();
    // Borrowing from a borrower attaches to the cell that owns the text, so lending stays one
    // level deep. This is read after stopSharing, which may have changed source's lender.
    CXVarCell *const owner = source.lender ? source.lender : &source;
    if (buckets) freeTable();
    value.kind = source.value.kind;
    value.number = source.value.number;
    value.text = source.value.text;
    lender = owner;
    previousBorrower = nullptr;
    // The new borrower goes to the front of the owner's doubly linked list, so that it can later
    // leave without a search.
    nextBorrower = owner->borrowers;
    if (nextBorrower) nextBorrower->previousBorrower = this;
    owner->borrowers = this;
    changed();
    return true;
}

// Takes this cell out of its lender's list. It must have a lender, and its text still points into
// that lender's buffer afterwards, so the caller has to copy, replace or drop it.
void CXVarCell::leaveLender() {
    if (previousBorrower)
        previousBorrower->nextBorrower = nextBorrower;
    else
        lender->borrowers = nextBorrower;
    if (nextBorrower) nextBorrower->previousBorrower = previousBorrower;
    lender = previousBorrower = nextBorrower = nullptr;
}

void CXVarCell::endSharing() {
    if (lender) leaveLender();
    while (borrowers) {
        CXVarCell *const borrower = borrowers;
        // Each borrower is unlinked before it copies, which also moves the loop on to the next
        // one.
        borrower->leaveLender();
        // The text is still this cell's, unchanged until this returns.
        if (!valueCopyExact(borrower->value, borrower->value.text)) {
            borrower->value.kind = VK_NONE;
            borrower->value.text = CXTextSpan();
        }
        borrower->changed();
    }
}

bool CXVarCell::shareResult(const CXEvalContext &context) {
    CXVarCell *const result = resultVariable;
    // Equal address, length, kind and number show that the context still carries the result
    // variable's value unchanged, so its text can be shared where assign would copy it.
    if (!result || result == this || context.kind != result->value.kind ||
        (context.kind != VK_TEXT && context.kind != VK_BOTH) || context.text.text != result->value.text.text ||
        context.text.length != result->value.text.length ||
        (context.kind == VK_BOTH && context.number != result->value.number))
        return false;
    return shareValueOf(*result);
}

// Used when this cell gives up its text: the first borrower inherits the buffer without a copy,
// and the other borrowers are pointed at that heir. Without borrowers nothing changes.
void CXVarCell::handOverText() {
    if (lender) leaveLender();
    CXVarCell *const heir = borrowers;
    if (!heir) return;
    heir->leaveLender();
    // The heir's text already lies in the buffer it now owns.
    std::swap(heir->value.buffer, value.buffer);
    // The heir's former buffer comes to this cell, which frees or reuses it like its own.
    std::swap(heir->value.bufferSize, value.bufferSize);
    heir->borrowers = borrowers;
    // The remaining borrowers stay linked to one another as they were; only their lender and the
    // head of the list change.
    for (CXVarCell *b = borrowers; b; b = b->nextBorrower) b->lender = heir;
    borrowers = nullptr;
    value.text = CXTextSpan();
}

// ---------------------------------------------------------------------------
// The table

bool CXVarCell::initArray(uint32_t n) {
    // Empties the cell's table first, so a call on an array loses its elements. n is rounded up to
    // a power of two starting from 1, so 5 gives 8 buckets and 0 gives 1.
    stopSharing();
    freeTable();
    uint32_t count = 1;
    while (count < n && count < 0x80000000u) count <<= 1;
    const size_t bytes = size_t(count) * sizeof(CXArrayEntry *);
    buckets = static_cast<CXArrayEntry **>(memAlloc(bytes));
    if (!buckets) return false;
    std::memset(buckets, 0, bytes);
    bucketCount = count;
    value.kind = VK_ARRAY;
    changed();
    return true;
}

// Entries are relinked, not reallocated, so pointers to them stay good. On failure the old table
// remains in use.
bool CXVarCell::growTable() {
    if (bucketCount >= 0x80000000u) return false;
    const uint32_t count = bucketCount * 2;
    const size_t bytes = size_t(count) * sizeof(CXArrayEntry *);
    CXArrayEntry **fresh = static_cast<CXArrayEntry **>(memAlloc(bytes));
    if (!fresh) return false;
    std::memset(fresh, 0, bytes);
    for (uint32_t b = 0; b < bucketCount; ++b) {
        CXArrayEntry *e = buckets[b];
        while (e) {
            CXArrayEntry *following = e->next;
            // One more hash bit now counts: going from 8 to 16 buckets, hash 11 moves from bucket
            // 3 to bucket 11, while hash 3 stays.
            CXArrayEntry *&head = fresh[e->hash & (count - 1)];
            e->next = head;
            head = e;
            e = following;
        }
    }
    memFree(buckets);
    buckets = fresh;
    bucketCount = count;
    return true;
}

// Moves the table over without copying elements; other is left without one. A scalar value held
// here is dropped, even when other has no table.
void CXVarCell::takeArray(CXVarCell &other) {
    if (&other == this) return;
    clear();
    buckets = other.buckets;
    bucketCount = other.bucketCount;
    elementCount = other.elementCount;
    keyBytes = other.keyBytes;
    if (buckets) value.kind = VK_ARRAY;
    // Cleared before freeTable, which then resets other's counts and kind without freeing the
    // entries that have just moved here.
    other.buckets = nullptr;
    other.freeTable();
    other.changed();
}

bool CXVarCell::copyArray(const CXVarCell &other) {
    if (&other == this) return true;
    clear();
    if (!other.buckets) return true;
    // The same number of buckets lets each entry go to the bucket it had, with no hash computed
    // again.
    if (!initArray(other.bucketCount)) return false;
    for (uint32_t b = 0; b < other.bucketCount; ++b) {
        for (const CXArrayEntry *from = other.buckets[b]; from; from = from->next) {
            CXArrayEntry *e = newEntry(from->keySpan(), from->hash);
            // A copy that fails midway leaves the elements copied so far in this cell.
            if (!e) return false;
            e->value.kind = from->value.kind;
            e->value.number = from->value.number;
            if (from->value.kind != VK_NUMBER && !valueCopyExact(e->value, from->value.text)) {
                deleteEntry(e);
                return false;
            }
            e->next = buckets[b];
            buckets[b] = e;
            ++elementCount;
            keyBytes += from->keyLength + 1;
        }
    }
    return true;
}

// A new element starts with no value. With create false the table is not changed, so the pointer
// returned is to an existing element or null.
CXArrayEntry *CXVarCell::findElement(CXTextSpan key, bool caseSensitive, bool create) {
    if (!buckets) return nullptr;
    const uint32_t hash = arrayKeyHash(key);
    for (CXArrayEntry *e = buckets[hash & (bucketCount - 1)]; e; e = e->next)
        if (sameKey(*e, key, hash, caseSensitive)) return e;
    if (!create) return nullptr;
    // A failed growth only makes the chains longer.
    if (elementCount > bucketCount) growTable();
    CXArrayEntry *e = newEntry(key, hash);
    if (!e) return nullptr;
    // The bucket is looked up after the growth, which changes the mask and may move the chains.
    CXArrayEntry *&head = buckets[hash & (bucketCount - 1)];
    e->next = head;
    head = e;
    ++elementCount;
    keyBytes += key.length + 1;
    changed();
    return e;
}

void CXVarCell::getKeys(CXEvalContext &context) const {
    if (!buckets) {
        context.copyText("", 0);
        return;
    }
    // keyBytes counts each key plus one byte, just what a line per key takes: ab and c need 3 + 2
    // = 5 bytes.
    const uint32_t total = keyBytes;
    char *out = context.getBuffer(total);
    if (!out) return;
    char *p = out;
    forEachElement([&p](const CXArrayEntry &e) {
        std::memcpy(p, e.key(), e.keyLength);
        p += e.keyLength;
        *p++ = '\n';
    });
    // The context may own this very cell; nothing of it is used below.
    context.setText(CXTextSpan(out, uint32_t(p - out)));
}

// ---------------------------------------------------------------------------
// Script operations

int CXVarCell::assign(CXEvalContext &context, CXTextSpan key, bool hasKey, bool notify,
                      bool append) {
    stopSharing();
    if (context.kind == VK_ARRAY) {
        // Arrays do not nest: a whole array cannot become an element.
        if (hasKey) return execFailed(568, 0, 0);
        CXVarCell *source = context.getArray();
        // Assigning an array to itself must skip the copy.
        if (source != this) {
            if (source)
                copyArray(*source);
            else
                clear();
        }
        changed();
        if (notify && traceActive && updateVariableHook) updateVariableHook(context, *this);
        return 1;
    }

    CXValue *target = &value;
    // A $ variable has no elements, so its key is ignored and the scalar value is set.
    if (!hasKey || dollarName) {
        if (buckets) {
            // The value may be one of the elements about to be freed.
            if (!context.isTextInBuffer()) context.copyToBuffer();
            freeTable();
        }
    } else {
        // The first element turns a scalar into an array with 8 buckets.
        if (!buckets && !initArray(8)) return 0;
        CXArrayEntry *e = findElement(key, context.caseSensitive, true);
        if (!e) return 0;
        target = &e->value;
        // Needed when a table already exists, as initArray sets the kind for a fresh one alone.
        value.kind = VK_ARRAY;
    }

    // Sharing the result variable's text is tried for a plain replacement of the whole value;
    // elements and appends go straight to valueAssign. 0 means that memory ran out.
    if (!(target == &value && !append && shareResult(context)) && !valueAssign(*target, context, append))
        return 0;
    const uint32_t before = version;
    changed();
    // An append leaves the text before it as it was, and so what scans of
    // that text found.
    if (append && target == &value) {
        if (zeroFreeVersion == before) zeroFreeVersion = version;
        if (quoteFree.version == before) quoteFree.version = version;
        if (tokenPlain.version == before) tokenPlain.version = version;
    }

    if (target == &value && environmentName) setEnvironment();

    const bool showInBox = messageBoxPutHook && messageBoxName;
    const bool report = notify && traceActive && updateVariableHook;
    // After an append the context holds just the piece added, while the hooks are to see the whole
    // new value.
    if (append && (showInBox || report)) valueToContext(*target, context, false);
    if (showInBox) messageBoxPutHook(context);
    if (report) updateVariableHook(context, *this);
    return 1;
}

bool CXVarCell::lacksZeroByte(uint32_t from, uint32_t to) {
    const char *const t = getText().text;
    // zeroFreeLength is the length of the leading part known to hold no NUL, for one version of
    // the text; another version starts again from 0.
    if (zeroFreeVersion != version) {
        zeroFreeVersion = version;
        zeroFreeLength = 0;
    }
    if (to <= zeroFreeLength || from >= to) return true;
    // A range beyond the known part is scanned by itself and not remembered, as the gap before it
    // is unread.
    if (from > zeroFreeLength) return !std::memchr(t + from, 0, to - from);
    // The scan goes on where the known part ends. For ab, NUL, cd, asking for 0 to 5 stops at 2
    // and gives false; asking for 0 to 2 afterwards is answered without a scan, and 3 to 5 is
    // scanned separately.
    const void *zero = std::memchr(t + zeroFreeLength, 0, to - zeroFreeLength);
    zeroFreeLength = zero ? uint32_t(static_cast<const char *>(zero) - t) : to;
    return !zero;
}

template <class Stops>
bool CXVarCell::plainEnd(PlainStretch &stretch, uint32_t rs, uint32_t re, uint32_t &from, Stops holdsStop) {
    // Finds a start, returned in from, such that the text from there to re holds no stop
    // character, reading as little as possible. False means that the last unread line has one; the
    // caller must then look at the range in full.
    const char *const t = getText().text;
    // The remembered stretch helps if it belongs to this version and touches or overlaps the
    // range.
    const bool known = stretch.version == version && stretch.from <= re && stretch.to >= rs;
    if (known && stretch.to >= re) {
        from = stretch.from > rs ? stretch.from : rs;
        return true;
    }
    // The last line of what is not known yet is read: a line end closing
    // the range ends that line.
    const uint32_t floor = known ? stretch.to : rs;
    uint32_t lineStart = floor;
    if (re > floor + 1) {
        // The search leaves out byte re - 1, so a closing line end is not taken for the start of
        // an empty last line. In the text a, LF, b, LF with range 0 to 4 it finds the LF at 1, so
        // the line starts at 2.
        const void *lf = memrchr(t + floor, '\n', size_t(re - 1 - floor));
        if (lf) lineStart = uint32_t(static_cast<const char *>(lf) - t) + 1;
    }
    if (holdsStop(t, lineStart, re)) return false;
    if (known && lineStart == floor) {
        // The line goes on from the stretch known.
        stretch.to = re;
        from = stretch.from > rs ? stretch.from : rs;
        return true;
    }
    // Remembered if the part read begins at a real line start. When rs lies in mid-line the answer
    // holds for this call, but the beginning of that line has not been read.
    if (lineStart == 0 || t[lineStart - 1] == '\n') {
        stretch.version = version;
        stretch.from = lineStart;
        stretch.to = re;
    }
    from = lineStart;
    return true;
}

// Quotes are the stop here, so that a range can be split at its end without regard for quoted
// text.
bool CXVarCell::quoteFreeEnd(uint32_t rs, uint32_t re, uint32_t &from) {
    return plainEnd(quoteFree, rs, re, from, [](const char *t, uint32_t a, uint32_t b) {
        return memrchr(t + a, '"', b - a) != nullptr;
    });
}

bool CXVarCell::tokenPlainEnd(uint32_t rs, uint32_t re, uint32_t &from) {
    return plainEnd(tokenPlain, rs, re, from, [](const char *t, uint32_t a, uint32_t b) {
        for (uint32_t i = a; i < b; ++i) {
            // Quotes, comments and continuations influence how the text around them is read, so a
            // stretch that holds one is refused.
            const uint8_t c = charClass[uint8_t(t[i])];
            if (c == TC_QUOTE || c == TC_COMMENT || c == TC_CONTINUATION) return true;
            // "--" starts a comment; the byte before a is looked at too,
            // which at worst refuses a stretch that would have done.
            if (c == TC_MINUS && i > 0 && t[i - 1] == '-') return true;
        }
        return false;
    });
}

void CXVarCell::setEnvironment() {
    // The environment holds text, so a number is formatted with a fresh context's default format,
    // and the variable keeps that text beside the number.
    if (value.kind == VK_NUMBER) {
        CXEvalContext format;
        valueNumberToText(value, format);
    }
    const CXTextSpan text = getText();
    // The name without its $; std::string supplies the NUL that the C interface needs.
    const std::string variable(name.text + 1, name.length - 1);
    const std::string contents(text.text, text.length);
    osSetEnv(variable.c_str(), contents.c_str());
}

// With hasKey the context brings the key in and takes the element's value out, empty if there is
// no such element.
int CXVarCell::evalValue(CXEvalContext &context, bool hasKey) {
    // A context that owns this cell would free it on taking the value.
    const bool ownedByContext = context.getArray() == this && context.ownsArrayValue();
    if (hasKey) {
        context.ensureText();
        const CXTextSpan key =
            (context.kind == VK_TEXT || context.kind == VK_BOTH) ? context.text : CXTextSpan();
        const CXArrayEntry *e = findElement(key, context.caseSensitive, false);
        if (!e)
            context.setEmpty();
        else
            valueToContext(e->value, context, ownedByContext);
        return 1;
    }
    // A whole array is handed over as a reference to this cell, with the ownership the context
    // already had; scalars are borrowed unless the context owns the cell.
    if (value.kind == VK_ARRAY)
        context.setArray(this, ownedByContext);
    else
        valueToContext(value, context, ownedByContext);
    return 1;
}

void CXVarCell::remove(CXEvalContext &context, bool hasKey) {
    if (hasKey) {
        if (!buckets) return;
        context.ensureText();
        const CXTextSpan key =
            (context.kind == VK_TEXT || context.kind == VK_BOTH) ? context.text : CXTextSpan();
        const uint32_t hash = arrayKeyHash(key);
        // Walking with a pointer to the link lets the first entry of a chain be unhooked in the
        // same way as a later one.
        for (CXArrayEntry **link = &buckets[hash & (bucketCount - 1)]; *link; link = &(*link)->next) {
            CXArrayEntry *e = *link;
            if (!sameKey(*e, key, hash, context.caseSensitive)) continue;
            *link = e->next;
            --elementCount;
            keyBytes -= e->keyLength + 1;
            // The context may be borrowing the very text about to be freed, so it is emptied
            // first.
            if (inside(context.text.text, e->value.buffer, e->value.bufferSize)) context.clear();
            deleteEntry(e);
            changed();
            return;
        }
        return;
    }
    if (inside(context.text.text, value.buffer, value.bufferSize)) context.clear();
    clear();
    // clear keeps the buffer for reuse, and it has also settled any cells that borrowed from it,
    // so it can be freed now.
    memFree(value.buffer);
    value.buffer = nullptr;
    value.bufferSize = 0;
    if (environmentName) {
        const std::string variable(name.text + 1, name.length - 1);
        osUnsetEnv(variable.c_str());
    }
}

// ---------------------------------------------------------------------------
// Array record
//
//   header   4       bits 0-29 element count; bit 30: value lengths are 32-bit;
//                    bit 31: keys and values are scrambled
//   per element:
//     L      1       key bytes + 1, at most 255
//     key    L       the key and its NUL
//     V      2 or 4  value bytes (4 with bit 30)
//     value  V       the value text, no terminator
//
// Elements are written bucket by bucket from 0, each chain from its front.

StreamStatus CXVarCell::saveArray(CXStream *stream) const {
    // A variable without a table is written as a record with count 0. In a narrow record without
    // scrambling, key ab with value xyz takes 9 bytes: length 3, ab and NUL, two length bytes,
    // then xyz.
    if (!buckets) return streamWriteUint32(0, stream);
    if (elementCount > RECORD_COUNT_MASK) return IO_ERROR;
    std::string scratch;
    bool wide = false;
    // One value above 65535 bytes makes the length fields of the entire record 32 bits wide, so
    // this must be known before the header goes out.
    forEachElement([&](const CXArrayEntry &e) {
        if (valueText(e.value, scratch).length > 65535) wide = true;
    });
    const bool scrambled = stringScrambleKey != nullptr;
    uint32_t header = elementCount;
    if (wide) header |= RECORD_WIDE;
    if (scrambled) header |= RECORD_SCRAMBLED;
    StreamStatus status = streamWriteUint32(header, stream);

    for (uint32_t b = 0; b < bucketCount && status == IO_NORMAL; ++b) {
        for (const CXArrayEntry *e = buckets[b]; e && status == IO_NORMAL; e = e->next) {
            // Longer keys are cut to 254 bytes, so that with the NUL the length fits in one byte
            // as 255.
            const uint32_t keyLength = e->keyLength < RECORD_KEY_MAX ? e->keyLength : RECORD_KEY_MAX;
            status = streamWriteUint8(uint8_t(keyLength + 1), stream);
            if (status != IO_NORMAL) break;
            if (scrambled) {
                status = writeScrambled(CXTextSpan(e->key(), keyLength), keyLength + 1, stream);
            } else {
                char key[RECORD_KEY_MAX + 1];
                std::memcpy(key, e->key(), keyLength);
                key[keyLength] = '\0';
                status = streamWrite(key, 1, keyLength + 1, stream);
            }
            if (status != IO_NORMAL) break;
            const CXTextSpan text = valueText(e->value, scratch);
            status = wide ? streamWriteUint32(text.length, stream)
                          : streamWriteUint16(uint16_t(text.length), stream);
            // An empty value has no bytes to write; after an error, continue ends both loops
            // through their status tests.
            if (status != IO_NORMAL || text.length == 0) continue;
            status = scrambled ? writeScrambled(text, text.length, stream)
                               : streamWrite(text.text, 1, text.length, stream);
        }
    }
    return status;
}

// Elements read join the end of their bucket's chain: the record lists
// each chain in order, so what is read saves in the order it was read.
CXArrayEntry *CXVarCell::loadElement(const char *key, uint32_t keyLength) {
    const CXTextSpan span(key, keyLength);
    const uint32_t hash = arrayKeyHash(span);
    // Case matters here, so keys that differ in case stay separate elements. A key that comes
    // twice returns the first entry, and the later value replaces the earlier.
    for (CXArrayEntry *e = buckets[hash & (bucketCount - 1)]; e; e = e->next)
        if (sameKey(*e, span, hash, true)) return e;
    if (elementCount > bucketCount) growTable();
    CXArrayEntry *e = newEntry(span, hash);
    if (!e) return nullptr;
    // The tail is looked up after the growth, as that changes the table.
    CXArrayEntry **tail = &buckets[hash & (bucketCount - 1)];
    while (*tail) tail = &(*tail)->next;
    e->next = nullptr;
    *tail = e;
    ++elementCount;
    keyBytes += keyLength + 1;
    return e;
}

StreamStatus CXVarCell::loadArray(CXStream *stream) {
    // The old value is gone even if reading fails. After a later error the elements already read
    // stay in the cell, and the status tells the caller that the record is incomplete.
    clear();
    uint32_t header;
    StreamStatus status = streamReadUint32(header, stream);
    if (status != IO_NORMAL) return status;
    const uint32_t count = header & RECORD_COUNT_MASK;
    const bool wide = (header & RECORD_WIDE) != 0;
    const char *const key = (header & RECORD_SCRAMBLED) ? stringScrambleKey : nullptr;
    if (count == 0) return IO_NORMAL;

    // Every element takes at least its key length, a one-byte key and its
    // value length: the table is sized by what can really follow.
    uint32_t left = 0;
    const bool bounded = osStreamRemaining(stream, left);
    const uint32_t smallest = wide ? 6 : 4;
    uint32_t expected = count;
    // A count of 1000 narrow elements with 40 bytes left gives 40 / 4 = 10 expected elements and
    // so 16 buckets.
    if (bounded && expected > left / smallest) expected = left / smallest;
    if (!bounded && expected > UNBOUNDED_BUCKETS) expected = UNBOUNDED_BUCKETS;
    if (!initArray(bucketCountFor(expected))) return IO_ERROR;

    for (uint32_t i = 0; i < count; ++i) {
        uint8_t length;
        if ((status = streamReadUint8(length, stream)) != IO_NORMAL) break;
        // The length includes the key's NUL, so even an empty key has 1; 0 cannot occur in a
        // well-formed record.
        if (length == 0) {
            status = IO_ERROR;
            break;
        }
        char keyBytesRead[256];
        if ((status = readExactly(keyBytesRead, length, stream)) != IO_NORMAL) break;
        if (key) descrambleWithKey(keyBytesRead, key, length);
        uint32_t size;
        if (wide) {
            status = streamReadUint32(size, stream);
        } else {
            uint16_t shortSize;
            status = streamReadUint16(shortSize, stream);
            size = shortSize;
        }
        if (status != IO_NORMAL) break;
        const uint32_t consumed = 1 + uint32_t(length) + (wide ? 4 : 2);
        if (bounded) {
            left = left > consumed ? left - consumed : 0;
            // A value longer than what remains is reported as the end of the data before a buffer
            // is allocated for it.
            if (size > left) {
                status = IO_EOF;
                break;
            }
            left -= size;
        }
        char *bytes;
        if ((status = readValueBytes(bytes, size, bounded, stream)) != IO_NORMAL) break;
        if (key && bytes) descrambleBuffer(bytes, key, size);
        // The NUL counted in the record is not part of the key.
        CXArrayEntry *e = loadElement(keyBytesRead, uint32_t(length) - 1);
        if (!e) {
            memFree(bytes);
            status = IO_ERROR;
            break;
        }
        // For a repeated key the entry still holds the earlier value; for a new one this frees
        // nothing.
        memFree(e->value.buffer);
        e->value.kind = VK_TEXT;
        // The entry takes over the buffer from readValueBytes, which must not be freed here
        // afterwards.
        e->value.buffer = bytes;
        e->value.bufferSize = size;
        e->value.text = CXTextSpan(bytes ? bytes : "", size);
        e->value.number = 0.0;
    }
    changed();
    return status;
}

// setObjectProperties is left out until objects have properties to set.

void CXVarCell::splitBracketKeys() {
    if (!buckets) return;
    // The entries are collected first, as moving one while walking the table would change the
    // chains underfoot.
    std::vector<CXArrayEntry *> moving;
    forEachElement([&moving](const CXArrayEntry &e) {
        const char *open = static_cast<const char *>(std::memchr(e.key(), '[', e.keyLength));
        if (!open) return;
        const uint32_t at = uint32_t(open - e.key());
        if (std::memchr(open + 1, ']', e.keyLength - at - 1))
            moving.push_back(const_cast<CXArrayEntry *>(&e));
    });
    for (CXArrayEntry *e : moving) {
        const char *k = e->key();
        const uint32_t open = uint32_t(static_cast<const char *>(std::memchr(k, '[', e->keyLength)) - k);
        // Searches from the end, so the last bracket closes: set[a[1]] gives set name set and key
        // a[1]. The test above guarantees that there is a bracket to stop at.
        uint32_t close = e->keyLength - 1;
        while (k[close] != ']') --close;
        // Set names are stored as C strings: a name reaches only to its
        // first NUL, as it will read back.
        const CXTextSpan setName(k, uint32_t(strnlen(k, open)));
        const CXTextSpan inner(k + open + 1, close - open - 1);

        // An empty set name means this (the default) set itself.
        CXVarCell *target = setName.length ? nullptr : this;
        // Sets are the cells chained through next, and their names are compared without regard to
        // case.
        for (CXVarCell *c = next; c && !target; c = c->next)
            if (c->name.length == setName.length && equalNoCase(c->name.text, setName.text, setName.length))
                target = c;
        if (!target) {
            // Owned by the chain, as every custom property set is.
            target = new CXVarCell(setName, true);
            target->next = next;
            next = target;
        }
        if (!target->buckets && !target->initArray(8)) continue;
        // An element of that name in the set is reused, and its value is overwritten. For the
        // default set this may grow the table, but the collected entries stay where they are.
        CXArrayEntry *to = target->findElement(inner, false, true);
        if (!to || to == e) continue;
        // The element's text moves over with its buffer.
        memFree(to->value.buffer);
        to->value = e->value;
        // Resets the old value so that deleteEntry does not free the buffer that has moved.
        e->value = CXValue();
        target->changed();

        const uint32_t hash = e->hash;
        // The bucket is computed here, after the insertion above, because growth may have changed
        // the mask.
        for (CXArrayEntry **link = &buckets[hash & (bucketCount - 1)]; *link; link = &(*link)->next) {
            if (*link != e) continue;
            *link = e->next;
            --elementCount;
            keyBytes -= e->keyLength + 1;
            deleteEntry(e);
            break;
        }
    }
    changed();
}

// ---------------------------------------------------------------------------
// Global variables

namespace {
void pushGlobal(CXVarCell *cell) {
    // The list owns its cells, and a new one goes to the front.
    cell->next = globalVariables;
    globalVariables = cell;
}
}  // namespace

// CXresult and CXdialogdata are kept out of the list, so a lookup by name does not find them; msg
// and each are in it.
void createSpecialVariables() {
    resultVariable = new CXVarCell(CXTextSpan("CXresult"), false);
    dialogDataVariable = new CXVarCell(CXTextSpan("CXdialogdata"), false);
    messageBoxVariable = new CXVarCell(CXTextSpan("msg"), false);
    pushGlobal(messageBoxVariable);
    eachVariable = new CXVarCell(CXTextSpan("each"), false);
    pushGlobal(eachVariable);
}

// Does not look for an existing variable: a second one of the same name is put in front and hides
// the first from lookups.
CXVarCell *addGlobalVariable(CXTextSpan name, CXTextSpan text) {
    CXVarCell *cell = new CXVarCell(name, true);
    cell->setText(text);
    pushGlobal(cell);
    return cell;
}

CXVarCell *findGlobalVariable(CXTextSpan name) {
    // A linear walk that ignores case; the first match is the one most recently added.
    for (CXVarCell *c = globalVariables; c; c = c->next) {
        const CXTextSpan n = c->getName();
        if (n.length == name.length && equalNoCase(n.text, name.text, name.length)) return c;
    }
    return nullptr;
}

// The name is copied, so the caller's text may go away. A new variable starts without a value.
CXVarCell *findOrCreateGlobalVariable(CXTextSpan name) {
    if (CXVarCell *found = findGlobalVariable(name)) return found;
    CXVarCell *cell = new CXVarCell(name, true);
    pushGlobal(cell);
    return cell;
}

void deleteGlobalVariables() {
    while (globalVariables) {
        CXVarCell *cell = globalVariables;
        // The head moves on before the cell is deleted, as the link is inside it.
        globalVariables = cell->next;
        delete cell;
    }
    // These two are not in the list and have to be deleted separately.
    delete resultVariable;
    delete dialogDataVariable;
    resultVariable = dialogDataVariable = nullptr;
    // Their cells went with the list, so the pointers are just reset.
    messageBoxVariable = eachVariable = nullptr;
}
