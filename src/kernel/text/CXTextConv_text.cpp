// Text utilities: case conversion, search, chunk offsets, line and token
// splitting, the stable key sort, array growth and object naming.
#include "CXTextConv.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string_view>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

inline unsigned char lower(char c) {
    return static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)));
}

inline bool isBlank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool equalSpans(CXTextSpan a, CXTextSpan b, bool caseSensitive) {
    if (a.length != b.length) return false;
    if (caseSensitive) return std::memcmp(a.text, b.text, a.length) == 0;
    return textEqualNoCase(a.text, b.text, a.length);
}

CXTextSpan subSpan(CXTextSpan text, uint32_t start, uint32_t length) {
    return CXTextSpan(text.text + start, length);
}

// The bytes that fold to the same lower case as c: in every usual locale
// the byte itself and its upper case.  More than two are left uncounted.
struct FirstCases {
    unsigned char first = 0;  // the lower case
    unsigned char bytes[2] = {0, 0};
    int count = 0;
};

FirstCases computeCasesOf(char c) {
    FirstCases cases;
    cases.first = lower(c);
    for (int b = 0; b < 256 && cases.count <= 2; ++b) {
        if (lower(char(b)) != cases.first) continue;
        if (cases.count < 2) cases.bytes[cases.count] = static_cast<unsigned char>(b);
        ++cases.count;
    }
    return cases;
}

// casesOf asks every byte for its lower case, which costs more than a
// short search: the answers are kept per byte for the case table of the
// locale they were worked out in (glibc gives every locale its own table,
// so a change of locale is seen; elsewhere they are worked out each time).
FirstCases casesOf(char c) {
#ifdef __GLIBC__
    struct Kept {
        const void *table = nullptr;
        bool known[256] = {};
        FirstCases cases[256];
    };
    static Kept kept;
    const void *const table = *__ctype_tolower_loc();
    if (kept.table != table) {
        kept = Kept();
        kept.table = table;
    }
    const unsigned char b = static_cast<unsigned char>(c);
    if (!kept.known[b]) {
        kept.cases[b] = computeCasesOf(c);
        kept.known[b] = true;
    }
    return kept.cases[b];
#else
    return computeCasesOf(c);
#endif
}

#if defined(__x86_64__)
// The bytes of the 32 at p that are a (in va) or b (in vb).
__attribute__((target("avx2"), always_inline)) inline __m256i eitherHits(const char *p, __m256i va, __m256i vb) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
    return _mm256_or_si256(_mm256_cmpeq_epi8(x, va), _mm256_cmpeq_epi8(x, vb));
}

// The first byte of [p, end) that is a or b, or null: both compared in one
// pass, 128 bytes a step, for the processors that have AVX2.
__attribute__((target("avx2"))) const char *findEitherAvx2(const char *p, const char *end, unsigned char a,
                                                            unsigned char b) {
    const __m256i va = _mm256_set1_epi8(char(a));
    const __m256i vb = _mm256_set1_epi8(char(b));
    while (end - p >= 128) {
        const __m256i h0 = eitherHits(p, va, vb), h1 = eitherHits(p + 32, va, vb),
                      h2 = eitherHits(p + 64, va, vb), h3 = eitherHits(p + 96, va, vb);
        const __m256i any = _mm256_or_si256(_mm256_or_si256(h0, h1), _mm256_or_si256(h2, h3));
        if (!_mm256_testz_si256(any, any)) {
            const uint64_t low = uint32_t(_mm256_movemask_epi8(h0)) | uint64_t(uint32_t(_mm256_movemask_epi8(h1))) << 32;
            if (low) return p + __builtin_ctzll(low);
            const uint64_t high = uint32_t(_mm256_movemask_epi8(h2)) | uint64_t(uint32_t(_mm256_movemask_epi8(h3))) << 32;
            return p + 64 + __builtin_ctzll(high);
        }
        p += 128;
    }
    while (end - p >= 32) {
        const uint32_t mask = uint32_t(_mm256_movemask_epi8(eitherHits(p, va, vb)));
        if (mask) return p + __builtin_ctz(mask);
        p += 32;
    }
    for (; p < end; ++p)
        if (static_cast<unsigned char>(*p) == a || static_cast<unsigned char>(*p) == b) return p;
    return nullptr;
}

bool hasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

// textFind without case, with the cases of the pattern's first byte worked
// out by the caller (a search word by word does that once).
bool findNoCase(CXTextSpan pattern, CXTextSpan text, uint32_t &offset, const FirstCases &cases) {
    if (pattern.length == 0 || text.length == 0 || pattern.length > text.length) return false;
    const unsigned char first = cases.first;
    const uint32_t last = text.length - pattern.length;
    const int caseCount = cases.count;
#if defined(__x86_64__)
    if (caseCount == 2 && hasAvx2()) {
        const char *const base = text.text;
        const char *const end = base + last + 1;
        for (const char *from = base; from < end;) {
            const char *const at = findEitherAvx2(from, end, cases.bytes[0], cases.bytes[1]);
            if (!at) return false;
            if (textEqualNoCase(at + 1, pattern.text + 1, pattern.length - 1)) {
                offset = uint32_t(at - base);
                return true;
            }
            from = at + 1;
        }
        return false;
    }
#endif
    if (caseCount <= 2) {
        const unsigned char *const bytes = cases.bytes;
        const char *const base = text.text;
        const char *const end = base + last + 1;
        const char *const rest = pattern.text + 1;
        const uint32_t restLength = pattern.length - 1;
        // The candidates of both cases are searched window by window, so a
        // case that does not occur costs only as far as the match, not the
        // whole rest of the text; windows grow so long distances stay cheap.
        size_t window = 256;
        for (const char *from = base; from < end; window = std::min<size_t>(window * 2, 65536)) {
            const char *const windowEnd = size_t(end - from) > window ? from + window : end;
            const size_t span = size_t(windowEnd - from);
            const void *nextA = caseCount > 0 ? std::memchr(from, bytes[0], span) : nullptr;
            const void *nextB = caseCount > 1 ? std::memchr(from, bytes[1], span) : nullptr;
            while (nextA || nextB) {
                const bool takeA = nextA && (!nextB || nextA < nextB);
                const char *at = static_cast<const char *>(takeA ? nextA : nextB);
                if (textEqualNoCase(at + 1, rest, restLength)) {
                    offset = uint32_t(at - base);
                    return true;
                }
                const void *next = at + 1 < windowEnd
                                       ? std::memchr(at + 1, *at, size_t(windowEnd - at - 1))
                                       : nullptr;
                (takeA ? nextA : nextB) = next;
            }
            from = windowEnd;
        }
        return false;
    }
    for (uint32_t i = 0; i <= last; ++i) {
        if (lower(text.text[i]) == first &&
            textEqualNoCase(text.text + i + 1, pattern.text + 1, pattern.length - 1)) {
            offset = i;
            return true;
        }
    }
    return false;
}

// wordOffset: words split at blanks, a word opening with a double quote runs
// to the closing quote.
uint32_t wordOffset(CXTextSpan pattern, CXTextSpan text, bool whole, bool caseSensitive) {
    const FirstCases cases = whole || caseSensitive || pattern.length == 0 ? FirstCases() : casesOf(pattern.text[0]);
    const char *t = text.text;
    uint32_t n = text.length;
    uint32_t i = 0;
    uint32_t number = 0;
    while (i < n) {
        while (i < n && isBlank(static_cast<unsigned char>(t[i]))) ++i;
        if (i == n) break;
        uint32_t start = i;
        if (t[i] == '"') {
            ++i;
            while (i < n && t[i] != '"') ++i;
            if (i < n) ++i;  // the closing quote belongs to the word
        } else {
            while (i < n && !isBlank(static_cast<unsigned char>(t[i]))) ++i;
        }
        ++number;
        CXTextSpan word = subSpan(text, start, i - start);
        uint32_t offset;
        const bool found = whole           ? equalSpans(word, pattern, caseSensitive)
                           : caseSensitive ? textFind(pattern, word, offset, true)
                                           : findNoCase(pattern, word, offset, cases);
        if (found)
            return number;
    }
    return 0;
}

// lineOffset and itemOffset: the chunks are separated by one delimiter byte.
uint32_t delimitedOffset(CXTextSpan pattern, CXTextSpan text, bool whole, bool caseSensitive,
                         char delimiter) {
    const char *t = text.text;
    uint32_t n = text.length;
    uint32_t from = 0;
    while (from < n) {
        uint32_t offset;
        if (!textFind(pattern, subSpan(text, from, n - from), offset, caseSensitive)) return 0;
        uint32_t start = from + offset;
        uint32_t end = start + pattern.length;
        bool startsChunk = start == 0 || t[start - 1] == delimiter;
        bool endsChunk = end == n || t[end] == delimiter;
        if (!whole || (startsChunk && endsChunk))
            return 1 + uint32_t(std::count(t, t + start, delimiter));
        // Go on after the next delimiter, which may lie inside the occurrence
        // so that a match spanning several chunks is still found.
        const char *next = static_cast<const char *>(std::memchr(t + start, delimiter, n - start));
        if (!next) return 0;
        from = uint32_t(next - t) + 1;
    }
    return 0;
}

int compareKeys(const CXSortKey &a, const CXSortKey &b, uint16_t kind) {
    switch (kind) {
    case SORT_TEXT:
        return a.text.compare(b.text);
    case SORT_INTERNATIONAL:
        return std::strcoll(a.text.c_str(), b.text.c_str());
    default:
        return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
    }
}

// Top-down merge sort; the first half is keys[0, n/2).  Of two equal keys the
// one from the first half is taken first.
void mergeSort(CXSortKey *keys, uint32_t n, CXSortKey *scratch, bool descending, uint16_t kind) {
    if (n < 2) return;
    uint32_t half = n / 2;
    mergeSort(keys, half, scratch, descending, kind);
    mergeSort(keys + half, n - half, scratch, descending, kind);
    uint32_t i = 0, j = half, k = 0;
    while (i < half && j < n) {
        int c = compareKeys(keys[i], keys[j], kind);
        bool takeFirst = descending ? c >= 0 : c <= 0;
        scratch[k++] = std::move(takeFirst ? keys[i++] : keys[j++]);
    }
    while (i < half) scratch[k++] = std::move(keys[i++]);
    while (j < n) scratch[k++] = std::move(keys[j++]);
    std::move(scratch, scratch + n, keys);
}

// The type words by chunk type, from CT_STACK (38) to CT_FIELD (55); types
// without a word have the empty word.  Must follow the ChunkType numbering.
const char *const kTypeWords[] = {
    "stack",        // 38
    "audioclip",    // 39
    "videoclip",    // 40
    "background",   // 41
    "card",         // 42
    "",             // 43 marked
    "group",        // 44
    "",             // 45 any control
    "button",       // 46
    "",             // 47 menu
    "scrollbar",    // 48
    "player",       // 49
    "image",        // 50
    "graphic",      // 51
    "EPS",          // 52
    "magnifier",    // 53
    "colorPalette", // 54
    "field",        // 55
};
// End of the table that follows the ChunkType numbering.
static_assert(sizeof kTypeWords / sizeof kTypeWords[0] == CT_FIELD - CT_STACK + 1,
              "one type word per chunk type from stack to field");

}  // namespace

bool textEqualNoCase(const char *a, const char *b, uint32_t length) {
    for (uint32_t i = 0; i < length; ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

bool textIsWord(CXTextSpan text, const char *word) {
    for (uint32_t i = 0; i < text.length; ++i) {
        unsigned char c = static_cast<unsigned char>(text.text[i]);
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
        if (word[i] == '\0' || c != static_cast<unsigned char>(word[i])) return false;
    }
    return word[text.length] == '\0';
}

void textCopyLower(char *destination, CXTextSpan text) {
    for (uint32_t i = 0; i < text.length; ++i) destination[i] = char(lower(text.text[i]));
}

void textCopyUpper(char *destination, CXTextSpan text) {
    for (uint32_t i = 0; i < text.length; ++i)
        destination[i] = char(std::toupper(static_cast<unsigned char>(text.text[i])));
}

bool textFind(CXTextSpan pattern, CXTextSpan text, uint32_t &offset, bool caseSensitive) {
    if (pattern.length == 0 || text.length == 0 || pattern.length > text.length) return false;
    if (caseSensitive) {
        size_t at = text.view().find(pattern.view());
        if (at == std::string_view::npos) return false;
        offset = uint32_t(at);
        return true;
    }
    return findNoCase(pattern, text, offset, casesOf(pattern.text[0]));
}

uint32_t textChunkOffset(CXTextSpan pattern, CXTextSpan text, bool whole, ChunkType chunk,
                         bool caseSensitive, char itemDelimiter) {
    if (chunk == CT_WORD) return wordOffset(pattern, text, whole, caseSensitive);
    char delimiter = chunk == CT_LINE ? '\n' : itemDelimiter;
    return delimitedOffset(pattern, text, whole, caseSensitive, delimiter);
}

void textAppendLine(std::string &buffer, CXTextSpan text, bool first) {
    buffer.reserve(buffer.size() + text.length + (first ? 0 : 1));
    if (!first) buffer.push_back('\n');
    buffer.append(text.text, text.length);
}

void textAppendItem(std::string &buffer, CXTextSpan text, bool first) {
    buffer.reserve(buffer.size() + text.length + (first ? 0 : 1));
    if (!first) buffer.push_back(',');
    buffer.append(text.text, text.length);
}

void textSplitLines(const char *text, uint32_t length, std::vector<CXTextSpan> &lines) {
    lines.clear();
    if (!text) return;
    uint32_t start = 0;
    for (;;) {
        const char *lf = static_cast<const char *>(std::memchr(text + start, '\n', length - start));
        if (!lf) break;
        uint32_t end = uint32_t(lf - text);
        lines.emplace_back(text + start, end - start);
        start = end + 1;
    }
    if (start < length || lines.empty()) lines.emplace_back(text + start, length - start);
}

char *textNextToken(char *text, const char *delimiters, char *&position) {
    char *s = text ? text : position;
    if (!s) {
        errno = EINVAL;
        return nullptr;
    }
    if (*s == '\0') {
        position = s;
        return nullptr;
    }
    char *d = std::strpbrk(s, delimiters);
    if (d) {
        *d = '\0';
        position = d + 1;
    } else {
        position = s + std::strlen(s);
    }
    return s;
}

bool sortKeys(CXSortKey *keys, uint32_t count, uint16_t direction, uint16_t kind) {
    if (direction != SORT_ASCENDING && direction != SORT_DESCENDING) return false;
    if (kind < SORT_TEXT || kind > SORT_DATETIME) return false;
    if (count < 2) return true;
    std::vector<CXSortKey> scratch(count);
    mergeSort(keys, count, scratch.data(), direction == SORT_DESCENDING, kind);
    return true;
}

bool arrayResize(void *&array, uint32_t oldCount, uint32_t newCount, size_t elementSize) {
    if (newCount == 0) {
        std::free(array);
        array = nullptr;
        return true;
    }
    if (elementSize == 0 || newCount > SIZE_MAX / elementSize) return false;
    void *grown = std::malloc(size_t(newCount) * elementSize);
    if (!grown) return false;
    if (array) std::memcpy(grown, array, size_t(std::min(oldCount, newCount)) * elementSize);
    std::free(array);
    array = grown;
    return true;
}

const char *upDownWord(bool down) { return down ? "down" : "up"; }

const char *chunkTypeWord(ChunkType type) {
    if (type < CT_STACK || type > CT_FIELD) return "";
    return kTypeWords[type - CT_STACK];
}

bool textNamesObject(CXTextSpan text, ChunkType type, CXTextSpan name) {
    if (text.empty() || name.empty()) return false;
    if (equalSpans(text, name, false)) return true;
    const char *quote = static_cast<const char *>(std::memchr(text.text, '"', text.length));
    if (!quote) return false;
    uint32_t open = uint32_t(quote - text.text);
    // The opening quote, the name and the closing quote must fit.
    if (text.length - open < name.length + 2) return false;
    if (!textEqualNoCase(text.text + open + 1, name.text, name.length)) return false;
    if (text.text[open + 1 + name.length] != '"') return false;
    const char *word = chunkTypeWord(type);
    uint32_t wordLength = uint32_t(std::strlen(word));
    return open >= wordLength && textEqualNoCase(text.text, word, wordLength);
}
