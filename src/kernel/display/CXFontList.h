// The loaded fonts the dispatcher owns: every distinct family, size and
// style is loaded once and kept for the life of the list.  The loading
// itself is the display's (fontServer); without a display the records only
// remember what was asked for.
#pragma once

#include "CXDLlist.h"
#include "CXTypes.h"

#include <cstdint>
#include <string>

// A loaded font as drawing code sees it: the X font structure (null for a
// font set), the X font set (null for a single font), the highest first
// byte of a two-byte font (0: one byte per character), ascent and descent.
class CXFont {
public:
    void *fontStruct = nullptr;
    void *fontSet = nullptr;
    uint16_t twoByte = 0;
    int16_t ascent = 0;
    int16_t descent = 0;
};

// What the display does for fonts while it is open; every entry is null
// without one.  load may change size (a literal X font name reports its own
// pixel size) and leaves font empty when nothing loads.
struct CXFontServer {
    void (*load)(const std::string &name, uint16_t &size, uint16_t style, CXFont &font) = nullptr;
    void (*unload)(CXFont &font) = nullptr;
    // The lines of the fontNames, fontSizes and fontStyles functions.
    void (*names)(std::string &list) = nullptr;
    void (*sizes)(CXTextSpan family, std::string &list) = nullptr;
    void (*styles)(CXTextSpan family, uint16_t size, std::string &list) = nullptr;
};
extern CXFontServer fontServer;
// The ISO 8859 part tried first for a family name (1: Latin-1).
extern uint16_t fontCharsetNumber;

// One requested font: lower-cased name, size and style, and what loaded.
class CXFontnode : public CXDLlist {
public:
    // Loads through the display when one is open; size becomes the real
    // pixel size of a literal font name.
    CXFontnode(CXTextSpan name, uint16_t &size, uint16_t style);
    ~CXFontnode() override;
    // Same name ignoring case; a request of size 0 takes any size and style.
    bool match(CXTextSpan name, uint16_t size, uint16_t style) const;
    CXFont *getFont() { return &font; }
    uint16_t getSize() const { return fontSize; }
    // Gives the loaded font back to the display; the record stays, empty.
    void unload();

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

    // The font of a matching node, else of a new node appended for it
    // (size may change, see CXFontnode).
    CXFont *getFont(CXTextSpan name, uint16_t &size, uint16_t style);
    unsigned count() const { return listCount(fonts); }
    // Every record gives its font back (the display closes); the records
    // stay, so pointers to them remain valid, and draw nothing.
    void unloadAll();

    // The texts of the fontNames, fontSizes and fontStyles functions: the
    // lines, each list emptied first and left empty without a display.
    static void listFontNames(std::string &list);
    static void listFontSizes(CXTextSpan family, std::string &list);
    static void listFontStyles(CXTextSpan family, uint16_t size, std::string &list);

private:
    CXFontnode *fonts = nullptr;
};
