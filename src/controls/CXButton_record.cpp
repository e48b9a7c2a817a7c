// The stored button record (big-endian; string(2): 2-byte length counting
// the NUL, 0 for none):
//   tag 8, object record (the rect without the default ring and focus border)
//   icon 4   [flags & 0x2000000] hiliteIcon 4   [flags & 0x200000] label string(2)
//   [flags & 0x1000000] labelWidth 2   [flags & 0x400000 clear] margins 4 x 2
//   menuName string(2)   [flags & 0x800000] text string(2)
//   family (high nibble) and menuMouseButton (low nibble) 1   menuMode 1
//   [option or tabbed, with a menuName or a text] menuHistory 2
//   [flags & 0x4000000] menuLines 2
//   acceleratorText string(2)   accelKey 2   accelMods 1   mnemonic 1
//   custom property sets (tag 24), card hilites (tag 9 records)
#include "CXButton.h"

#include "CXCdata.h"
#include "CXGeometry.h"
#include "CXStream.h"

#include <cstdlib>
#include <cstring>

namespace {

bool isOldVersion(const char *version) { return version && std::strncmp(version, "2.0", 3) <= 0; }

StreamStatus readOptionalString(std::optional<std::string> &out, CXStream *stream) {
    char *buffer = nullptr;
    const StreamStatus s = streamReadString(buffer, stream, 2);
    if (s != IO_NORMAL) return s;
    if (buffer) out = std::string(buffer);
    else out.reset();
    std::free(buffer);
    return IO_NORMAL;
}

StreamStatus writeOptionalString(const std::optional<std::string> &text, CXStream *stream) {
    return streamWriteString(text ? text->c_str() : nullptr, stream, 2);
}

bool allDefault(int16_t a, int16_t b, int16_t c, int16_t d) {
    return a == defaultMargin && b == defaultMargin && c == defaultMargin && d == defaultMargin;
}

}  // namespace

int CXButton::save(CXStream *stream) {
    if (streamWriteUint8(TAG_BUTTON, stream) != 0) return 2;
    updateLabelFromField();
    if (!allDefault(leftMargin, rightMargin, topMargin, bottomMargin)) flags &= ~BF_DEFAULT_MARGINS;
    const CXRect real = rect;
    rect = undecoratedRect();
    const int status = saveObjectRecord(stream);
    rect = real;
    if (status != 0) return 2;
    if (streamWriteUint32(icon, stream) != 0) return 2;
    if ((flags & BF_HAS_HILITE_ICON) && streamWriteUint32(hiliteIcon, stream) != 0) return 2;
    if ((flags & BF_HAS_LABEL) && writeOptionalString(label, stream) != 0) return 2;
    if ((flags & BF_HAS_LABEL_WIDTH) && streamWriteUint16(labelWidth, stream) != 0) return 2;
    if (!(flags & BF_DEFAULT_MARGINS))
        for (int16_t v : {leftMargin, rightMargin, topMargin, bottomMargin})
            if (streamWriteInt16(v, stream) != 0) return 2;
    if (writeOptionalString(menuName, stream) != 0) return 2;
    const bool hasText = (flags & BF_HAS_TEXT) && text;
    if ((flags & BF_HAS_TEXT) && writeOptionalString(text, stream) != 0) return 2;
    // Each value keeps its own nibble; the setters refuse what does not fit.
    const uint8_t shared = uint8_t(((family & 0xf) << 4) | (menuMouseButton & 0xf));
    if (streamWriteUint8(shared, stream) != 0 || streamWriteUint8(menuMode, stream) != 0) return 2;
    if ((menuMode == MM_OPTION || menuMode == MM_TABBED) && (menuName || hasText) &&
        streamWriteUint16(menuHistory, stream) != 0)
        return 2;
    if ((flags & BF_HAS_MENU_LINES) && streamWriteUint16(menuLines, stream) != 0) return 2;
    if (writeOptionalString(acceleratorText, stream) != 0 || streamWriteUint16(accelKey, stream) != 0 ||
        streamWriteUint8(accelMods, stream) != 0 || streamWriteUint8(mnemonic, stream) != 0)
        return 2;
    if (saveCustomPropertySets(stream) != 0) return 2;
    return CXCdata::saveRing(stream, TAG_CARD_HILITE, cardHilites) == 0 ? 0 : 2;
}

int CXButton::load(CXStream *stream, const char *version) {
    if (int s = loadObjectRecord(stream, version)) return s;
    if (StreamStatus s = streamReadUint32(icon, stream)) return s;
    if (flags & BF_HAS_HILITE_ICON)
        if (StreamStatus s = streamReadUint32(hiliteIcon, stream)) return s;
    if (flags & BF_HAS_LABEL)
        if (StreamStatus s = readOptionalString(label, stream)) return s;
    if (flags & BF_HAS_LABEL_WIDTH)
        if (StreamStatus s = streamReadUint16(labelWidth, stream)) return s;
    // Margins that were stored stay stored, even when they equal the
    // default: the record is written back as it was read.
    if (!(flags & BF_DEFAULT_MARGINS))
        for (int16_t *v : {&leftMargin, &rightMargin, &topMargin, &bottomMargin})
            if (StreamStatus s = streamReadInt16(*v, stream)) return s;
    if (StreamStatus s = readOptionalString(menuName, stream)) return s;
    if (flags & BF_HAS_TEXT)
        if (StreamStatus s = readOptionalString(text, stream)) return s;
    uint8_t shared = 0;
    if (StreamStatus s = streamReadUint8(shared, stream)) return s;
    family = uint16_t(shared >> 4);
    menuMouseButton = uint8_t(shared & 0xf);
    if (StreamStatus s = streamReadUint8(menuMode, stream)) return s;
    if ((menuMode == MM_OPTION || menuMode == MM_TABBED) && (menuName || ((flags & BF_HAS_TEXT) && text)))
        if (StreamStatus s = streamReadUint16(menuHistory, stream)) return s;
    if (flags & BF_HAS_MENU_LINES)
        if (StreamStatus s = streamReadUint16(menuLines, stream)) return s;
    if (StreamStatus s = readOptionalString(acceleratorText, stream)) return s;
    if (StreamStatus s = streamReadUint16(accelKey, stream)) return s;
    // Only a file in the Macintosh character set holds a Macintosh key; the
    // writer writes ISO, which must read back unchanged.
    if (macCharsetInput && accelKey >= 128 && accelKey <= 255) {
        char c = char(accelKey);
        textMacToIso(&c, 1);
        accelKey = uint16_t(static_cast<unsigned char>(c));
    }
    if (StreamStatus s = streamReadUint8(accelMods, stream)) return s;
    if (StreamStatus s = streamReadUint8(mnemonic, stream)) return s;
    if (isOldVersion(version)) convertOldRecord();
    if (int s = loadCustomPropertySets(stream)) return s;
    return CXCdata::loadRing(stream, TAG_CARD_HILITE, version, cardHilites);
}

void CXButton::convertOldRecord() {
    if (flags & BF_DEFAULT) rect = rectInset(rect, 4);
    else if ((flags & OF_TRAVERSAL) && !(flags & BF_AUTO_ARM)) rect = rectInset(rect, focusBorderWidth);
    if (menuName) {
        if (menuMode != MM_CASCADE) flags &= ~BF_AUTO_ARM;
        flags = (flags & ~BF_STYLE_MASK) | BS_MENU | OF_OPAQUE;
    }
    if (flags & BF_AUTO_ARM) flags |= OF_TRAVERSAL | OF_OPAQUE;
}
