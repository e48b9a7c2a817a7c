// Minimal form of the loaded-font list the dispatcher owns: without the X11
// font loader every record only remembers its request, as a run without a
// user interface does.  The platform's font list replaces this file.
#pragma once

#include "CXDLlist.h"
#include "CXTypes.h"

#include <cstdint>
#include <string>

// A loaded font as drawing code sees it; no X font or font set here.
class CXFont {
public:
    void *fontStruct = nullptr;
    void *fontSet = nullptr;
    uint16_t twoByte = 0; // highest first byte of a 16-bit font; 0: 8-bit text
    int16_t ascent = 0;
    int16_t descent = 0;
};

// One requested font: lower-cased name, size and style.
class CXFontnode : public CXDLlist {
public:
    CXFontnode(CXTextSpan name, uint16_t size, uint16_t style);
    // Same name ignoring case; a request of size 0 takes any size and style.
    bool match(CXTextSpan name, uint16_t size, uint16_t style) const;
    CXFont *getFont() { return &font; }

private:
    std::string fontName;
    uint16_t fontSize;
    uint16_t fontStyle;
    CXFont font;
};

class CXFontList {
public:
    CXFontList() = default;
    ~CXFontList() { destroyList(fonts); }
    CXFontList(const CXFontList &) = delete;
    CXFontList &operator=(const CXFontList &) = delete;

    // The font of a matching node, else of a new node appended for it.
    CXFont *getFont(CXTextSpan name, uint16_t &size, uint16_t style);
    unsigned count() const { return listCount(fonts); }

private:
    CXFontnode *fonts = nullptr;
};
