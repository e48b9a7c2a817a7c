// The records of HyperCard CARD and BKGD blocks: the card or background
// itself, its parts (buttons and fields) and the texts of those parts.
#pragma once

#include "CXHcBytes.h"

#include <cstdint>
#include <string>
#include <vector>

// A rectangle as HyperCard stores it: right and bottom are exclusive, so the
// width is right - left.
struct CXHcRect {
    int16_t left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
};

enum : uint8_t { HC_PART_BUTTON = 1, HC_PART_FIELD = 2 };

// A button or field.  Texts are kept in the Macintosh character set as the
// file holds them; the conversion changes characters.
struct CXHcpart {
    uint8_t type = 0;          // HC_PART_BUTTON or HC_PART_FIELD
    int16_t id = 0;
    CXHcRect rect;
    uint16_t flags = 0;        // part byte 5 in the high byte, byte 14 in the low byte
    uint8_t style = 0;         // byte 15: transparent 0, opaque 1, rectangle 2 ...
    int16_t titleWidth = 0;    // buttons: title width; fields: last selected line
    int16_t iconId = 0;        // buttons: icon id; fields: first selected line
    uint8_t textAlign = 0;     // 0 left, 1 centre, 0xFF right
    int16_t textFontId = 0;
    int16_t textSize = 0;
    uint16_t textStyle = 0;    // HyperCard style bits; 0xFFFF is plain
    int16_t lineHeight = 0;
    std::string name, script;

    bool isButton() const { return type == HC_PART_BUTTON; }
    bool isField() const { return type == HC_PART_FIELD; }
    uint8_t firstFlags() const { return uint8_t(flags >> 8); }
    uint8_t secondFlags() const { return uint8_t(flags); }
};

// A style run: from character offset on, the text has the style of the
// stack's style table entry with this number.
struct CXHcStyleRun {
    uint16_t offset = 0;
    uint16_t style = 0;
};

// The text of one part on one card (or of a background part, shared).
struct CXHctext {
    uint32_t cardId = 0;       // the card whose block held it; 0 in a background block
    int16_t partId = 0;        // made positive
    bool cardPart = false;     // the stored id was negative: a part of the card itself
    std::string text;          // Macintosh characters, CR between lines
    std::vector<CXHcStyleRun> styleRuns;  // version 2 only; empty for plain text
};

// What cards and backgrounds share.
struct CXHclayer {
    uint32_t id = 0;
    uint32_t bitmapId = 0;     // the BMAP block of its picture; 0 for none
    uint8_t flags = 0;         // HC_LAYER_ flags
    std::string name, script;
    std::vector<CXHcpart> parts;     // buttons and fields in file order (front last)
    std::vector<CXHctext> contents;

    const CXHcpart *findPart(int16_t partId) const;
};

enum : uint8_t {
    HC_LAYER_CANT_DELETE = 0x40,
    HC_LAYER_HIDE_PICTURE = 0x20,
    HC_LAYER_DONT_SEARCH = 0x08,
};

struct CXHcbkgd : CXHclayer {};

struct CXHccard : CXHclayer {
    uint32_t backgroundId = 0;
    bool marked = false;       // from the page that lists the card
};

// Parses a CARD or BKGD block (the whole block, its size and type words
// included).  False with a reason in error when the block is too short for
// what it says it holds; part types other than button and field are logged
// and skipped.
bool hcParseCard(CXHcBytes block, CXHcContext &context, CXHccard &card, std::string &error);
bool hcParseBackground(CXHcBytes block, CXHcContext &context, CXHcbkgd &background, std::string &error);
