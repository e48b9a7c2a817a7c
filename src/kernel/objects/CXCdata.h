// What a field or button keeps per card: the field's text on one card, or
// the button's hilite on one card.  A control keeps a ring of these keyed by
// card id; card id 0 is the text or hilite shared by all cards.
#pragma once

#include "CXDLlist.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

class CXControl;
class CXParagraph;
class CXStack;
struct CXStream;

// Record tags of per-card data in stack files.
constexpr uint8_t TAG_CARD_HILITE = 9;
constexpr uint8_t TAG_CARD_TEXT = 11;
constexpr uint8_t TAG_PARAGRAPH = 12;
// Card-id bit: the text is raw text (line ends separate paragraphs) that is
// laid out into paragraphs the first time they are asked for.
constexpr uint32_t CDATA_RAW_TEXT = 0x80000000u;

class CXCdata : public CXDLlist {
public:
    CXCdata() = default;
    explicit CXCdata(uint32_t cardId) : id(cardId) {}
    // Same card id and hilite; raw text is duplicated and a paragraph ring
    // copied paragraph by paragraph, in order.
    CXCdata(const CXCdata &other);
    CXCdata &operator=(const CXCdata &) = delete;
    // Frees the raw text and every paragraph of the ring.
    ~CXCdata() override;

    // The card id, without the raw-text bit.
    uint32_t getId() const { return id & ~CDATA_RAW_TEXT; }
    // Sets the card id; the raw-text bit stays as it was.
    void setId(uint32_t cardId) { id = (cardId & ~CDATA_RAW_TEXT) | (id & CDATA_RAW_TEXT); }
    bool isRaw() const { return (id & CDATA_RAW_TEXT) != 0; }

    // The text as a ring of paragraphs, never null: raw text is laid out
    // first, and a record without text gets one empty paragraph.  The ring
    // stays the record's.
    CXParagraph *getParagraphs();
    // Takes a ring of paragraphs as the text (raw text, if any, is freed).
    // The previous ring is not freed: the caller passes the ring it got from
    // getParagraphs, edited.
    void setParagraphs(CXParagraph *ring);
    // Takes a NUL-terminated text from malloc as raw text, replacing any text.
    void setRawText(char *text);
    // The raw text while the record is raw, else null.
    const char *getRawText() const { return isRaw() ? rawText : nullptr; }

    bool getHilite() const { return hilite; }
    void setHilite(bool on) { hilite = on; }

    // Reads the record after its tag byte: 9 (hilite) or 11 (text); the
    // paragraphs of a text end at the first byte that is not 12, which is
    // pushed back for the caller.  0, or the status of the first read that
    // failed (paragraphs read before it stay in the record).  Old block
    // records name their fonts, which go into stack's font table.
    int load(CXStream *stream, uint8_t tag, const char *version, CXStack *stack = nullptr);
    // Writes the record with its tag byte.  Raw text too long for its 1-byte
    // length is laid out into paragraphs first, so none of it is cut.
    // 0, or the status of the first write that failed.
    int save(CXStream *stream, uint8_t tag);

    // The loop behind a control's own record: reads the records of tag (9
    // for a button, 11 for a field) that follow, appending each to ring,
    // up to the first byte of another tag, which is pushed back (a field
    // reads its scrollbar record there and calls again).  A record that
    // fails is deleted and its status returned; the records read before it
    // stay in ring, which the caller owns.
    static int loadRing(CXStream *stream, uint8_t tag, const char *version, CXCdata *&ring,
                        CXStack *stack = nullptr);
    // Writes every record of ring (none for an empty ring) with its tag.
    static int saveRing(CXStream *stream, uint8_t tag, CXCdata *ring);

private:
    void freeText();
    int loadText(CXStream *stream, const char *version, CXStack *stack);
    int saveText(CXStream *stream);

    uint32_t id = 0;
    CXParagraph *paragraphs = nullptr;
    char *rawText = nullptr;  // owned while the raw-text bit is set
    bool hilite = false;
};

// The per-card records taken from the controls of one card (a card being
// deleted, copied or pasted), each filed under the control it belongs to,
// so every control gets back its own record alone.  The control itself is
// the key: the controls of a card copy for the clipboard have no id yet.
// Owns the records it holds; each is a ring of its own.
class CXCardRecords {
public:
    // Files record under control, taking it over; a record already filed
    // there is freed.
    void add(const CXControl *control, CXCdata *record);
    // Hands out the record of control, which the caller then owns; null
    // when there is none.
    CXCdata *take(const CXControl *control);
    // Files a copy of every record of other under the same controls.
    void copyFrom(const CXCardRecords &other);
    // Files each record under the control that copies gives for its
    // control (the copy of the control); the others stay.
    void moveTo(const std::unordered_map<const CXControl *, const CXControl *> &copies);
    // The record of control, still held here, or null.
    const CXCdata *find(const CXControl *control) const;
    bool empty() const { return records.empty(); }
    size_t size() const { return records.size(); }
    void clear() { records.clear(); }

private:
    std::unordered_map<const CXControl *, std::unique_ptr<CXCdata>> records;
};
