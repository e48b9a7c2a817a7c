// Per-card text and hilite records: copying, laying raw text out into
// paragraphs, and the stored records (tags 9 and 11).
#include "CXCdata.h"

#include "CXParagraph.h"
#include "CXStream.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A new paragraph holding a copy of length characters of text.
CXParagraph *paragraphOf(const char *text, size_t length) {
    CXParagraph *p = new CXParagraph;
    // The slice usually ends in the middle of a longer text, so the copy needs one extra byte for
    // a terminator of its own.
    char *copy = static_cast<char *>(std::malloc(length + 1));
    if (!copy) return p;
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    p->setText(copy, uint32_t(length));
    return p;
}

// Appends one paragraph per line of text (empty lines give none).  A line
// longer than a paragraph holds goes on in the next paragraphs, so that no
// character is lost.
void appendLines(CXParagraph *&ring, const char *text) {
    const char *p = text;
    while (*p) {
        if (*p == '\n') {
            ++p;
            continue;
        }
        size_t length = std::strcspn(p, "\n");
        if (length > PARAGRAPH_MAX_LENGTH) length = PARAGRAPH_MAX_LENGTH;
        listAppend(ring, paragraphOf(p, length));
        p += length;
    }
}

char *duplicate(const char *text) {
    if (!text) return nullptr;
    const size_t n = std::strlen(text) + 1;
    // Uses malloc because freeText releases raw text with free.
    char *copy = static_cast<char *>(std::malloc(n));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

}  // namespace

CXCdata::CXCdata(const CXCdata &other) : CXDLlist(), id(other.id), hilite(other.hilite) {
    if (other.isRaw()) {
        rawText = duplicate(other.rawText);
        return;
    }
    if (!other.paragraphs) return;
    for (const CXParagraph *p : ringOf<const CXParagraph>(other.paragraphs)) {
        listAppend(paragraphs, new CXParagraph(*p));
    }
}

CXCdata::~CXCdata() { freeText(); }

// Leaves id alone, so a caller that keeps using the record must set the raw-text bit to match the
// new content, as setRawText and load do.
void CXCdata::freeText() {
    std::free(rawText);
    rawText = nullptr;
    destroyList(paragraphs);
}

CXParagraph *CXCdata::getParagraphs() {
    if (isRaw()) {
        // The ring is empty while the raw bit is set, so these lines become the whole text.
        // Clearing the bit below makes the layout happen once; later calls return the same ring.
        if (rawText) appendLines(paragraphs, rawText);
        std::free(rawText);
        rawText = nullptr;
        id &= ~CDATA_RAW_TEXT;
    }
    if (!paragraphs) paragraphs = new CXParagraph;
    return paragraphs;
}

void CXCdata::setParagraphs(CXParagraph *ring) {
    std::free(rawText);
    rawText = nullptr;
    paragraphs = ring;
    id &= ~CDATA_RAW_TEXT;
}

void CXCdata::setRawText(char *text) {
    freeText();
    rawText = text;
    id |= CDATA_RAW_TEXT;
}

int CXCdata::load(CXStream *stream, uint8_t tag, const char *version, CXStack *stack) {
    if (tag != TAG_CARD_HILITE && tag != TAG_CARD_TEXT) {
        std::fprintf(stderr, "Card data: ERROR tried to read a record with tag %u\n", unsigned(tag));
        return IO_ERROR;
    }
    uint32_t readId = 0;
    if (StreamStatus s = streamReadUint32(readId, stream)) return s;
    // Old content goes only after the id was read, so a failure up to here leaves the record as it
    // was.
    freeText();
    if (tag == TAG_CARD_TEXT) {
        // The id is stored with its top bit because loadText picks the format by it: 0x80000005
        // announces a raw string for card 5, 0x00000005 a run of paragraphs for the same card.
        id = readId;
        return loadText(stream, version, stack);
    }
    // A button's record carries no text, so the raw-text bit means nothing.
    id = readId & ~CDATA_RAW_TEXT;
    uint8_t state = 0;
    if (StreamStatus s = streamReadUint8(state, stream)) return s;
    hilite = state != 0;
    return IO_NORMAL;
}

int CXCdata::loadText(CXStream *stream, const char *version, CXStack *stack) {
    if (isRaw()) return streamReadString(rawText, stream, 1);
    for (;;) {
        uint8_t next = 0;
        if (StreamStatus s = streamReadUint8(next, stream)) return s;
        if (next != TAG_PARAGRAPH) return osStreamSkip(stream, -1);
        CXParagraph *p = new CXParagraph;
        // The paragraph joins the ring only after loading in full, so a failed one can be deleted
        // without unlinking.
        if (int s = p->load(stream, version, stack)) {
            delete p;
            return s;
        }
        listAppend(paragraphs, p);
    }
}

int CXCdata::save(CXStream *stream, uint8_t tag) {
    if (tag != TAG_CARD_HILITE && tag != TAG_CARD_TEXT) {
        std::fprintf(stderr, "Card data: ERROR tried to write a record with tag %u\n", unsigned(tag));
        return IO_ERROR;
    }
    if (tag == TAG_CARD_TEXT) return saveText(stream);
    if (StreamStatus s = streamWriteUint8(TAG_CARD_HILITE, stream)) return s;
    if (StreamStatus s = streamWriteUint32(getId(), stream)) return s;
    return streamWriteUint8(hilite ? 1 : 0, stream);
}

int CXCdata::saveText(CXStream *stream) {
    // The raw form's 1-byte length would cut a longer text; paragraphs keep
    // all of it in the same record format.
    if (isRaw() && rawText && std::strlen(rawText) > STREAM_STRING_MAX_1 - 1) getParagraphs();
    if (StreamStatus s = streamWriteUint8(TAG_CARD_TEXT, stream)) return s;
    // Written with the raw bit, unlike the hilite record, since load needs it to tell the two
    // forms apart. Any layout into paragraphs must therefore come before this line.
    if (StreamStatus s = streamWriteUint32(id, stream)) return s;
    if (isRaw()) return streamWriteString(rawText, stream, 1);
    // Without paragraphs the record is just tag and id, which loadText reads back as an empty
    // ring.
    if (!paragraphs) return IO_NORMAL;
    for (CXParagraph *p : ringOf(paragraphs)) {
        if (int s = p->save(stream)) return s;
    }
    return IO_NORMAL;
}

int CXCdata::loadRing(CXStream *stream, uint8_t tag, const char *version, CXCdata *&ring, CXStack *stack) {
    for (;;) {
        uint8_t next = 0;
        if (StreamStatus s = streamReadUint8(next, stream)) return s;
        // For tag 11, the byte that ended a text was pushed back by loadText and is read again
        // here. With tags 11, 12, 12, 11, 9, the second 11 ends the first text and starts the next
        // record, and the 9 goes back to the caller.
        if (next != tag) return osStreamSkip(stream, -1);
        CXCdata *d = new CXCdata;
        if (int s = d->load(stream, tag, version, stack)) {
            delete d;
            return s;
        }
        listAppend(ring, d);
    }
}

int CXCdata::saveRing(CXStream *stream, uint8_t tag, CXCdata *ring) {
    if (!ring) return IO_NORMAL;
    for (CXCdata *d : ringOf(ring)) {
        if (int s = d->save(stream, tag)) return s;
    }
    return IO_NORMAL;
}

// --- Records of one card, by control

void CXCardRecords::add(const CXControl *control, CXCdata *record) {
    // Null is skipped, so a control without per-card data gets no entry; copyFrom dereferences
    // every entry and relies on that.
    if (record) records[control].reset(record);
}

CXCdata *CXCardRecords::take(const CXControl *control) {
    auto at = records.find(control);
    if (at == records.end()) return nullptr;
    // Ownership must leave the map before the erase, which would otherwise delete the record.
    CXCdata *record = at->second.release();
    records.erase(at);
    return record;
}

void CXCardRecords::copyFrom(const CXCardRecords &other) {
    for (const auto &entry : other.records) add(entry.first, new CXCdata(*entry.second));
}

void CXCardRecords::moveTo(const std::unordered_map<const CXControl *, const CXControl *> &copies) {
    // Built anew so that a record moved to a control never displaces the
    // record that control had before.
    std::unordered_map<const CXControl *, std::unique_ptr<CXCdata>> moved;
    moved.reserve(records.size());
    for (auto &entry : records) {
        auto to = copies.find(entry.first);
        // With copies A to B and B to C, the record of A ends under B and that of B under C,
        // whatever order the map is walked in.
        moved[to == copies.end() ? entry.first : to->second] = std::move(entry.second);
    }
    records.swap(moved);
}

// The pointer is only lent: it is valid until the record is replaced or cleared, or its new owner
// after take deletes it.
const CXCdata *CXCardRecords::find(const CXControl *control) const {
    auto at = records.find(control);
    return at == records.end() ? nullptr : at->second.get();
}
