// STAND-IN: the paragraph of field text, until the text fields are built:
// a list element with its text and the text part of its stored record (tag
// 12, the text with a 2-byte length).  The fields replace it with the full
// paragraph, which adds style blocks, lines and selection.
#pragma once

#include "CXDLlist.h"

#include <cstdint>

struct CXStream;

// Most characters a paragraph holds: its size (length plus one) is 16 bits.
constexpr uint32_t PARAGRAPH_MAX_LENGTH = 65534;

class CXParagraph : public CXDLlist {
public:
    CXParagraph() = default;
    // The same text.
    CXParagraph(const CXParagraph &other);
    CXParagraph &operator=(const CXParagraph &) = delete;
    ~CXParagraph() override;

    // Reads the record whose tag byte 12 the caller has read: the text, then
    // looks at the next byte and pushes it back (this form keeps no style
    // blocks).  0, or the status of the read that failed.
    int load(CXStream *stream, const char *version);
    // Writes the tag byte 12 and the text.  0 or the failing status.
    int save(CXStream *stream) const;

    // Takes a buffer from malloc holding length characters and a NUL as the
    // text (length at most PARAGRAPH_MAX_LENGTH).
    void setText(char *buffer, uint16_t length);
    // The text; an empty text is made when there is none.
    const char *getText();
    // Length of the text plus one (room for the line end).
    uint16_t getTextSize() const { return size; }

private:
    char *text = nullptr;
    uint16_t size = 1;
};
