// Core X fonts for the font list: the server's families and sizes read once
// from XListFonts, the nearest size, a fixed cascade of XLFD patterns,
// literal font names and font sets, with "helvetica" and then "fixed" as
// the fallbacks.  Installed as the font server while the display is open.
#include "CXScreenDC_xlib.h"

#include "CXDispatch.h"
#include "CXFontList.h"
#include "CXGlobals.h"
#include "CXStartup.h"
#include "CXTextStyle.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Faces of a family: plain, bold, italic, bold-italic.
enum { FACE_PLAIN, FACE_BOLD, FACE_ITALIC, FACE_BOLD_ITALIC, FACE_COUNT };

struct FontFamily {
    std::string name;
    std::string charset;    // "iso8859-1" once seen, else the first one seen
    std::string boldWeight; // the first bold weight word seen
    std::vector<uint16_t> sizes[FACE_COUNT]; // 0: scalable
};

struct FontServerState {
    Display *display = nullptr;
    bool familiesRead = false;
    std::vector<FontFamily> families; // in the order first seen
    std::unordered_map<std::string, size_t> byName; // lower-cased name
    Atom pixelSizeAtom = 0;
    bool pixelSizeLooked = false;
    // Everything loaded and not yet unloaded, freed when the display closes
    // (the records that still point at them are never drawn with again).
    std::vector<XFontStruct *> loadedFonts;
    std::vector<XFontSet> loadedSets;
};

FontServerState fonts;

std::string lowered(const std::string &text) {
    std::string out = text;
    for (char &c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// The fields of an XLFD name cut at every "-" (empty fields count).
std::vector<std::string> fieldsOf(const char *name) {
    std::vector<std::string> fields(1);
    for (const char *p = name; *p; ++p) {
        if (*p == '-') fields.emplace_back();
        else fields.back() += *p;
    }
    return fields;
}

// One name of the server's list into the family table.  The family is the
// field after the foundry.
void addFontName(const char *name) {
    const std::vector<std::string> f = fieldsOf(name);
    if (f.size() < 14 || !f[0].empty() || f[2].empty()) return; // not an XLFD name
    const std::string key = lowered(f[2]);
    auto found = fonts.byName.find(key);
    if (found == fonts.byName.end()) {
        found = fonts.byName.emplace(key, fonts.families.size()).first;
        fonts.families.push_back(FontFamily{f[2], "", "", {}});
    }
    FontFamily &family = fonts.families[found->second];
    const std::string weight = lowered(f[3]), slant = lowered(f[4]);
    const bool bold = weight == "bold" || weight == "demibold" || weight == "demi";
    if (bold && family.boldWeight.empty()) family.boldWeight = weight;
    const bool italic = slant == "i" || slant == "o";
    std::vector<uint16_t> &sizes = family.sizes[(bold ? 1 : 0) | (italic ? 2 : 0)];
    const uint16_t pixels = uint16_t(std::strtoul(f[7].c_str(), nullptr, 10));
    // Servers list every bitmap face once more with size 0 at its own
    // resolution (a scaled bitmap); only outline faces, of resolution 0,
    // count as scalable, so that a bitmap family gets a size it has.
    if (pixels == 0 && (f[9] != "0" || f[10] != "0")) return;
    if (std::find(sizes.begin(), sizes.end(), pixels) == sizes.end()) sizes.push_back(pixels);
    std::string charset;
    for (size_t i = 13; i < f.size(); ++i) charset += (i > 13 ? "-" : "") + f[i];
    if (family.charset.empty() || charset == "iso8859-1") family.charset = charset;
}

void readFamilies() {
    if (fonts.familiesRead || !fonts.display) return;
    fonts.familiesRead = true;
    int count = 0;
    char **names = XListFonts(fonts.display, "-*", 65535, &count);
    for (int i = 0; i < count; ++i) addFontName(names[i]);
    if (names) XFreeFontNames(names);
}

const FontFamily *findFamily(const std::string &name) {
    readFamilies();
    auto found = fonts.byName.find(lowered(name));
    return found == fonts.byName.end() ? nullptr : &fonts.families[found->second];
}

// The size itself when listed (or the face is scalable), else the largest
// listed size below it; 0 when none is smaller.
int chooseSize(const std::vector<uint16_t> &sizes, uint16_t size) {
    int best = 0;
    for (uint16_t s : sizes) {
        if (s == 0 || s == size) return size;
        if (s < size && s > best) best = s;
    }
    return best;
}

XFontStruct *loadPattern(const char *format, const char *family, const char *weight, const char *slant, int size,
                         const char *charset) {
    char pattern[512];
    std::snprintf(pattern, sizeof pattern, format, family, weight, slant, size, charset);
    return XLoadQueryFont(fonts.display, pattern);
}

// The family's patterns from the most to the least specific; italic styles
// try the "o" and "i" slants in turn.
XFontStruct *loadFromFamily(const std::string &name, uint16_t size, uint16_t style) {
    const FontFamily *family = findFamily(name);
    if (!family) return nullptr;
    const bool bold = textStyleGetWeight(style) > TS_WEIGHT_MEDIUM;
    const bool italic = (style & TS_ITALIC) != 0;
    const char *weight = bold && !family->boldWeight.empty() ? family->boldWeight.c_str() : "medium";
    const int s = chooseSize(family->sizes[(bold ? 1 : 0) | (italic ? 2 : 0)], size);
    const char *f = family->name.c_str(), *cs = family->charset.c_str();
    const char *slant = italic ? "i" : "r";
    XFontStruct *font = nullptr;
    auto attempt = [&](const char *format, const char *slantUsed) {
        if (!font) font = loadPattern(format, f, weight, slantUsed, s, cs);
    };
    attempt("-*-%s-%s-%s-normal-*-%d-*-%s", slant);
    attempt("-*-%s-%s-%s-normal-*-%d-0-0-0-*-0-%s", slant);
    if (italic) attempt("-*-%s-%s-%s-normal-*-%d-*-%s", "o");
    attempt("-*-%s-%s-%s-normal-*-%d-*", italic ? "o" : "r");
    if (italic) attempt("-*-%s-%s-%s-normal-*-%d-*", "i");
    attempt("-*-%s-%s-%s-*-%d-*-%s", italic ? "i" : "r");
    if (italic) attempt("-*-%s-%s-%s-*-%d-*-%s", "o");
    attempt("-*-%s-%s-%s-*-%d-*", italic ? "o" : "r");
    if (italic) attempt("-*-%s-%s-%s-*-%d-*", "i");
    if (!font) {
        char pattern[512];
        std::snprintf(pattern, sizeof pattern, "-*-%s-*--%d-*", f, s);
        font = XLoadQueryFont(fonts.display, pattern);
    }
    return font;
}

// A literal font name reports its PIXEL_SIZE, else ascent + descent - 2.
uint16_t literalSize(XFontStruct *font) {
    if (!fonts.pixelSizeLooked) {
        fonts.pixelSizeLooked = true;
        fonts.pixelSizeAtom = XInternAtom(fonts.display, "PIXEL_SIZE", True);
    }
    unsigned long value = 0;
    if (fonts.pixelSizeAtom && XGetFontProperty(font, fonts.pixelSizeAtom, &value) && value > 0 && value < 65536)
        return uint16_t(value);
    return uint16_t(std::max(0, font->ascent + font->descent - 2));
}

bool loadFontSet(const std::string &name, CXFont &font) {
    char **missing = nullptr;
    int missingCount = 0;
    char *defaultText = nullptr;
    XFontSet set = XCreateFontSet(fonts.display, name.c_str(), &missing, &missingCount, &defaultText);
    for (int i = 0; i < missingCount; ++i) std::fprintf(stderr, "%s: missing charset %s\n", programPath, missing[i]);
    if (missing) XFreeStringList(missing);
    if (!set) return false;
    const XFontSetExtents *extents = XExtentsOfFontSet(set);
    font.fontSet = set;
    fonts.loadedSets.push_back(set);
    font.ascent = int16_t(-extents->max_logical_extent.y);
    font.descent = int16_t(extents->max_logical_extent.height + extents->max_logical_extent.y);
    return true;
}

void recordFont(XFontStruct *x, CXFont &font) {
    font.fontStruct = x;
    fonts.loadedFonts.push_back(x);
    font.twoByte = uint16_t(x->max_byte1);
    font.ascent = int16_t(x->ascent);
    font.descent = int16_t(x->descent);
}

void loadFont(const std::string &name, uint16_t &size, uint16_t style, CXFont &font) {
    if (!fonts.display) return;
    if (name.find(',') != std::string::npos && loadFontSet(name, font)) return;
    XFontStruct *x = nullptr;
    if (name.find(',') == std::string::npos) {
        char pattern[512];
        std::snprintf(pattern, sizeof pattern, "-*-%s-%s-%s-%s-*-%d-*-iso8859-%d", name.c_str(),
                      textStyleWeightName(style), textStyleSlantLetter(style), textStyleWidthName(style), size,
                      fontCharsetNumber);
        x = XLoadQueryFont(fonts.display, pattern);
        if (!x) x = loadFromFamily(name, size, style);
        if (!x && (x = XLoadQueryFont(fonts.display, name.c_str()))) size = literalSize(x);
    }
    if (!x) x = loadFromFamily("helvetica", size, style);
    if (!x) x = XLoadQueryFont(fonts.display, "fixed");
    if (x) recordFont(x, font);
}

template <typename T> bool forget(std::vector<T> &loaded, T item) {
    auto found = std::find(loaded.begin(), loaded.end(), item);
    if (found == loaded.end()) return false;
    loaded.erase(found);
    return true;
}

void unloadFont(CXFont &font) {
    XFontSet set = static_cast<XFontSet>(font.fontSet);
    XFontStruct *x = static_cast<XFontStruct *>(font.fontStruct);
    if (set && forget(fonts.loadedSets, set)) XFreeFontSet(fonts.display, set);
    if (x && forget(fonts.loadedFonts, x)) XFreeFont(fonts.display, x);
    font = CXFont{};
}

void fontNames(std::string &list) {
    readFamilies();
    for (auto f = fonts.families.rbegin(); f != fonts.families.rend(); ++f) {
        if (!list.empty()) list += '\n';
        list += f->name;
    }
}

void fontSizes(CXTextSpan family, std::string &list) {
    const FontFamily *f = findFamily(std::string(family.text, family.length));
    if (!f) return;
    for (uint16_t s : f->sizes[FACE_PLAIN]) {
        if (!list.empty()) list += '\n';
        list += std::to_string(s);
    }
}

// The faces that have, at the position of the first plain size that is 0
// or the size, 0 or the size too.
void fontStyles(CXTextSpan family, uint16_t size, std::string &list) {
    const FontFamily *f = findFamily(std::string(family.text, family.length));
    if (!f) return;
    const std::vector<uint16_t> &plain = f->sizes[FACE_PLAIN];
    size_t at = 0;
    while (at < plain.size() && plain[at] != 0 && plain[at] != size) ++at;
    if (at == plain.size()) return;
    static const char *const names[FACE_COUNT] = {"plain", "bold", "italic", "bold-italic"};
    list = names[FACE_PLAIN];
    for (int face = FACE_BOLD; face < FACE_COUNT; ++face) {
        const std::vector<uint16_t> &sizes = f->sizes[face];
        if (at < sizes.size() && (sizes[at] == 0 || sizes[at] == size)) list += std::string("\n") + names[face];
    }
}

} // namespace

void installFontServer(Display *display) {
    fonts = FontServerState{};
    fonts.display = display;
    fontServer.load = loadFont;
    fontServer.unload = unloadFont;
    fontServer.names = fontNames;
    fontServer.sizes = fontSizes;
    fontServer.styles = fontStyles;
}

void removeFontServer() {
    if (dispatcher && dispatcher->getFontList()) dispatcher->getFontList()->unloadAll();
    for (XFontSet set : fonts.loadedSets) XFreeFontSet(fonts.display, set);
    for (XFontStruct *x : fonts.loadedFonts) XFreeFont(fonts.display, x);
    fonts = FontServerState{};
    fontServer = CXFontServer{};
}
