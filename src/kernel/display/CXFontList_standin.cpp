// STAND-IN: the loaded-font list (records of font requests), the font
// queries, which know no font, and an object's effective font, the default
// one (see CXFontList_standin.h).
#include "CXFontList_standin.h"

#include "CXTextConv.h"

CXFontnode::CXFontnode(CXTextSpan name, uint16_t size, uint16_t style)
    : fontName(name.text, name.length), fontSize(size), fontStyle(style) {
    for (char &c : fontName)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
}

bool CXFontnode::match(CXTextSpan name, uint16_t size, uint16_t style) const {
    if (name.length != fontName.size() || !textEqualNoCase(name.text, fontName.data(), name.length))
        return false;
    return size == 0 || (size == fontSize && style == fontStyle);
}

CXFont *CXFontList::getFont(CXTextSpan name, uint16_t &size, uint16_t style) {
    if (fonts) {
        for (CXFontnode *node : ringOf(fonts)) {
            if (node->match(name, size, style)) return node->getFont();
        }
    }
    CXFontnode *node = new CXFontnode(name, size, style);
    listAppend(fonts, node);
    return node->getFont();
}

namespace {

void fontNames(std::string &list) { list.clear(); }
void fontSizes(CXTextSpan, std::string &list) { list.clear(); }
void fontStyles(CXTextSpan, uint16_t, std::string &list) { list.clear(); }
bool effectiveFont(CXObject *, std::string &, uint16_t &, uint16_t &) { return false; }
void fontMetrics(CXObject *, int16_t &ascent, int16_t &descent) {
    ascent = 12;
    descent = 3;
}

// Filled by name, so entries of the same type cannot trade places.
CXFontListStandin makeDefaults() {
    CXFontListStandin s{};
    s.fontNames = fontNames;
    s.fontSizes = fontSizes;
    s.fontStyles = fontStyles;
    s.effectiveFont = effectiveFont;
    s.fontMetrics = fontMetrics;
    return s;
}

}  // namespace

const CXFontListStandin fontListStandinDefaults = makeDefaults();
CXFontListStandin fontListStandin = fontListStandinDefaults;
