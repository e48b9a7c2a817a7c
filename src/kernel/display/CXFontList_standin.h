// STAND-IN: the loaded-font list the dispatcher owns, the font queries of
// scripts and an object's effective font, until the platform's fonts and the
// object's font handling land (they replace this file).  Without the X11
// font loader every record only remembers its request, as a run without a
// user interface does, and no font family is known.
#pragma once

#include "CXDLlist.h"
#include "CXTypes.h"

#include <cstdint>
#include <string>

class CXObject;

// The font queries of the fontNames, fontSizes and fontStyles functions, and
// the effective font of an object.  Tests may swap single entries and put
// fontListStandinDefaults back.
struct CXFontListStandin {
    // Each query puts its lines in list (empty: none known).
    void (*fontNames)(std::string &list);
    // The sizes of the family.
    void (*fontSizes)(CXTextSpan family, std::string &list);
    // The styles of the family at the size.
    void (*fontStyles)(CXTextSpan family, uint16_t size, std::string &list);
    // The object's effective text font, size and style, looked up in its
    // stack's font table; false when it has none (none has yet).
    bool (*effectiveFont)(CXObject *object, std::string &name, uint16_t &size, uint16_t &style);
    // The ascent and descent of the object's effective font
    // (CXObject::getFontAttributes): the default 12-point font's.
    void (*fontMetrics)(CXObject *object, int16_t &ascent, int16_t &descent);
};

extern CXFontListStandin fontListStandin;
extern const CXFontListStandin fontListStandinDefaults;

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
