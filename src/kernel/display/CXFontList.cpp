// The loaded-font list: lookups of loaded fonts and the loading through the
// display's font server.
#include "CXFontList.h"

#include "CXTextConv.h"

// Finds or creates the record for a requested font and passes loading, unloading and the font
// queries to the fontServer hooks. Without those hooks the records stay empty and the queries
// return empty lists.
CXFontServer fontServer;
uint16_t fontCharsetNumber = 1;

CXFontnode::CXFontnode(CXTextSpan name, uint16_t &size, uint16_t style)
    : fontName(name.text, name.length), fontSize(size), fontStyle(style) {
    for (char &c : fontName)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (!fontServer.load) return;
    fontServer.load(fontName, fontSize, fontStyle, font);
    // The loader may have changed the size, so the caller gets back the one now recorded.
    size = fontSize;
}

CXFontnode::~CXFontnode() { unload(); }

void CXFontnode::unload() {
    if (fontServer.unload && (font.fontStruct || font.fontSet)) fontServer.unload(font);
    // Clearing the record stops the destructor from releasing the same font again after
    // unloadAll().
    font = CXFont{};
}

void CXFontList::unloadAll() {
    if (!fonts) return;
    for (CXFontnode *node : ringOf(fonts)) node->unload();
}

bool CXFontnode::match(CXTextSpan name, uint16_t size, uint16_t style) const {
    if (name.length != fontName.size() || !textEqualNoCase(name.text, fontName.data(), name.length))
        return false;
    // Size 0 ignores the style too: with helvetica 14 and then 18 in the list, it yields the 14.
    return size == 0 || (size == fontSize && style == fontStyle);
}

CXFont *CXFontList::getFont(CXTextSpan name, uint16_t &size, uint16_t style) {
    if (fonts) {
        for (CXFontnode *node : ringOf(fonts)) {
            if (node->match(name, size, style)) return node->getFont();
        }
    }
    CXFontnode *node = new CXFontnode(name, size, style);
    // The node is kept even when nothing loaded, so the caller always gets a valid pointer,
    // perhaps to an empty font.
    listAppend(fonts, node);
    return node->getFont();
}

void CXFontList::listFontNames(std::string &list) {
    list.clear();
    if (fontServer.names) fontServer.names(list);
}

void CXFontList::listFontSizes(CXTextSpan family, std::string &list) {
    list.clear();
    if (fontServer.sizes) fontServer.sizes(family, list);
}

void CXFontList::listFontStyles(CXTextSpan family, uint16_t size, std::string &list) {
    list.clear();
    if (fontServer.styles) fontServer.styles(family, size, list);
}
