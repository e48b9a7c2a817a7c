// Chunk text ranges and the actions on them: the byte range that the line,
// item, word, token and character clauses select inside a text, the value
// of a chunk, putting text into, before or after it, deleting it, and
// counting units.
#include "CXChunk.h"

#include "CXCard.h"
#include "CXCodes.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXField.h"
#include "CXGlobals.h"
#include "CXGroup.h"
#include "CXHttpURL.h"
#include "CXPropertyTable.h"
#include "CXRandom.h"
#include "CXScriptPoint.h"
#include "CXStack.h"
#include "CXStackRing.h"
#include "CXStartup.h"
#include "CXVarCell.h"
#include "CXVarref.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Besides fields, the objects whose text chunks name: their text property.
bool holdsText(uint16_t type) {
    return type == CT_BUTTON || type == CT_IMAGE || type == CT_AUDIO_CLIP || type == CT_VIDEO_CLIP;
}

}  // namespace

namespace {

// The objects whose removal (delete or cut) is under way: their delete
// messages run scripts, and a handler that deletes the object again is
// refused (execution error 313) rather than taking it out twice.
std::vector<const CXObject *> removing;

class RemovalGuard {
public:
    explicit RemovalGuard(const CXObject *object) { removing.push_back(object); }
    ~RemovalGuard() { removing.pop_back(); }
    RemovalGuard(const RemovalGuard &) = delete;
    RemovalGuard &operator=(const RemovalGuard &) = delete;
};

bool beingRemoved(const CXObject *object) {
    return std::find(removing.begin(), removing.end(), object) != removing.end();
}

// ---------------------------------------------------------------------------
// Clause values

// The text clauses in the order they apply (the outermost first), with the
// error each appends when it fails.
enum TextSlot : int { TS_LINE = 0, TS_ITEM = 1, TS_WORD = 2, TS_TOKEN = 3, TS_CHARACTER = 4 };
constexpr int TEXT_SLOTS = 5;

struct TextSlotInfo {
    CXChunkClause *CXChunk::*slot;
    uint16_t failure;
};
const TextSlotInfo textSlots[TEXT_SLOTS] = {
    {&CXChunk::line, 64}, {&CXChunk::item, 63}, {&CXChunk::word, 71},
    {&CXChunk::token, 70}, {&CXChunk::character, 60},
};

// Extents are clamped here: no text is longer, so a larger value acts as
// the text's end, and the arithmetic below stays far inside int64_t.
constexpr double EXTENT_LIMIT = 17179869184.0;  // 2^34

// A clause with its expressions evaluated and rounded.
struct ClauseValue {
    bool present = false;
    int32_t mode = CM_NONE;
    int64_t first = 0;  // expression and range modes
    int64_t last = 0;   // range end
};

// Evaluates one extent expression: rounded half away from zero and clamped;
// NaN and non-numbers fail with code.
bool extentNumber(CXExpression *expression, CXEvalContext &context, const CXExpression &at,
                  uint16_t code, int64_t &out) {
    CXEvalContext value(context);
    if (!expression || !expression->eval(value)) return execFailed(code, at.line, at.column);
    double number = 0.0;
    if (!value.getReal(number, at.line, at.column, code)) return false;
    if (std::isnan(number)) return execFailed(code, at.line, at.column);
    number = std::round(number);
    if (number > EXTENT_LIMIT) number = EXTENT_LIMIT;
    if (number < -EXTENT_LIMIT) number = -EXTENT_LIMIT;
    out = int64_t(number);
    return true;
}

bool evalClause(const CXChunkClause &clause, CXEvalContext &context, const CXExpression &at,
                ClauseValue &value) {
    value.present = true;
    value.mode = clause.mode;
    if (clause.mode == CM_EXPRESSION)
        return extentNumber(clause.start, context, at, 62, value.first);
    if (clause.mode == CM_RANGE)
        return extentNumber(clause.start, context, at, 67, value.first) &&
               extentNumber(clause.end, context, at, 66, value.last);
    return true;
}

// Evaluates every text clause's expressions before any text is scanned:
// they may run scripts that change the variable the text comes from.
bool evalClauses(CXChunk &chunk, CXEvalContext &context, ClauseValue (&values)[TEXT_SLOTS]) {
    for (int i = 0; i < TEXT_SLOTS; ++i) {
        const CXChunkClause *clause = chunk.*textSlots[i].slot;
        if (!clause) continue;
        if (!evalClause(*clause, context, chunk, values[i])) return chunk.execError(textSlots[i].failure);
    }
    return true;
}

// Whether the extent depends on the number of units.
bool needsCount(const ClauseValue &v) {
    switch (v.mode) {
    case CT_LAST:
    case CT_MIDDLE:
    case CT_ANY:
        return true;
    case CM_EXPRESSION:
        return v.first < 0;
    case CM_RANGE:
        return v.first < 0 || v.last < 0;
    default:
        return false;
    }
}

// The zero-based start and the count of a clause over n units.
void extentOf(const ClauseValue &v, int64_t n, int64_t &start, int64_t &count) {
    count = 1;
    switch (v.mode) {
    case CT_LAST:
        start = n - 1;
        break;
    case CT_MIDDLE:
        start = n / 2;
        break;
    case CT_ANY:
        start = randomInteger(int32_t(n < INT32_MAX ? n : INT32_MAX));
        break;
    case CM_EXPRESSION:
        start = v.first < 0 ? v.first + n : v.first - 1;
        break;
    case CM_RANGE: {
        start = v.first < 0 ? v.first + n : v.first - 1;
        const int64_t end = v.last < 0 ? v.last + n + 1 : v.last;
        count = end - start;
        break;
    }
    default:
        if (v.mode >= CT_FIRST && v.mode <= CT_TENTH) {
            start = v.mode - CT_FIRST;
            break;
        }
        std::fputs("CXChunk: ERROR bad extents\n", stderr);
        start = 0;
        break;
    }
    if (start < 0) {
        count += start;
        start = 0;
    }
    if (count < 0) count = 0;
}

// ---------------------------------------------------------------------------
// Units

inline bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Lines or items of t[from, to): one more than the delimiters that are not
// the last byte (so the empty text has one).
int64_t countDelimited(const char *t, uint32_t from, uint32_t to, char delimiter) {
    int64_t n = 1;
    const char *p = t + from;
    const char *const end = t + to;
    while (p < end) {
        const char *hit = static_cast<const char *>(std::memchr(p, delimiter, size_t(end - p)));
        if (!hit) break;
        p = hit + 1;
        if (p < end) ++n;
    }
    return n;
}

// Steps over up to k delimiters from pos; found tells how many there were.
uint32_t skipDelimited(const char *t, uint32_t pos, uint32_t to, char delimiter, int64_t k,
                       int64_t &found) {
    found = 0;
    while (found < k) {
        const char *hit =
            static_cast<const char *>(std::memchr(t + pos, delimiter, size_t(to - pos)));
        if (!hit) break;
        pos = uint32_t(hit - t) + 1;
        ++found;
    }
    return pos;
}

// The end of count units starting at pos: at the last one's delimiter, or
// at to.
uint32_t takeDelimited(const char *t, uint32_t pos, uint32_t to, char delimiter, int64_t count) {
    if (count <= 0) return pos;
    for (int64_t k = 1;; ++k) {
        const char *hit =
            static_cast<const char *>(std::memchr(t + pos, delimiter, size_t(to - pos)));
        if (!hit) return to;
        if (k == count) return uint32_t(hit - t);
        pos = uint32_t(hit - t) + 1;
    }
}

uint32_t skipBlanks(const char *t, uint32_t p, uint32_t to) {
    while (p < to && isBlank(t[p])) ++p;
    return p;
}

// The end of the word starting at p (not a blank): a run of non-blanks, or
// from a double quote through the next one, stopping before a line end.
uint32_t wordEnd(const char *t, uint32_t p, uint32_t to) {
    if (t[p] == '"') {
        uint32_t q = p + 1;
        while (q < to && t[q] != '"' && t[q] != '\n') ++q;
        return (q < to && t[q] == '"') ? q + 1 : q;
    }
    while (p < to && !isBlank(t[p])) ++p;
    return p;
}

int64_t countWords(const char *t, uint32_t from, uint32_t to) {
    int64_t n = 0;
    for (uint32_t p = skipBlanks(t, from, to); p < to; p = skipBlanks(t, p, to)) {
        p = wordEnd(t, p, to);
        ++n;
    }
    return n;
}

// Bytes of text tokenized at a time: a window runs on to the next line end,
// since no token, comment or continuation reaches past one.
constexpr uint32_t TOKEN_WINDOW = 65536;

// Calls f(start, end) with the offsets of each script token of t[from, to)
// until it answers false; false when f stopped or the tokens ended before
// to (a zero byte ends them, as it ends a script).
template <class F>
bool tokensIn(const char *t, uint32_t from, uint32_t to, F &f) {
    CXScriptPoint point(CXTextSpan(t + from, to - from));
    const char *const base = point.getCurrent();
    for (;;) {
        const int spaced = point.skipSpace();
        if (spaced == PS_EOF) break;
        if (spaced == PS_EOL) {
            if (point.skipLine() == PS_EOF) break;
            continue;
        }
        const uint32_t start = uint32_t(point.getCurrent() - base);
        TokenClass tokenClass;
        point.nextToken(tokenClass);
        const uint32_t end = uint32_t(point.getCurrent() - base);
        if (end <= start) return false;
        if (!f(from + start, from + end)) return false;
    }
    return point.getCurrent() == base + (to - from);
}

// Calls f(start, end) with the offsets of each script token of t[from, to)
// until it answers false.  Line ends and comments are skipped; a quoted
// literal left open runs to its line end.  The text is tokenized window by
// window, so that finding the first tokens copies only the lines they are
// in, not the whole rest of the text.
template <class F>
void forEachToken(const char *t, uint32_t from, uint32_t to, F f) {
    ++errorSuppressCount;
    while (from < to) {
        uint32_t stop = to;
        if (to - from > TOKEN_WINDOW) {
            const void *lf = std::memchr(t + from + TOKEN_WINDOW, '\n', to - from - TOKEN_WINDOW);
            if (lf) stop = uint32_t(static_cast<const char *>(lf) - t) + 1;
        }
        if (!tokensIn(t, from, stop, f)) break;
        from = stop;
    }
    --errorSuppressCount;
}

int64_t countTokens(const char *t, uint32_t from, uint32_t to) {
    int64_t n = 0;
    forEachToken(t, from, to, [&](uint32_t, uint32_t) {
        ++n;
        return true;
    });
    return n;
}

// The cache keys of units other than lines: the unit and its delimiter.
uint32_t unitKey(int32_t type, char delimiter) { return uint32_t(type) << 8 | uint8_t(delimiter); }

// ---------------------------------------------------------------------------
// Ranges

// Bytes a padded text may grow to, leaving the buffers' rounding room.
constexpr uint64_t TEXT_LIMIT = UINT32_MAX - 1024;

// The range the clauses select in a text, and what padding the text needs
// for it (padLines line ends, then padItems delimiters, inserted at padAt;
// the range is then empty, right behind them).  Line and item starts are
// kept (in the padded text) for the position caches: a put inside the
// range leaves everything before it alone.
struct UnitStart {
    bool known = false;
    uint32_t base = 0;   // where the units are counted from (items: their line)
    uint32_t index = 0;  // one-based
    uint32_t start = 0;
};

struct TextRange {
    uint32_t start = 0;
    uint32_t end = 0;
    uint32_t padAt = 0;
    uint32_t padLines = 0;
    uint32_t padItems = 0;
    UnitStart line;
    UnitStart item;

    uint32_t padTotal() const { return padLines + padItems; }
};

struct RangeRequest {
    const ClauseValue *values;
    CXTextSpan text;
    char delimiter;
    CXVarCell *cell;  // whose text this is, for the position caches; may be null
    bool pad;
    bool forDelete;
};

bool present(const RangeRequest &q, int slot) { return q.values[slot].present; }

// The extent of a clause over the units of t[from, to), counted only when
// the extent needs their number.
template <class Count>
void extentIn(const ClauseValue &v, Count countUnits, int64_t &start, int64_t &count) {
    extentOf(v, needsCount(v) ? countUnits() : 0, start, count);
}

// Lines or items: the shared scan.  On return [rs, re) is the unit range;
// missing is the number of units that were not there.
struct DelimitedScan {
    uint32_t pos;
    uint32_t end;
    int64_t missing;
    int64_t index;  // one-based number of the first unit; 0 when none is selected
    bool indexKnown = true;  // false: some unit is selected, its number not counted
};

// Whether the clause selects count units starting back units from the end
// (last, a negative position, a range of negative positions in order).
bool countedFromEnd(const ClauseValue &v, int64_t &back, int64_t &count) {
    count = 1;
    if (v.mode == CT_LAST) {
        back = 1;
        return true;
    }
    if (v.mode == CM_EXPRESSION && v.first < 0) {
        back = -v.first;
        return true;
    }
    if (v.mode == CM_RANGE && v.first < 0 && v.last < 0 && v.first <= v.last) {
        back = -v.first;
        count = v.last - v.first + 1;
        return true;
    }
    return false;
}

// The start of the unit back units from the end of t[rs, re) (back = 1:
// the last one) for units that never reach past a line end (words and
// tokens): the lines, each with its line end, are counted from the end
// with count(from, to), and the unit is found in its line with nth(from,
// to, k) (the k-th there, from 1), so that the text before its line is
// never read.  False when there are fewer units, or when count answers -1
// (the units of that line cannot be counted on their own).
template <class Count, class Nth>
bool unitFromEndByLines(const char *t, uint32_t rs, uint32_t re, int64_t back, Count count, Nth nth,
                        uint32_t &start) {
    uint32_t to = re;
    for (;;) {
        uint32_t from = rs;
        if (to > rs + 1) {
            const void *lf = memrchr(t + rs, '\n', size_t(to - 1 - rs));
            if (lf) from = uint32_t(static_cast<const char *>(lf) - t) + 1;
        }
        const int64_t n = count(from, to);
        if (n < 0) return false;
        if (n >= back) {
            start = nth(from, to, n - back + 1);
            return true;
        }
        back -= n;
        if (from == rs) return false;
        to = from;
    }
}

// The start of the unit m units from the end of t[rs, re) (m = 1: the last
// one), found by scanning back from the end, so that the text before it is
// never read.  A closing delimiter starts no unit.  False when there are
// fewer than m units: then the extent depends on their number.
bool unitFromEnd(const char *t, uint32_t rs, uint32_t re, char delimiter, int64_t m, uint32_t &start) {
    uint32_t p = re;
    if (p > rs && t[p - 1] == delimiter) --p;
    for (int64_t found = 0; found < m; ++found) {
        const void *hit = memrchr(t + rs, delimiter, size_t(p - rs));
        if (!hit) {
            if (found != m - 1) return false;
            start = rs;
            return true;
        }
        p = uint32_t(static_cast<const char *>(hit) - t);
    }
    start = p + 1;
    return true;
}

// scanDelimited for an extent counted from the end (last, a negative
// position, a range of negative positions) whose first unit exists: the
// units are found from the end without counting them.  The number of the
// first unit stays unknown, so no position is remembered.  False for any
// other extent.
bool scanFromEnd(const char *t, const ClauseValue &v, uint32_t rs, uint32_t re, char delimiter,
                 DelimitedScan &scan) {
    int64_t back, count;
    if (!countedFromEnd(v, back, count)) return false;
    uint32_t start;
    if (!unitFromEnd(t, rs, re, delimiter, back, start)) return false;
    scan.pos = start;
    scan.end = takeDelimited(t, start, re, delimiter, count);
    scan.missing = 0;
    scan.index = 1;
    scan.indexKnown = false;
    return true;
}

DelimitedScan scanDelimited(const RangeRequest &q, const ClauseValue &v, uint32_t rs, uint32_t re,
                            char delimiter, bool cacheLines, uint32_t key) {
    const char *t = q.text.text;
    DelimitedScan scan;
    if (scanFromEnd(t, v, rs, re, delimiter, scan)) return scan;
    int64_t start, count;
    extentIn(v, [&] { return countDelimited(t, rs, re, delimiter); }, start, count);
    uint32_t pos = rs;
    int64_t found = 0;
    uint32_t cachedIndex, cachedOffset;
    const bool cached =
        q.cell && (cacheLines ? q.cell->getLineCache(cachedIndex, cachedOffset)
                              : q.cell->getUnitCache(key, rs, cachedIndex, cachedOffset));
    if (cached && cachedIndex <= start + 1 && cachedOffset >= rs && cachedOffset <= re) {
        pos = cachedOffset;
        found = int64_t(cachedIndex) - 1;
    }
    int64_t more = 0;
    pos = skipDelimited(t, pos, re, delimiter, start - found, more);
    found += more;
    scan.missing = start - found;
    scan.index = start + 1;
    if (scan.missing) {
        scan.pos = scan.end = re;
        return scan;
    }
    if (q.cell && scan.index <= UINT32_MAX) {
        if (cacheLines)
            q.cell->setLineCache(uint32_t(scan.index), pos);
        else
            q.cell->setUnitCache(key, rs, uint32_t(scan.index), pos);
    }
    scan.pos = pos;
    scan.end = takeDelimited(t, pos, re, delimiter, count);
    if (count == 0) scan.index = 0;  // nothing selected: nothing to delete or keep
    return scan;
}

// What a step of the range computation leaves: the range narrowed to its
// units for the next clause, the final range (a delete ends at its
// innermost clause), or a failure after the clause's error.
enum RangeStep { RANGE_NARROWED, RANGE_FINAL, RANGE_FAILED };

// The range being narrowed, clause by clause, in the text of the request.
struct RangeState {
    uint32_t rs;
    uint32_t re;
    uint64_t padded;  // units added so far, all in front of the range
};

// The lines or the items of [rs, re): the unit range, the padding for the
// missing ones and where the first selected unit starts.  A delete whose
// innermost clause this is takes one delimiter with the units: the one after
// them, or (at the end of the range) the one before them.  Inlined into
// both phases: as a call it costs the chunk workload several percent.
__attribute__((always_inline)) inline RangeStep delimitedStep(const CXChunk &chunk, const RangeRequest &q, int slot, char delimiter,
                                                              bool inner, RangeState &state,
                                                              uint32_t &padCount, UnitStart &unit,
                                                              TextRange &r) {
    const bool lines = slot == TS_LINE;
    const uint32_t key = lines ? 0 : unitKey(CT_ITEM, delimiter);
    const DelimitedScan s = scanDelimited(q, q.values[slot], state.rs, state.re, delimiter, lines, key);
    const uint64_t paddedBefore = state.padded;
    if (s.missing && q.pad) {
        if (q.text.length + state.padded + uint64_t(s.missing) > TEXT_LIMIT) {
            chunk.execError(textSlots[slot].failure);
            return RANGE_FAILED;
        }
        r.padAt = state.re;
        padCount = uint32_t(s.missing);
        state.padded += padCount;
    }
    if (s.index && s.indexKnown && (!s.missing || q.pad)) {
        unit.known = true;
        unit.base = uint32_t(state.rs + paddedBefore);
        unit.index = uint32_t(s.index);
        unit.start = uint32_t(s.pos + state.padded);
    }
    if (q.forDelete && !inner) {
        r.start = s.pos;
        r.end = s.end;
        if (!s.missing && s.index) {
            if (r.end < state.re)
                ++r.end;
            else if (r.start > state.rs)
                --r.start;
        }
        return RANGE_FINAL;
    }
    state.rs = s.pos;
    state.re = s.end;
    return RANGE_NARROWED;
}

// The start of the k-th word (from 1) of t[from, to), which has k words.
uint32_t nthWord(const char *t, uint32_t from, uint32_t to, int64_t k) {
    uint32_t p = skipBlanks(t, from, to);
    for (int64_t i = 1; i < k; ++i) p = skipBlanks(t, wordEnd(t, p, to), to);
    return p;
}

// The start of the word back words from the end of t[from, re), which
// holds no double quote and starts at a line start or at the range start:
// there every word is a run of non-blanks, found from its end backwards, so
// that only the words touched are read.  False when there are fewer.
bool wordFromEndBackwards(const char *t, uint32_t from, uint32_t re, int64_t back, uint32_t &start) {
    uint32_t p = re;
    for (int64_t found = 0; found < back; ++found) {
        while (p > from && isBlank(t[p - 1])) --p;
        if (p == from) return false;
        while (p > from && !isBlank(t[p - 1])) --p;
    }
    start = p;
    return true;
}

// The start of the word back words from the end of t[rs, re), found line
// by line from the end (a quoted word stops before a line end, so every
// line starts between words); false when there are fewer.  Where the end of
// the text of cell holds no quote, the words there are read backwards
// instead of counting every word of their line.
bool wordFromEnd(const char *t, CXVarCell *cell, uint32_t rs, uint32_t re, int64_t back, uint32_t &start) {
    uint32_t from;
    if (cell && cell->quoteFreeEnd(rs, re, from) && wordFromEndBackwards(t, from, re, back, start)) return true;
    return unitFromEndByLines(
        t, rs, re, back, [t](uint32_t from, uint32_t to) { return countWords(t, from, to); },
        [t](uint32_t from, uint32_t to, int64_t k) { return nthWord(t, from, to, k); }, start);
}

// The start of the first selected word: from the end for the extents
// counted from there, else by skipping words from the start (or from the
// remembered word).
uint32_t firstWord(const RangeRequest &q, uint32_t rs, uint32_t re, int64_t &count) {
    const char *t = q.text.text;
    const ClauseValue &v = q.values[TS_WORD];
    int64_t back;
    uint32_t p;
    if (countedFromEnd(v, back, count) && wordFromEnd(t, q.cell, rs, re, back, p)) return p;
    int64_t start;
    extentIn(v, [&] { return countWords(t, rs, re); }, start, count);
    const uint32_t key = unitKey(CT_WORD, present(q, TS_ITEM) ? q.delimiter : 0);
    p = skipBlanks(t, rs, re);
    int64_t skipped = 0;
    uint32_t cachedIndex, cachedOffset;
    if (q.cell && q.cell->getUnitCache(key, rs, cachedIndex, cachedOffset) &&
        cachedIndex <= start + 1 && cachedOffset >= rs && cachedOffset < re) {
        p = cachedOffset;
        skipped = int64_t(cachedIndex) - 1;
    }
    for (; skipped < start && p < re; ++skipped) p = skipBlanks(t, wordEnd(t, p, re), re);
    if (skipped < start) p = re;
    if (q.cell && p < re && start + 1 <= UINT32_MAX) q.cell->setUnitCache(key, rs, uint32_t(start + 1), p);
    return p;
}

// The words of [rs, re), through the word position cache.  A delete whose
// innermost clause this is takes the blanks after the words too, or at the
// end of the range the blanks before them.
RangeStep wordStep(const RangeRequest &q, bool inner, RangeState &state, TextRange &r) {
    const char *t = q.text.text;
    const uint32_t rs = state.rs, re = state.re;
    int64_t count;
    const uint32_t p = firstWord(q, rs, re, count);
    uint32_t end = p;
    int64_t taken = 0;
    for (uint32_t w = p; taken < count && w < re; ++taken) {
        end = wordEnd(t, w, re);
        w = skipBlanks(t, end, re);
    }
    if (q.forDelete && !inner) {
        uint32_t first = p;
        if (taken) {
            if (end < re)
                end = skipBlanks(t, end, re);
            else
                while (first > rs && isBlank(t[first - 1])) --first;
        }
        r.start = first;
        r.end = end;
        return RANGE_FINAL;
    }
    state.rs = p;
    state.re = end;
    return RANGE_NARROWED;
}

// The tokens of one line of t, its line end included: -1 when they stop
// before its end (at a zero byte).
int64_t lineTokens(const char *t, uint32_t from, uint32_t to) {
    int64_t n = 0;
    auto counter = [&n](uint32_t, uint32_t) {
        ++n;
        return true;
    };
    ++errorSuppressCount;
    const bool whole = tokensIn(t, from, to, counter);
    --errorSuppressCount;
    return whole ? n : -1;
}

// The start of the k-th token (from 1) of a line that has k tokens.
uint32_t nthToken(const char *t, uint32_t from, uint32_t to, int64_t k) {
    uint32_t start = from;
    int64_t i = 0;
    auto finder = [&](uint32_t a, uint32_t) {
        start = a;
        return ++i < k;
    };
    ++errorSuppressCount;
    tokensIn(t, from, to, finder);
    --errorSuppressCount;
    return start;
}

// Whether a token ends before the byte c wherever it stands outside a
// quote, a comment and a continued line.
inline bool separatesTokens(char c) {
    const uint8_t cls = charClass[uint8_t(c)];
    return cls == TC_SPACE || cls == TC_EOL || cls == TC_SEMICOLON;
}

// The token back tokens from the end of t[from, re), a stretch where every
// blank, line end and semicolon lies between tokens (see tokenPlainEnd):
// windows growing from the end, each starting after one of them (or at
// from), are tokenized until one holds back tokens, so that a long line is
// read only as far as the tokens wanted.  Answers back with start set;
// fewer when the stretch holds fewer (all it holds); -1 when its tokens stop
// at a zero byte.
int64_t tokenFromEndBackwards(const char *t, uint32_t from, uint32_t re, int64_t back, uint32_t &start) {
    for (uint32_t window = 256;; window = window > UINT32_MAX / 4 ? UINT32_MAX : window * 4) {
        uint32_t p = re - from > window ? re - window : from;
        while (p > from && !separatesTokens(t[p - 1])) --p;
        const int64_t n = lineTokens(t, p, re);
        if (n < 0) return -1;
        if (n >= back) {
            start = nthToken(t, p, re, n - back + 1);
            return back;
        }
        if (p == from) return n;
    }
}

// The start of the token back tokens from the end of t[rs, re), found line
// by line from the end (no token, comment or continuation reaches past a
// line end).  A zero byte ends the tokens, so one anywhere before the
// token's line, or in the lines read, leaves the count to the scan from
// the start; false then, and when there are fewer tokens.  The text of
// cell is looked at for zero bytes only where earlier reads did not, and
// where its end holds no quote, comment or continuation the tokens there
// are read from the end instead of counting every token of their line.
bool tokenFromEnd(const char *t, CXVarCell *cell, uint32_t rs, uint32_t re, int64_t back, uint32_t &start) {
    uint32_t at;
    uint32_t plainFrom;
    uint32_t to = re;
    bool found = false;
    if (cell && cell->tokenPlainEnd(rs, re, plainFrom)) {
        // The end of the text read backwards; what lies before the stretch
        // is read line by line.
        const int64_t n = tokenFromEndBackwards(t, plainFrom, re, back, at);
        if (n < 0) return false;
        found = n == back;
        if (!found) {
            if (plainFrom == rs) return false;
            back -= n;
            to = plainFrom;
        }
    }
    if (!found &&
        !unitFromEndByLines(
            t, rs, to, back, [t](uint32_t from, uint32_t to) { return lineTokens(t, from, to); },
            [t](uint32_t from, uint32_t to, int64_t k) { return nthToken(t, from, to, k); }, at))
        return false;
    if (cell ? !cell->lacksZeroByte(rs, at) : std::memchr(t + rs, 0, size_t(at - rs)) != nullptr) return false;
    start = at;
    return true;
}

// The script tokens of [rs, re).
void tokenStep(const RangeRequest &q, RangeState &state) {
    const uint32_t rs = state.rs, re = state.re;
    int64_t start = 0, count, back;
    uint32_t from = rs;
    int64_t k = 0;
    // Tokenizing may start at any token's start: it depends on nothing
    // before it.
    const uint32_t key = unitKey(CT_TOKEN, 0);
    const bool fromEnd =
        countedFromEnd(q.values[TS_TOKEN], back, count) && tokenFromEnd(q.text.text, q.cell, rs, re, back, from);
    if (!fromEnd) {
        extentIn(q.values[TS_TOKEN], [&] { return countTokens(q.text.text, rs, re); }, start, count);
        uint32_t cachedIndex, cachedOffset;
        if (q.cell && q.cell->getUnitCache(key, rs, cachedIndex, cachedOffset) &&
            cachedIndex <= start + 1 && cachedOffset >= rs && cachedOffset < re) {
            from = cachedOffset;
            k = int64_t(cachedIndex) - 1;
        }
    }
    uint32_t first = re;
    uint32_t last = re;
    bool found = false;
    forEachToken(q.text.text, from, re, [&](uint32_t a, uint32_t b) {
        if (k == start) {
            found = true;
            first = last = a;
            if (count == 0) return false;
        }
        if (found) last = b;
        ++k;
        return k < start + count;
    });
    if (q.cell && found && !fromEnd && start + 1 <= UINT32_MAX)
        q.cell->setUnitCache(key, rs, uint32_t(start + 1), first);
    state.rs = first;
    state.re = found ? last : first;
}

// The characters of [rs, re).
void characterStep(const RangeRequest &q, RangeState &state) {
    int64_t start, count;
    extentIn(q.values[TS_CHARACTER], [&] { return int64_t(state.re - state.rs); }, start, count);
    const uint64_t a = std::min<uint64_t>(uint64_t(state.rs) + uint64_t(start), state.re);
    const uint64_t b = std::min<uint64_t>(a + uint64_t(count), state.re);
    state.rs = uint32_t(a);
    state.re = uint32_t(b);
}

// Applies the text clauses, outermost first; false (after the failing
// clause's error) when the padding would make the text too long.
bool computeRange(const CXChunk &chunk, RangeRequest q, TextRange &r) {
    if (q.cell) {
        const CXTextSpan own = q.cell->getText();
        if (own.text != q.text.text || own.length != q.text.length || own.length == 0) q.cell = nullptr;
    }
    RangeState state{0, q.text.length, 0};
    const bool innerOfWord = present(q, TS_TOKEN) || present(q, TS_CHARACTER);
    const bool innerOfItem = innerOfWord || present(q, TS_WORD);
    const bool innerOfLine = innerOfItem || present(q, TS_ITEM);
    RangeStep step = RANGE_NARROWED;
    if (present(q, TS_LINE))
        step = delimitedStep(chunk, q, TS_LINE, '\n', innerOfLine, state, r.padLines, r.line, r);
    if (step == RANGE_NARROWED && present(q, TS_ITEM))
        step = delimitedStep(chunk, q, TS_ITEM, q.delimiter, innerOfItem, state, r.padItems, r.item, r);
    if (step == RANGE_NARROWED && present(q, TS_WORD)) step = wordStep(q, innerOfWord, state, r);
    if (step != RANGE_NARROWED) return step == RANGE_FINAL;
    if (present(q, TS_TOKEN)) tokenStep(q, state);
    if (present(q, TS_CHARACTER)) characterStep(q, state);
    r.start = state.rs;
    r.end = state.re;
    return true;
}

// The padding a range needs, appended to a context's text.
bool appendPadding(CXEvalContext &context, const TextRange &r, char delimiter) {
    if (r.padLines && !context.appendChars('\n', r.padLines)) return false;
    if (r.padItems && !context.appendChars(delimiter, r.padItems)) return false;
    return true;
}

// The text of a context, taking an array as empty and making a number text.
void prepareText(CXEvalContext &context) {
    if (context.kind == VK_ARRAY) context.clear();
    context.ensureText();
}

// out becomes text[0, a), the padding, add, text[b, end): the whole new
// value of a destination.  out must be another context than the ones
// text and add lie in.
bool buildReplacement(CXEvalContext &out, CXTextSpan text, uint32_t a, uint32_t b,
                      const TextRange &r, char delimiter, CXTextSpan add) {
    const uint64_t length = uint64_t(a) + r.padTotal() + add.length + (text.length - b);
    if (length > TEXT_LIMIT) return false;
    char *bytes = out.getBuffer(uint32_t(length));
    if (!bytes) return false;
    char *p = bytes;
    if (a) std::memcpy(p, text.text, a);
    p += a;
    std::memset(p, '\n', r.padLines);
    p += r.padLines;
    std::memset(p, delimiter, r.padItems);
    p += r.padItems;
    if (add.length) std::memcpy(p, add.text, add.length);
    p += add.length;
    if (text.length > b) std::memcpy(p, text.text + b, text.length - b);
    out.text = CXTextSpan(bytes, uint32_t(length));
    out.kind = VK_TEXT;
    return true;
}

// After a put inside the range, the lines and items before it have not
// moved: the caches may point at the range's line and item again.
void refreshCaches(CXVarCell *cell, const TextRange &r, char delimiter) {
    if (!cell) return;
    if (r.line.known) cell->setLineCache(r.line.index, r.line.start);
    if (r.item.known)
        cell->setUnitCache(unitKey(CT_ITEM, delimiter), r.item.base, r.item.index, r.item.start);
}

}  // namespace

// ---------------------------------------------------------------------------
// Extents and ranges

int CXChunk::getClauseExtent(const CXChunkClause &clause, CXEvalContext &context, int32_t n,
                             int32_t &start, int32_t &count) {
    start = 0;
    count = 0;
    ClauseValue value;
    if (!evalClause(clause, context, *this, value)) return 0;
    int64_t s, c;
    extentOf(value, n, s, c);
    start = int32_t(s < INT32_MAX ? s : INT32_MAX);
    count = int32_t(c < INT32_MAX ? c : INT32_MAX);
    return 1;
}

int CXChunk::getTextRange(CXEvalContext &context, uint32_t &start, uint32_t &end, bool pad,
                          bool forDelete) {
    start = end = 0;
    prepareText(context);
    if (!context.isTextInBuffer() && !context.copyToBuffer()) return 0;
    ClauseValue values[TEXT_SLOTS];
    if (!evalClauses(*this, context, values)) return 0;
    TextRange r;
    const RangeRequest request{values, context.text, context.itemDelimiter, nullptr,
                               pad, forDelete};
    if (!computeRange(*this, request, r)) return 0;
    if (r.padTotal()) {
        // The range is behind the padding; lines are padded at the text's
        // end, items at the end of their line.
        CXEvalContext padding(context);
        padding.clear();
        if (!appendPadding(padding, r, context.itemDelimiter) ||
            !context.replaceRange(padding.text, r.padAt, r.padAt))
            return 0;
        start = end = r.padAt + r.padTotal();
        return 1;
    }
    start = r.start;
    end = r.end;
    return 1;
}

uint32_t CXChunk::countUnits(int chunkType, CXTextSpan text, char itemDelimiter) {
    if (text.length == 0) return 0;
    int64_t n = 0;
    switch (chunkType) {
    case CT_LINE:
        n = countDelimited(text.text, 0, text.length, '\n');
        break;
    case CT_ITEM:
        n = countDelimited(text.text, 0, text.length, itemDelimiter);
        break;
    case CT_WORD:
        n = countWords(text.text, 0, text.length);
        break;
    case CT_TOKEN:
        n = countTokens(text.text, 0, text.length);
        break;
    default:
        n = text.length;
        break;
    }
    return uint32_t(n);
}

// ---------------------------------------------------------------------------
// Actions

int CXChunk::eval(CXEvalContext &context) {
    const bool narrowed = hasTextClause();
    ClauseValue values[TEXT_SLOTS];
    if (narrowed && !evalClauses(*this, context, values)) {
        execError(79);
        return execError(78);
    }
    CXVarCell *cell = nullptr;
    if (source) {
        if (!source->eval(context)) return execError(77);
        cell = source->getVar();
    } else if (variable) {
        if (!variable->eval(context)) return execError(75);
        cell = variable->getVar();
    } else if (url) {
        CXEvalContext address(context);
        if (!url->start || !url->start->eval(address)) return execError(75);
        urlGet(address);
        if (!context.copyText(address.text.text, address.text.length)) return execError(75);
    } else {
        CXObject *found = nullptr;
        uint32_t cardId = 0;
        if (!getObject(context, found, cardId, true)) return execError(73);
        if (found->getType() == CT_FIELD) {
            const std::string text = static_cast<CXField *>(found)->getText(cardId);
            if (!context.copyText(text.data(), uint32_t(text.size()))) return execError(89);
        } else if (!holdsText(found->getType()) ||
                   !found->getProperty(cardId, P_TEXT, context, CXTextSpan(), false)) {
            return execError(89);
        }
    }
    if (!narrowed) return 1;
    prepareText(context);
    TextRange r;
    const RangeRequest request{values, context.text, context.itemDelimiter, cell, false, false};
    if (!computeRange(*this, request, r)) {
        execError(79);
        return execError(78, context.text);
    }
    context.substring(r.start, r.end);
    return 1;
}

int CXChunk::set(CXEvalContext &context, int preposition) {
    if (!variable) {
        if (url) {
            if (context.kind == VK_ARRAY) return execError(81);
            context.ensureText();
            if (hasTextClause() || preposition != PREP_INTO) return setInURL(context, preposition);
            CXEvalContext address(context);
            if (!url->start || !url->start->eval(address)) return execError(62);
            urlPut(context.text, address);
            return 1;
        }
        CXObject *found = nullptr;
        uint32_t cardId = 0;
        if (!getObject(context, found, cardId, true)) return execError(90);
        if (found->getType() == CT_FIELD)
            return setInField(context, preposition, static_cast<CXField *>(found), cardId);
        if (!holdsText(found->getType())) {
            execError(92);
            return 0;
        }
        return setInObject(context, preposition, found, cardId);
    }
    const bool narrowed = hasTextClause();
    if (!narrowed && preposition == PREP_INTO) {
        if (variable->set(context, false)) return 1;
        return execError(81);
    }
    if (context.kind == VK_ARRAY) return execError(81);
    context.ensureText();
    if (!narrowed && preposition == PREP_AFTER) {
        if (variable->set(context, true)) return 1;
        return execError(81);
    }
    return setInText(context, preposition);
}

namespace {

// Where put with the preposition writes in the range: the range itself, or
// the empty range at its end or start; at the padding when there is some.
void placeAt(int preposition, const TextRange &r, uint32_t &a, uint32_t &b) {
    switch (preposition) {
    case PREP_AFTER:
        a = b;
        break;
    case PREP_BEFORE:
        b = a;
        break;
    case PREP_INTO:
        break;
    default:
        std::fputs("CXChunk: ERROR bad prep in gets\n", stderr);
        break;
    }
    if (r.padTotal()) a = b = r.padAt;
}

// The range the chunk's clauses select in the field's text on the card:
// padded for a put, or as a delete takes it.  0 after an error.
int fieldRange(CXChunk &chunk, CXEvalContext &context, CXField *field, uint32_t cardId, bool pad, bool forDelete,
               TextRange &r) {
    ClauseValue values[TEXT_SLOTS];
    if (!evalClauses(chunk, context, values)) return chunk.execError(79);
    CXEvalContext current(context);
    const std::string text = field->getText(cardId);
    if (!current.copyText(text.data(), uint32_t(text.size()))) return chunk.execError(81);
    prepareText(current);
    const RangeRequest request{values, current.text, context.itemDelimiter, nullptr, pad, forDelete};
    return computeRange(chunk, request, r) ? 1 : chunk.execError(79);
}

// current's text with the range the chunk's clauses select in it (padded;
// the whole text without clauses) replaced by the value as the preposition
// says, into whole.  0 after an error.
int replaceChunk(CXChunk &chunk, const ClauseValue *values, CXEvalContext &current, int preposition,
                 CXEvalContext &context, CXEvalContext &whole) {
    prepareText(current);
    const char delimiter = context.itemDelimiter;
    TextRange r;
    r.end = current.text.length;
    const RangeRequest request{values, current.text, delimiter, nullptr, true, false};
    if (chunk.hasTextClause() && !computeRange(chunk, request, r)) return chunk.execError(79);
    uint32_t a = r.start;
    uint32_t b = r.end;
    placeAt(preposition, r, a, b);
    whole.clear();
    return buildReplacement(whole, current.text, a, b, r, delimiter, context.text) ? 1 : chunk.execError(81);
}

}  // namespace

// put before, after or into a part of a URL: the URL's contents are fetched
// (a file that does not exist yet reads empty), changed, and written back
// whole.  Blocks the engine for the transfers.
int CXChunk::setInURL(CXEvalContext &context, int preposition) {
    ClauseValue values[TEXT_SLOTS];
    const bool narrowed = hasTextClause();
    if (narrowed && !evalClauses(*this, context, values)) return execError(79);
    CXEvalContext address(context);
    if (!url->start || !url->start->eval(address)) return execError(62);
    address.ensureText();
    // The get replaces its context with the contents: the address is kept.
    const std::string where(address.text.text, address.text.length);
    const CXTextSpan whereSpan(where.data(), uint32_t(where.size()));
    CXEvalContext current(context);
    current.setText(whereSpan);
    urlGet(current);
    CXEvalContext whole(context);
    if (!replaceChunk(*this, values, current, preposition, context, whole)) return 0;
    address.setText(whereSpan);
    urlPut(whole.text, address);
    return 1;
}

int CXChunk::setInObject(CXEvalContext &context, int preposition, CXObject *object, uint32_t cardId) {
    const bool narrowed = hasTextClause();
    if (!narrowed && preposition == PREP_INTO)
        return object->setProperty(cardId, P_TEXT, context, CXTextSpan(), CXTextSpan()) ? 1 : execError(81);
    if (context.kind == VK_ARRAY) return execError(81);
    context.ensureText();
    ClauseValue values[TEXT_SLOTS];
    if (narrowed && !evalClauses(*this, context, values)) return execError(79);
    CXEvalContext current(context);
    if (!object->getProperty(cardId, P_TEXT, current, CXTextSpan(), false)) return execError(81);
    current.ensureText();
    CXEvalContext whole(context);
    if (!replaceChunk(*this, values, current, preposition, context, whole)) return 0;
    return object->setProperty(cardId, P_TEXT, whole, CXTextSpan(), CXTextSpan()) ? 1 : execError(81);
}

int CXChunk::setInField(CXEvalContext &context, int preposition, CXField *field, uint32_t cardId) {
    if (context.kind == VK_ARRAY) return execError(81);
    context.ensureText();
    if (!hasTextClause()) {
        if (preposition == PREP_INTO) field->setText(cardId, context.text, false);
        else if (preposition == PREP_AFTER) field->appendText(cardId, context.text);
        else field->setRangeText(cardId, 0, 0, context.text);
        return 1;
    }
    const char delimiter = context.itemDelimiter;
    TextRange r;
    if (!fieldRange(*this, context, field, cardId, true, false, r)) return 0;
    uint32_t a = preposition == PREP_AFTER ? r.end : r.start;
    uint32_t b = preposition == PREP_BEFORE ? r.start : r.end;
    if (!r.padTotal()) {
        field->setRangeText(cardId, a, b, context.text);
        return 1;
    }
    // A line or item past the end: the padding goes in with the text.
    CXEvalContext padded(context);
    padded.clear();
    if (!appendPadding(padded, r, delimiter) || !padded.concat(context.text, CD_NONE, true)) return execError(81);
    a = b = r.padAt;
    field->setRangeText(cardId, a, b, padded.text);
    return 1;
}

// Kept apart from set, so that a whole variable is set without this
// function's large stack frame.
__attribute__((noinline)) int CXChunk::setInText(CXEvalContext &context, int preposition) {
    ClauseValue values[TEXT_SLOTS];
    if (!evalClauses(*this, context, values)) return execError(79);
    CXEvalContext current(context);
    if (!variable->eval(current)) return execError(91);
    prepareText(current);
    CXVarCell *cell = variable->getVar();
    const char delimiter = context.itemDelimiter;
    TextRange r;
    const RangeRequest request{values, current.text, delimiter, cell, true, false};
    if (!computeRange(*this, request, r)) return execError(79);
    uint32_t a = r.start;
    uint32_t b = r.end;
    placeAt(preposition, r, a, b);

    const CXTextSpan old = current.text;
    bool written;
    if (a == old.length && b == old.length) {
        // At the end: an append, so the variable grows geometrically.
        if (!r.padTotal()) {
            written = variable->set(context, true);
        } else {
            CXEvalContext tail(context);
            tail.clear();
            written = appendPadding(tail, r, delimiter) &&
                      tail.concat(context.text, CD_NONE, true) && variable->set(tail, true);
        }
    } else if (!r.padTotal() && cell && cell->replaceInPlace(old, a, b, context.text)) {
        written = true;
    } else {
        CXEvalContext whole(context);
        whole.clear();
        written = buildReplacement(whole, old, a, b, r, delimiter, context.text) &&
                  variable->set(whole, false);
    }
    if (!written) return execError(81);
    refreshCaches(cell, r, delimiter);
    return 1;
}

namespace {

// A group about to be deleted is taken off every card of its stack that
// carries it, so that no card keeps a reference to it once it is gone;
// it is left owned by the stack.  The cards are collected in out.
void takeOffCards(CXObject *group, std::vector<CXCard *> &out) {
    CXStack *stack = group->getStack();
    if (!stack || !stack->getCards()) return;
    for (CXCard *c : ringOf(stack->getCards()))
        if (c->matchesFilter(group, false)) out.push_back(c);
    for (CXCard *card : out) card->removeControl(group, false);
    if (group->getOwner() && group->getOwner()->getType() == CT_CARD) group->setOwner(stack);
}

}  // namespace

int CXChunk::remove(CXEvalContext &context) {
    if (!variable) {
        CXObject *found = nullptr;
        uint32_t cardId = 0;
        std::unique_ptr<CXChunk> textChunk;
        if (!getObject(context, found, cardId, true, &textChunk)) return execError(73);
        if (namesText(textChunk)) {
            if (found->getType() == CT_FIELD && hasTextClause())
                return removeInField(context, static_cast<CXField *>(found), cardId);
            execError(61);  // only fields hold text
            return 0;
        }
        if (beingRemoved(found)) {
            execFailed(313, 0, 0);
            return execError(72);
        }
        bool removed;
        {
            RemovalGuard guard(found);
            std::vector<CXCard *> carriers;
            if (found->getType() == CT_GROUP) takeOffCards(found, carriers);
            // A control inside a group leaves the group itself.
            CXObject *holder = found->getOwner();
            CXGroup *group = holder && holder->getType() == CT_GROUP ? static_cast<CXGroup *>(holder) : nullptr;
            if (group) group->removeControl(static_cast<CXControl *>(found));
            removed = found->remove();
            // Refused: the cards and the group hold it again.
            if (!removed) {
                for (CXCard *c : carriers) c->appendControl(found, false);
                if (group) {
                    found->setOwner(group);
                    group->appendControl(static_cast<CXControl *>(found));
                }
            }
        }
        if (!removed) return execError(72);
        // The main loop deletes it, once no handler can still be using it.
        if (found->getType() == CT_STACK && stacksToDestroy)
            stacksToDestroy->remove(static_cast<CXStack *>(found));
        listAppend(objectsToDelete, found);
        return 1;
    }
    ClauseValue values[TEXT_SLOTS];
    if (!evalClauses(*this, context, values)) return execError(79);
    CXEvalContext current(context);
    if (!variable->eval(current)) return execError(91);
    prepareText(current);
    // Deleting never pads: a line or item that is not there leaves the
    // text as it is.
    TextRange r;
    const RangeRequest request{values, current.text, context.itemDelimiter, variable->getVar(),
                               false, true};
    if (hasTextClause() && !computeRange(*this, request, r)) return execError(79);
    if (!hasTextClause()) r.end = current.text.length;
    CXVarCell *cell = variable->getVar();
    if (cell && cell->replaceInPlace(current.text, r.start, r.end, CXTextSpan())) return 1;
    CXEvalContext whole(context);
    whole.clear();
    if (!buildReplacement(whole, current.text, r.start, r.end, TextRange(), context.itemDelimiter,
                          CXTextSpan()) ||
        !variable->set(whole, false)) {
        return execError(81);
    }
    return 1;
}

int CXChunk::fieldTextProperty(PropertyCode code, CXEvalContext &context, bool effective, bool set) {
    CXObject *found = nullptr;
    uint32_t cardId = 0;
    if (!getObject(context, found, cardId, true)) return execError(73);
    if (found->getType() != CT_FIELD) return execError(61);
    CXField *field = static_cast<CXField *>(found);
    std::string value;
    if (set) {
        context.ensureText();
        value.assign(context.text.view());
    }
    TextRange r;
    if (!fieldRange(*this, context, field, cardId, false, false, r)) return 0;
    if (code == P_HTMLTEXT) {
        if (set) field->setRangeHtmlText(cardId, r.start, r.end, CXTextSpan(value.data(), uint32_t(value.size())));
        else putPropertyText(context, field->getRangeHtmlText(cardId, r.start, r.end));
        return 1;
    }
    if (set) {
        if (field->setRangeProperty(cardId, code, CXTextSpan(value.data(), uint32_t(value.size())), r.start, r.end))
            return 1;
        return execError(80);
    }
    if (field->getRangeProperty(cardId, code, context, effective, r.start, r.end)) return 1;
    return execError(74);
}

int CXChunk::removeInField(CXEvalContext &context, CXField *field, uint32_t cardId) {
    TextRange r;
    if (!fieldRange(*this, context, field, cardId, false, true, r)) return 0;
    if (r.end > r.start) field->setRangeText(cardId, r.start, r.end, CXTextSpan());
    return 1;
}

int CXChunk::cut(CXEvalContext &context) {
    CXObject *found = nullptr;
    uint32_t cardId = 0;
    std::unique_ptr<CXChunk> textChunk;
    if (!getObject(context, found, cardId, true, &textChunk) || found->getType() == CT_STACK) return execError(73);
    if (namesText(textChunk)) return execError(61);
    CXStack *stack = found->getStack();
    if (stack && !stack->isUnlocked()) {
        if (resultVariable)
            resultVariable->setText(CXTextSpan("Can't cut object (stack is password protected)"));
        return 1;
    }
    if (beingRemoved(found)) {
        execFailed(313, 0, 0);
        return execError(73);
    }
    RemovalGuard guard(found);
    // A group leaves every card that carries it, as when it is deleted.
    std::vector<CXCard *> carriers;
    if (found->getType() == CT_GROUP) takeOffCards(found, carriers);
    if (found->cut(false)) return 1;
    for (CXCard *c : carriers) c->appendControl(found, false);
    return execError(73);
}

int CXChunk::copy(CXEvalContext &context) {
    CXObject *found = nullptr;
    uint32_t cardId = 0;
    std::unique_ptr<CXChunk> textChunk;
    if (!getObject(context, found, cardId, true, &textChunk)) return execError(73);
    if (namesText(textChunk)) return execError(61);
    CXStack *stack = found->getStack();
    if (stack && !stack->isUnlocked()) return execError(122);
    if (found->copy(false)) return 1;
    return execError(73);
}

int CXChunk::count(int chunkType, int scope, CXEvalContext &context) {
    if (chunkType >= CT_LINE && chunkType <= CT_CHARACTER) {
        if (!eval(context)) return 0;
        prepareText(context);
        context.setNumber(double(countUnits(chunkType, context.text, context.itemDelimiter)));
        return 1;
    }
    // Objects are counted in the object named, else in the default stack.
    // A reference that finds nothing is an error rather than a count of
    // the default stack's objects, which would be a wrong answer.
    CXObject *found = nullptr;
    uint32_t cardId = 0;
    const bool namesObject = hasObjectClause() || (sourceKind != CS_PARSED && sourceKind != CS_DESTINATION);
    if (!getObject(context, found, cardId, true)) {
        if (namesObject) return 0;
        found = defaultStack;
    }
    if (!found) return execError(87);
    uint32_t n = 0;
    CXStack *stack = found->getStack();
    const bool ofGroup = found->getType() == CT_GROUP;
    if (chunkType == CT_MARKED || (ofGroup && chunkType == CT_CARD)) {
        // The cards of a group are the stack's cards that carry it.
        if (!stack) return 0;
        stack->findCard(CT_THIS, CXTextSpan());
        if (chunkType == CT_MARKED) stack->setMarkedOnly();
        if (ofGroup) stack->setBackgroundFilter(found);
        stack->countObjects(CT_CARD, nullptr, n);
        stack->clearMarkedOnly();
        stack->clearBackgroundFilter();
    } else if (ofGroup) {
        // The group's children, and theirs.
        for (CXControl *child : ringOf(static_cast<CXGroup *>(found)->getControls()))
            child->countUpTo(ChunkType(chunkType), nullptr, n);
    } else if (found->getType() == CT_STACK) {
        // A stack has at least one card: one without cards (a script's own
        // stack) gets its first card as a card lookup would give it.
        if (chunkType == CT_CARD) static_cast<CXStack *>(found)->findCard(CT_THIS, CXTextSpan());
        static_cast<CXStack *>(found)->countObjects(ChunkType(chunkType), nullptr, n);
    } else if (found->getType() == CT_CARD) {
        static_cast<CXCard *>(found)->countControls(ChunkType(chunkType), ChunkType(scope), nullptr, n, true);
    }
    context.setNumber(double(n));
    return 1;
}
