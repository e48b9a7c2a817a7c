// Parsing CARD and BKGD blocks: the layer's own fields, its parts, the part
// texts, then its name and script.
#include "CXHcRecords.h"

namespace {

// Where the fields of a layer block lie; version-1 blocks keep each field
// four bytes before its version-2 place.
struct LayerLayout {
    size_t bitmapId, flags, backgroundId, partCount, contentCount, firstPart;
};

// Index 0 is version 1 and index 1 is version 2: a card's part count is at 36 or at 40. The 0 for
// backgroundId in the background layouts is never read.
const LayerLayout cardLayouts[2] = {{12, 16, 32, 36, 44, 50}, {16, 20, 36, 40, 48, 54}};
const LayerLayout backgroundLayouts[2] = {{12, 16, 0, 32, 40, 46}, {16, 20, 0, 36, 44, 50}};

constexpr size_t PART_HEADER = 30;  // the fixed fields before the part's name

// part := size id type flags rect flags2 style words[7] name NUL byte script NUL
bool parsePart(CXHcBytes part, CXHcpart &p) {
    p.id = part.i16(2);
    p.type = part.u8(4);
    p.rect.top = part.i16(6);
    p.rect.left = part.i16(8);
    p.rect.bottom = part.i16(10);
    p.rect.right = part.i16(12);
    p.flags = uint16_t(part.u8(5) << 8 | part.u8(14));
    p.style = part.u8(15);
    p.titleWidth = part.i16(16);
    p.iconId = part.i16(18);
    p.textAlign = part.u8(21);
    p.textFontId = part.i16(22);
    p.textSize = part.i16(24);
    p.textStyle = part.u16(26);
    p.lineHeight = part.i16(28);
    size_t next = 0;
    p.name = part.cString(PART_HEADER, &next);
    // One byte lies between the name's NUL and the script.
    p.script = part.cString(next + 1);
    // The reads above are not checked one by one; a read past the part clears ok, which stays
    // cleared.
    return part.ok;
}

// Walks count parts from offset; returns the offset after the last one, or
// 0 when a part's size is too small or reaches past the block.
size_t parseParts(CXHcBytes block, size_t offset, unsigned count, bool isCard, CXHcContext &context,
                  std::vector<CXHcpart> &parts) {
    for (unsigned i = 0; i < count; i++) {
        uint16_t size = block.u16(offset);
        // A size of at least PART_HEADER keeps the fixed fields inside the slice and makes the
        // walk move forward.
        if (!block.ok || size < PART_HEADER || !block.has(offset, size))
            return 0;
        CXHcpart part;
        if (!parsePart(block.slice(offset, size), part))
            return 0;
        // Cast to unsigned, a negative id would become a huge number and spoil the largest id the
        // context keeps.
        if (part.id > 0)
            context.noteId(uint32_t(part.id));
        if (part.isButton() || part.isField())
            parts.push_back(std::move(part));
        else if (isCard)
            context.logLine("Error: Unknown object type %x", part.type);
        else
            context.logLine("Error: bad object type %x", part.type);
        // The stored size, not the end of the script, leads to the next part, so padding and parts
        // of skipped types are stepped over.
        offset += size;
    }
    return offset;
}

std::string upToNul(const uint8_t *data, size_t length) {
    CXHcBytes bytes(data, length);
    return bytes.cString(0);
}

// contents2 := { partId length [ styleSize { offset style } ] text [pad] }
size_t parseContents2(CXHcBytes block, size_t offset, CXHctext &text) {
    int16_t id = block.i16(offset);
    uint16_t length = block.u16(offset + 2);
    if (!block.ok || !block.has(offset + 4, length))
        return 0;
    text.cardPart = id < 0;
    text.partId = int16_t(id < 0 ? -int(id) : id);
    const uint8_t *bytes = block.data + offset + 4;
    // The high bit of the first byte tells that style runs come before the text. The length is
    // tested first because an empty text has no such byte.
    if (length > 0 && (bytes[0] & 0x80)) {
        CXHcBytes styles(bytes, length);
        // The size counts its own two bytes: 0x800A means 10, so runs lie at 2 and 6 and the text
        // starts at 10.
        size_t styleSize = styles.u16(0) & 0x7FFF;
        // Keeps length - styleSize below from wrapping round.
        if (styleSize < 2 || styleSize > length)
            return 0;
        for (size_t at = 2; at + 4 <= styleSize; at += 4)
            text.styleRuns.push_back({styles.u16(at), styles.u16(at + 2)});
        text.text = upToNul(bytes + styleSize, length - styleSize);
    } else if (length > 0) {
        // Plain text also has one leading byte, which is left out of the text.
        text.text = upToNul(bytes + 1, length - 1);
    }
    // The id and length words take 4 bytes and the text is padded to an even length: a length of 5
    // moves on by 10.
    return offset + 4 + (size_t(length) + 1) / 2 * 2;
}

// contents1 := { partId text NUL }
size_t parseContents1(CXHcBytes block, size_t offset, CXHctext &text) {
    int16_t id = block.i16(offset);
    if (!block.ok || !block.has(offset + 2, 1))
        return 0;
    text.cardPart = id < 0;
    text.partId = int16_t(id < 0 ? -int(id) : id);
    size_t next = 0;
    // This layout stores no length, so the end of the string gives the place of the next text.
    text.text = block.cString(offset + 2, &next);
    return next;
}

// Only the first part has a fixed place. The texts start where the last part ends and the name
// where the last text ends, so each step must succeed before the next.
bool parseLayer(CXHcBytes block, const LayerLayout &layout, bool isCard, CXHcContext &context,
                CXHclayer &layer, uint32_t contentsCardId, std::string &error) {
    layer.id = block.u32(8);
    layer.bitmapId = block.u32(layout.bitmapId);
    layer.flags = block.u8(layout.flags);
    unsigned partCount = block.u16(layout.partCount);
    unsigned contentCount = block.u16(layout.contentCount);
    const char *what = isCard ? "card" : "background";
    if (!block.ok) {
        error = std::string(what) + " block is too short";
        return false;
    }
    context.noteId(layer.id);
    size_t offset = parseParts(block, layout.firstPart, partCount, isCard, context, layer.parts);
    if (offset == 0) {
        error = std::string("a part of ") + what + " " + std::to_string(layer.id) + " reaches past its block";
        return false;
    }
    for (unsigned i = 0; i < contentCount; i++) {
        CXHctext text;
        text.cardId = contentsCardId;
        offset = context.version == 1 ? parseContents1(block, offset, text) : parseContents2(block, offset, text);
        // The padding can carry the offset past the block even when the text itself fits.
        if (offset == 0 || offset > block.size) {
            error = std::string("a text of ") + what + " " + std::to_string(layer.id) + " reaches past its block";
            return false;
        }
        layer.contents.push_back(std::move(text));
    }
    size_t next = 0;
    layer.name = block.cString(offset, &next);
    // Unlike in a part, no byte lies between the name and the script.
    layer.script = block.cString(next);
    return true;
}

}  // namespace

const CXHcpart *CXHclayer::findPart(int16_t partId) const {
    for (const CXHcpart &part : parts)
        if (part.id == partId)
            return &part;
    return nullptr;
}

bool hcParseCard(CXHcBytes block, CXHcContext &context, CXHccard &card, std::string &error) {
    const LayerLayout &layout = cardLayouts[context.version == 1 ? 0 : 1];
    card.backgroundId = block.u32(layout.backgroundId);
    context.noteId(card.backgroundId);
    // The card's own id goes into each text, so a background field's text can be traced to the
    // card that holds it.
    return parseLayer(block, layout, true, context, card, block.u32(8), error);
}

bool hcParseBackground(CXHcBytes block, CXHcContext &context, CXHcbkgd &background, std::string &error) {
    const LayerLayout &layout = backgroundLayouts[context.version == 1 ? 0 : 1];
    return parseLayer(block, layout, false, context, background, 0, error);
}
