// An object's effective font: the first object up its owners with a font of
// its own names an entry of its stack's font table, and the top of the tree
// is helvetica 14 plain.  The font records load through the dispatcher's font
// list, on the X display while one is open.
#include "CXObject.h"

#include "CXDispatch.h"
#include "CXFontList.h"
#include "CXGlobals.h"
#include "CXStack.h"
#include "CXTextStyle.h"

#include <algorithm>

namespace {

const char *const topFontName = "helvetica";
constexpr uint16_t topFontSize = 14;

// Owner chains are short; the bound only keeps a broken chain from
// looping.
constexpr unsigned maxOwnerDepth = 256;

// The object whose own font o shows, or null when it is the top's.
CXObject *fontSource(CXObject *o) {
    bool triedDefault = false;
    for (unsigned depth = 0; o && depth < maxOwnerDepth; ++depth) {
        if (o == static_cast<CXObject *>(dispatcher)) return nullptr;
        if (o->getFlag(OF_HAS_FONT) && o->getStack()) return o;
        CXObject *up = o->getParent();
        // An object without an owner takes the default stack's font.
        if (!up && !triedDefault && defaultStack && defaultStack != o) {
            up = defaultStack;
            triedDefault = true;
        }
        o = up;
    }
    return nullptr;
}

}  // namespace

void CXObject::getFontAttributes(CXTextSpan &fontName, uint16_t &height, uint16_t &size, uint16_t &style,
                                 CXFont *&font) {
    fontName = CXTextSpan(topFontName);
    size = topFontSize;
    style = TS_PLAIN;
    font = nullptr;
    if (CXObject *source = fontSource(this))
        source->getStack()->getFontInfo(source->fontIndex, fontName, size, style, font);
    // The stack's entry loads once the dispatcher's font list exists.
    if (!font && dispatcher) {
        uint16_t loadSize = size;
        font = dispatcher->getFont(fontName, loadSize, style, false);
    }
    height = textHeight ? textHeight : uint16_t(std::min<uint32_t>(uint32_t(size) * 4 / 3, UINT16_MAX));
}

CXFont *CXObject::getFont() {
    CXTextSpan name;
    uint16_t height = 0, size = 0, style = 0;
    CXFont *font = nullptr;
    getFontAttributes(name, height, size, style, font);
    return font;
}

void CXObject::getFontMetrics(int16_t &ascent, int16_t &descent) {
    CXTextSpan name;
    uint16_t height = 0, size = 0, style = 0;
    CXFont *font = nullptr;
    getFontAttributes(name, height, size, style, font);
    if (font && (font->ascent != 0 || font->descent != 0)) {
        ascent = font->ascent;
        descent = font->descent;
        return;
    }
    // Without a loaded font: the proportions of a sans-serif face (14
    // pixels: 12 above the baseline, 3 below).
    const int32_t pixels = std::min<int32_t>(size, INT16_MAX);
    ascent = int16_t(pixels - pixels / 7);
    descent = int16_t(pixels / 4);
}
