// Minimal loaded-font list: records of font requests.
#include "CXFontList_standin_dispatch.h"

#include "CXTextConv.h"

// Font requests are kept in a ring: getFont walks it once from the head and hands out the font
// inside the first node that match accepts, or appends a new node. Nodes go only with the list, so
// a returned pointer lasts as long as the list does.
CXFontnode::CXFontnode(CXTextSpan name, uint16_t size, uint16_t style)
    : fontName(name.text, name.length), fontSize(size), fontStyle(style) {
    for (char &c : fontName)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
}

bool CXFontnode::match(CXTextSpan name, uint16_t size, uint16_t style) const {
    // Lengths are compared first because textEqualNoCase gets one length for both texts.
    if (name.length != fontName.size() || !textEqualNoCase(name.text, fontName.data(), name.length))
        return false;
    return size == 0 || (size == fontSize && style == fontStyle);
}

CXFont *CXFontList::getFont(CXTextSpan name, uint16_t &size, uint16_t style) {
    if (fonts) {
        CXFontnode *node = fonts;
        do {
            if (node->match(name, size, style)) return node->getFont();
            node = listNext(node);
        } while (node != fonts);
    }
    CXFontnode *node = new CXFontnode(name, size, style);
    listAppend(fonts, node);
    return node->getFont();
}
