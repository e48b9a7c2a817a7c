// Styled field text as HTML: the tag and entity tables, the writer of
// paragraphs (tags kept properly nested) and the reader with its style stack.
#include "CXHtml.h"

#include "CXParagraph.h"
#include "CXPropertyCodes.h"
#include "CXTextConv.h"
#include "CXTextStyle.h"
#include "CXUIDC.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

// --- Tables

struct TagName {
    // In lower case, because lookupTag lowers the name it is given before comparing.
    const char *name;
    int code;
};

// Sorted by name for the binary search of lookupTag; the codes are
// CXHtmlTag's.  54 entries (HT_COUNT), checked by the field tests.
const TagName tagNames[] = {
    {"a", 41},       {"address", 3},  {"b", 25},          {"big", 20},    {"blockquote", 11}, {"body", 2},
    {"box", 51},     {"br", 13},      {"caption", 48},    {"cite", 18},   {"code", 26},       {"dd", 40},
    {"dfn", 31},     {"dir", 37},     {"dl", 38},         {"dt", 39},     {"em", 16},         {"font", 19},
    {"group", 53},   {"h1", 4},       {"h2", 5},          {"h3", 6},      {"h4", 7},          {"h5", 8},
    {"h6", 9},       {"head", 1},     {"hr", 14},         {"html", 0},    {"i", 23},          {"img", 43},
    {"kbd", 28},     {"key", 30},     {"li", 33},         {"link", 42},   {"menu", 36},       {"ol", 35},
    {"p", 12},       {"pre", 15},     {"samp", 27},       {"small", 21},  {"strike", 32},     {"strong", 24},
    {"sub", 49},     {"sup", 50},     {"table", 44},      {"td", 46},     {"th", 47},         {"threedbox", 52},
    {"title", 10},   {"tr", 45},      {"tt", 29},         {"u", 22},      {"ul", 34},         {"var", 17},
};
// This catches a missing or an extra row but not one out of order, which the binary search could
// fail to find.
static_assert(sizeof(tagNames) / sizeof(tagNames[0]) == HT_COUNT, "one row per tag code");

// The Latin-1 entity names, one per byte value from 160 to 255.
const char *const latinEntities[96] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",
    "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",
    "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12",
    "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
    "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde",
    "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",
    "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",
    "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",
    "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
    "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
};

struct Entity {
    std::string name;
    int value;
};

// All 100 entities sorted by name (exact case), built once.
const std::vector<Entity> &entities() {
    static const std::vector<Entity> table = [] {
        std::vector<Entity> t = {{"amp", 38}, {"lt", 60}, {"gt", 62}, {"quot", 34}};
        for (int v = 160; v < 256; ++v) t.push_back({latinEntities[v - 160], v});
        // The comparison is by byte value, which puts upper case before lower: Agrave comes before
        // aacute. lookupEntity has to search with the same order.
        std::sort(t.begin(), t.end(), [](const Entity &a, const Entity &b) { return a.name < b.name; });
        return t;
    }();
    return table;
}

constexpr uint16_t STYLE_ITALIC = TS_ITALIC;
// Width and weight are small numbers packed into the style, the width four bits above the weight,
// and not single flags.
constexpr uint16_t STYLE_BOLD = (TS_WIDTH_NORMAL << 4) | TS_WEIGHT_BOLD;
constexpr uint16_t WEIGHT_MASK = TS_WEIGHT_MASK;
constexpr uint16_t WEIGHT_BOLD = TS_WEIGHT_BOLD;
// An unset weight and width read as plain.
constexpr uint16_t STYLE_PLAIN = TS_PLAIN;

// The attributes a tag (or a FONT tag's attributes) gives its text; empty
// and 0 leave the text's as they are.
struct HtmlStyle {
    std::string font;
    uint16_t size = 0;
    uint16_t style = 0;
    int16_t shift = 0;
    bool hasFore = false, hasBack = false;
    CXColor fore, back;
};

// The codes are those of tagNames. A tag without a case here gives an empty style, which changes
// nothing in the text it encloses.
HtmlStyle styleOfTag(int code) {
    HtmlStyle s;
    switch (code) {
    // These are ADDRESS, EM, VAR, CITE and I.
    case 3: case 16: case 17: case 18: case 23: s.style = STYLE_ITALIC; break;
    case 4: s.size = 34; s.style = STYLE_BOLD; break;
    case 5: s.size = 24; s.style = STYLE_BOLD; break;
    case 6: s.size = 18; s.style = STYLE_BOLD; break;
    case 7: s.size = 14; s.style = STYLE_BOLD; break;
    case 8: s.size = 12; s.style = STYLE_BOLD | STYLE_ITALIC; break;
    case 9: s.size = 10; s.style = STYLE_BOLD; break;
    case 20: s.size = 18; break;
    case 21: s.size = 10; break;
    case 22: s.style = 0x1000; break;
    case 24: case 25: s.style = STYLE_BOLD; break;
    case 26: case 27: case 28: case 29: s.font = "courier"; break;
    case 32: s.style = 0x2000; break;
    // A and LINK set the bit that GROUP sets, 0x4000, and 0x8000 besides.
    case 41: case 42: s.style = 0xC000; break;
    // A positive shift is a subscript and a negative one a superscript; the writer tells SUB from
    // SUP by the same sign.
    case 49: s.shift = 4; break;
    case 50: s.shift = -4; break;
    case 51: s.style = 0x400; break;
    case 52: s.style = 0x800; break;
    case 53: s.style = 0x4000; break;
    default: break;
    }
    return s;
}

bool sameNoCase(const std::string &a, const std::string &b) {
    // The sizes are compared first because textEqualNoCase gets a single length for both texts.
    return a.size() == b.size() && textEqualNoCase(a.data(), b.data(), uint32_t(a.size()));
}

bool sameColor(const CXColor &a, const CXColor &b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Byte 160, the non-breaking space, is not in the list, so it counts as text wherever layout white
// space is skipped.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// --- The writer

// The elements the writer opens, in the order it opens new ones.
enum Element { E_FONT, E_THREEDBOX, E_BOX, E_U, E_GROUP, E_STRIKE, E_B, E_I, E_SUB, E_SUP, E_COUNT };
// Indexed by Element, like elementBits below; a change to the enumeration has to be made in both
// tables.
const char *const elementNames[E_COUNT] = {"FONT", "THREEDBOX", "BOX", "U", "GROUP", "STRIKE", "B", "I", "SUB", "SUP"};
// The style bit of each element from E_THREEDBOX to E_STRIKE.
const uint16_t elementBits[E_COUNT] = {0, 0x800, 0x400, 0x1000, 0x4000, 0x2000, 0, 0, 0, 0};

// What a FONT tag has to say about a block: only what differs from the field's font, and the
// block's own colours.
struct FontTag {
    std::string name;   // empty: the field's
    uint16_t size = 0;  // 0: the field's
    bool hasFore = false, hasBack = false;
    CXColor fore, back;

    bool operator==(const FontTag &o) const {
        // A colour is compared only when it is present, since its value means nothing while the
        // flag is false.
        return sameNoCase(name, o.name) && size == o.size && hasFore == o.hasFore && hasBack == o.hasBack &&
               (!hasFore || sameColor(fore, o.fore)) && (!hasBack || sameColor(back, o.back));
    }
};

void appendColor(const char *attribute, const CXColor &c, std::string &out) {
    static const char hex[] = "0123456789ABCDEF";
    out += attribute;
    out += "\"#";
    // Components have 16 bits, of which the upper eight are written as two digits: 0x80FF becomes
    // 80.
    for (uint16_t component : {c.red, c.green, c.blue}) {
        out += hex[(component >> 12) & 0xF];
        out += hex[(component >> 8) & 0xF];
    }
    out += '"';
}

void appendEscaped(unsigned char c, std::string &out) {
    // Control characters and the bytes 127 to 159 have no entity name and are written by number, a
    // tab as 9. From 160 on the name comes from the table: 233 is entry 73, eacute.
    if (c < 32 || (c >= 127 && c < 160)) {
        out += "&#" + std::to_string(c) + ";";
    } else if (c == '&') {
        out += "&amp;";
    } else if (c == '<') {
        out += "&lt;";
    } else if (c == '>') {
        out += "&gt;";
    } else if (c >= 160) {
        out += '&';
        out += latinEntities[c - 160];
        out += ';';
    } else {
        out += char(c);
    }
}

// Writes one paragraph's blocks.  The open elements are kept as a stack:
// an element no longer wanted is closed with every element opened after it,
// and what is still wanted is opened again, so tags never cross.
class Writer {
public:
    // Both references are kept, so the font and the output string must outlive the writer.
    Writer(const CXTextFont &defaults, std::string &out) : defaults(defaults), out(out) {}

    void block(const CXBlock &b, const char *text, uint32_t paragraphLength) {
        bool wanted[E_COUNT] = {};
        FontTag font;
        wantedFor(b, wanted, font);
        size_t keep = 0;
        // A FONT tag stays open while the tag it would be written as is the
        // same (names that differ only in what the tag leaves out too).
        while (keep < open.size() && wanted[open[keep]] &&
               (open[keep] != E_FONT || openFont == font || openFontText == fontTag(font)))
            ++keep;
        while (open.size() > keep) closeTop();
        for (int e = 0; e < E_COUNT; ++e) {
            // Elements that stayed open are skipped, so none is ever on the stack twice.
            if (!wanted[e] || std::find(open.begin(), open.end(), e) != open.end()) continue;
            if (e == E_FONT) openFontTag(font);
            else out += std::string("<") + elementNames[e] + ">";
            open.push_back(e);
        }
        // The block's end is also held to the paragraph's length, so the text is never read past
        // its end.
        for (uint32_t i = b.getIndex(); i < b.getEnd() && i < paragraphLength; ++i) {
            // A space at either end of the paragraph would be dropped by
            // the reader as layout white space.
            if (text[i] == ' ' && (i == 0 || i + 1 == paragraphLength)) out += "&#32;";
            else appendEscaped((unsigned char)text[i], out);
        }
    }
    // Has to follow the last block of a paragraph; without it the elements still open would never
    // be closed.
    void finish() {
        while (!open.empty()) closeTop();
    }

private:
    void wantedFor(const CXBlock &b, bool wanted[E_COUNT], FontTag &font) {
        std::string name;
        uint16_t size = 0, style = 0;
        // When the block gives no font attributes, the field's own stand in for all three, so no
        // FONT face, size or style element results.
        if (!b.getFontAttributes(defaults, name, size, style)) {
            name = defaults.name;
            size = defaults.size;
            style = defaults.style;
        }
        // Only differences from the field's font are recorded, so text in the field's own font is
        // written without tags.
        if (!sameNoCase(name, defaults.name)) font.name = name;
        if (size != defaults.size) font.size = size;
        font.hasFore = b.getForeColor(font.fore);
        font.hasBack = b.getBackColor(font.back);
        wanted[E_FONT] = !font.name.empty() || font.size != 0 || font.hasFore || font.hasBack;
        for (int e = E_THREEDBOX; e <= E_STRIKE; ++e)
            wanted[e] = (style & elementBits[e]) && !(defaults.style & elementBits[e]);
        // The weight is a value under a mask, so it is compared whole; testing its bits singly
        // could take another weight for bold.
        wanted[E_B] = (style & WEIGHT_MASK) == WEIGHT_BOLD && (defaults.style & WEIGHT_MASK) != WEIGHT_BOLD;
        wanted[E_I] = (style & STYLE_ITALIC) && !(defaults.style & STYLE_ITALIC);
        int16_t shift = 0;
        // The shift stays 0 if the block has none. Only its sign is written: any positive shift
        // becomes SUB, and the reader gives SUB a shift of 4.
        b.getShift(shift);
        wanted[E_SUB] = shift > 0;
        wanted[E_SUP] = shift < 0;
    }
    static std::string fontTag(const FontTag &font) {
        std::string tag = "<FONT";
        if (!font.name.empty()) {
            // A quotation mark would end the name early; it is left out.
            std::string face = font.name;
            face.erase(std::remove(face.begin(), face.end(), '"'), face.end());
            tag += " face=\"" + face + "\"";
        }
        // The size is written in points, and the reader takes numbers from 8 up as points.
        if (font.size != 0) tag += " size=\"" + std::to_string(font.size) + "\"";
        if (font.hasFore) appendColor(" color=", font.fore, tag);
        if (font.hasBack) appendColor(" bgcolor=", font.back, tag);
        tag += '>';
        return tag;
    }
    void openFontTag(const FontTag &font) {
        // Both forms are remembered for the next block, which decides by them whether this tag can
        // stay open.
        openFont = font;
        openFontText = fontTag(font);
        out += openFontText;
    }
    // The stack must not be empty. The name is read before the element is taken off.
    void closeTop() {
        out += std::string("</") + elementNames[open.back()] + ">";
        open.pop_back();
    }

    const CXTextFont &defaults;
    std::string &out;
    // Values of Element, the outermost first; closing tags are written from the back.
    std::vector<int> open;
    FontTag openFont;
    std::string openFontText;
};

// --- The reader

constexpr size_t STYLE_LEVELS = 10;
// Bounds the search for the semicolon of an entity, so a lone ampersand does not scan the rest of
// the input, and the length of a tag name that is looked up.
constexpr uint32_t NAME_LOOK = 72;

// A run of a paragraph's characters in one style.
struct Run {
    // Offsets into the collected text, with end one past the last character.
    uint32_t start, end;
    HtmlStyle style;
};

// Goes through the input once. Bytes gather in collected; before a tag changes the style, flush
// turns those not yet covered into a run. At a paragraph's end the text is stored first and the
// runs are applied to it. The style levels outlive paragraphs, so an open B goes on into the next
// one.
class Reader {
public:
    Reader(CXTextSpan html, const CXTextFont &field, CXField *owner)
        : s(html.text), n(html.length), field(field), owner(owner) {
        current = newParagraph();
        // The first paragraph is the result's entry to the ring; current moves on as paragraphs
        // are added.
        result.paragraphs = current;
    }

    CXHtmlText read() {
        // Each of the three handlers moves i forward by at least one byte, which is what ends this
        // loop.
        while (i < n) {
            const char c = s[i];
            if (c == '&') entity();
            else if (c == '<') tag();
            else character();
        }
        // The last paragraph has no tag to end it, so it is stored here. Empty input therefore
        // still gives one empty paragraph.
        flush();
        storeParagraph();
        return result;
    }

private:
    // The tag's own attributes are kept beside the combined style, so that pop can work the
    // combination out again when a lower level goes.
    struct Level {
        int code;
        HtmlStyle own;
        HtmlStyle effective;
    };

    CXParagraph *newParagraph() {
        CXParagraph *p = new CXParagraph;
        p->setParent(owner);
        p->setText(CXTextSpan());
        return p;
    }

    // The style of the levels below with own laid over it.
    static HtmlStyle combine(const HtmlStyle &below, const HtmlStyle &own) {
        HtmlStyle e = below;
        if (!own.font.empty()) e.font = own.font;
        if (own.size) e.size = own.size;
        e.style |= own.style;
        if (own.shift) e.shift = own.shift;
        if (own.hasFore) {
            e.hasFore = true;
            e.fore = own.fore;
        }
        if (own.hasBack) {
            e.hasBack = true;
            e.back = own.back;
        }
        return e;
    }
    HtmlStyle top() const { return levels.empty() ? HtmlStyle() : levels.back().effective; }

    void push(int code, const HtmlStyle &own) {
        // Tags nested deeper than the limit are not recorded, and their text keeps the style of
        // the top level.
        if (levels.size() >= STYLE_LEVELS) return;
        levels.push_back({code, own, combine(top(), own)});
    }
    // Removes the topmost level of code; the levels above keep their own
    // attributes over what is left below them.
    void pop(int code) {
        // The search runs from the top down, so a closing tag ends the latest opening one of its
        // code. If there is none, it is ignored.
        for (size_t k = levels.size(); k-- > 0;) {
            if (levels[k].code != code) continue;
            levels.erase(levels.begin() + long(k));
            for (size_t m = k; m < levels.size(); ++m)
                levels[m].effective = combine(m ? levels[m - 1].effective : HtmlStyle(), levels[m].own);
            return;
        }
    }
    void pushOrPop(int code, bool closing, const HtmlStyle &own) {
        if (closing) pop(code);
        else push(code, own);
    }

    // The characters collected since the run start become a run in the
    // style of the top level.
    void flush() {
        // Must run before the levels change, or text before a tag would get the style after it.
        // For "ab", B, "cd" the runs are 0 to 2 plain and 2 to 4 bold. Nothing new collected makes
        // no run.
        if (collected.size() <= runStart) return;
        runs.push_back({runStart, uint32_t(collected.size()), top()});
        runStart = uint32_t(collected.size());
    }

    // Gives the current paragraph its text and the styles of its runs.
    void storeParagraph() {
        // The text goes in first because the runs are offsets into it. Callers flush beforehand,
        // so that the last run is included.
        current->replaceTextKeepStyles(CXTextSpan(collected.data(), uint32_t(collected.size())));
        for (const Run &r : runs) applyRun(r);
    }
    void applyRun(const Run &r) {
        const HtmlStyle &st = r.style;
        // The attribute is filled by position: the size and the style go in the third place, a
        // colour in the fourth and the shift in the last.
        CXTextAttribute a{P_TEXTFONT, CXTextSpan(), 0, nullptr, CXTextSpan(), 0};
        // An attribute the run does not set is skipped, so those characters keep what the field
        // gives them.
        if (!st.font.empty()) {
            a.value = CXTextSpan(st.font.data(), uint32_t(st.font.size()));
            current->setAttribute(r.start, r.end, a, field);
        }
        if (st.size) {
            a = CXTextAttribute{P_TEXTSIZE, CXTextSpan(), st.size, nullptr, CXTextSpan(), 0};
            current->setAttribute(r.start, r.end, a, field);
        }
        if (st.style) {
            a = CXTextAttribute{P_TEXTSTYLE, CXTextSpan(), uint16_t(st.style | STYLE_PLAIN), nullptr, CXTextSpan(), 0};
            current->setAttribute(r.start, r.end, a, field);
        }
        if (st.shift) {
            a = CXTextAttribute{P_TEXTSHIFT, CXTextSpan(), 0, nullptr, CXTextSpan(), st.shift};
            current->setAttribute(r.start, r.end, a, field);
        }
        if (st.hasFore) {
            a = CXTextAttribute{P_FORECOLOR, CXTextSpan(), 0, &st.fore, CXTextSpan(), 0};
            current->setAttribute(r.start, r.end, a, field);
        }
        if (st.hasBack) {
            a = CXTextAttribute{P_BACKCOLOR, CXTextSpan(), 0, &st.back, CXTextSpan(), 0};
            current->setAttribute(r.start, r.end, a, field);
        }
    }

    // Ends the paragraph; a space left by layout white space goes first.
    void endParagraph(bool dropSpace) {
        // Only a space that is not yet part of a run may go. Removing one already flushed would
        // leave a run that reaches past the text.
        if (dropSpace && !collected.empty() && literalSpaceAt == collected.size() - 1 && runStart < collected.size())
            collected.pop_back();
        flush();
        storeParagraph();
        CXParagraph *next = newParagraph();
        current->insertRingAfter(next);
        current = next;
        // The text, runs and offsets start afresh, but levels and pre stay, since the tags around
        // the paragraph are still open.
        collected.clear();
        runs.clear();
        runStart = 0;
        literalSpaceAt = SIZE_MAX;
    }

    // A byte of text: NULs never enter a paragraph, a line feed from a
    // character reference breaks it, and a full paragraph goes on in a new one.
    void collect(char c) {
        if (c == '\0') return;
        if (c == '\n') {
            endParagraph(false);
            return;
        }
        if (collected.size() >= PARAGRAPH_MAX_LENGTH) endParagraph(false);
        collected += c;
    }

    void character() {
        char c = s[i++];
        if (c == '\r') {
            // A carriage return with a line feed counts as one line end, and a lone carriage
            // return counts as a line feed.
            if (i < n && s[i] == '\n') ++i;
            c = '\n';
        }
        if (c == '\n') {
            if (pre) {
                endParagraph(false);
                return;
            }
            c = ' ';
        }
        // Only spaces and line ends are layout here. Spaces within a line are not merged, and a
        // tab is collected as it is.
        if (c == ' ' && !pre) {
            // Layout white space before a paragraph's first character goes.
            if (collected.empty() && (i >= n || s[i] != ' ')) return;
            collect(c);
            // Taken after collect, which may have begun a new paragraph for the space; the
            // position is then 0.
            literalSpaceAt = collected.size() - 1;
            return;
        }
        collect(c);
    }

    // entity: "&" name ";" | "&#" digits ";" | "&" (anything else)
    void entity() {
        const uint32_t at = i;
        // An ampersand at the end of the input or before white space stands for itself.
        if (at + 1 >= n || isSpace(s[at + 1])) {
            collect('&');
            ++i;
            return;
        }
        uint32_t semi = at + 1;
        while (semi < n && semi - at <= NAME_LOOK && s[semi] != ';') ++semi;
        const bool closed = semi < n && s[semi] == ';' && semi - at <= NAME_LOOK;
        if (s[at + 1] == '#') {
            uint16_t value = 0;
            // Without a semicolon in reach the span is empty, which sends the reference to the
            // plain text branch below.
            const CXTextSpan digits(s + at + 2, closed ? semi - at - 2 : 0);
            const bool allDigits = !digits.empty() && std::all_of(digits.text, digits.text + digits.length,
                                                                  [](char d) { return d >= '0' && d <= '9'; });
            if (closed && allDigits && textToUint16(digits, value)) {
                // The low byte is the character, so 233 gives e acute. A space from number 32 is
                // not noted as layout, so endParagraph keeps it; the writer counts on that for
                // spaces at a paragraph's ends.
                collect(char(value & 0xFF));
                i = semi + 1;
            } else {
                // A reference that is no decimal number stays as text: after these two characters
                // the rest is read as usual, so "&#x41;" comes through unchanged.
                collect('&');
                collect('#');
                i = at + 2;
            }
            return;
        }
        // An unknown name gives -1, and then only the ampersand is consumed; the name after it is
        // read as ordinary text.
        const int value = closed ? CXHtml::lookupEntity(CXTextSpan(s + at + 1, semi - at - 1)) : -1;
        if (value < 0) {
            collect('&');
            i = at + 1;
            return;
        }
        collect(char(value));
        i = semi + 1;
    }

    // tag: "<" ["/"] name {attribute} ">" | "<!" ... ">" | "<" white space
    void tag() {
        const uint32_t at = i;
        if (at + 1 >= n || isSpace(s[at + 1])) {
            collect('<');
            ++i;
            return;
        }
        const uint32_t end = tagEnd(at + 1);
        // The position moves past the tag before the tag takes effect. A tag that is never closed
        // takes up the rest of the input.
        i = end < n ? end + 1 : n;
        if (s[at + 1] == '!') return;
        uint32_t j = at + 1;
        const bool closing = s[j] == '/';
        if (closing) ++j;
        const uint32_t nameStart = j;
        while (j < end && !isSpace(s[j])) ++j;
        uint32_t nameLength = j - nameStart;
        // "<br/>" names br.
        if (nameLength > 1 && s[nameStart + nameLength - 1] == '/') --nameLength;
        // An unknown tag is dropped without a trace, but the text between it and its closing tag
        // is kept.
        const int code = nameLength <= NAME_LOOK ? CXHtml::lookupTag(CXTextSpan(s + nameStart, nameLength)) : -1;
        if (code >= 0) act(code, closing, CXTextSpan(s + j, end - j));
    }

    // The ">" that ends a tag: the first outside double quotes, so that a
    // font name may hold one; else the first; else the end of the input.
    uint32_t tagEnd(uint32_t from) const {
        bool quoted = false;
        for (uint32_t k = from; k < n; ++k) {
            if (s[k] == '"') quoted = !quoted;
            else if (s[k] == '>' && !quoted) return k;
        }
        // Reached when every closing bracket came after an odd number of quotes. One stray quote
        // thus costs only its own tag, not all the text behind it.
        const char *gt = static_cast<const char *>(std::memchr(s + from, '>', n - from));
        return gt ? uint32_t(gt - s) : n;
    }

    static bool breaks(int code) {
        // Two ranges are needed because TITLE, code 10, lies between H6 and BLOCKQUOTE and does
        // not break. The second range covers BLOCKQUOTE, P, BR and HR.
        return (code >= HT_H1 && code <= HT_H6) || (code >= HT_BLOCKQUOTE && code <= HT_HR) || code == HT_LI ||
               code == HT_DT || code == HT_DD;
    }

    void act(int code, bool closing, CXTextSpan attributes) {
        if (breaks(code)) {
            const bool heading = (code >= HT_H1 && code <= HT_H6) || code == HT_BLOCKQUOTE;
            // An opening tag always ends the paragraph, a closing one only if it holds text. The
            // line feed the writer puts before P becomes a layout space, which is dropped here, so
            // exported paragraphs come back without added spaces.
            if (!closing || !collected.empty()) {
                endParagraph(true);
                // The second call leaves an empty paragraph before a heading and, at its closing
                // tag, one after it.
                if (heading) endParagraph(true);
            }
            // The level changes after the paragraph has ended, so the text before a heading keeps
            // its old style and the heading's own text is stored with the heading's.
            if (heading) pushOrPop(code, closing, styleOfTag(code));
            return;
        }
        switch (code) {
        case HT_TITLE:
            // The opening tag does nothing. At the closing one, everything collected in the
            // current paragraph becomes the title and is taken out of the text.
            if (!closing) return;
            result.hasTitle = true;
            result.title = collected;
            collected.clear();
            runs.clear();
            runStart = 0;
            literalSpaceAt = SIZE_MAX;
            return;
        // A flag and not a level, so the first closing PRE ends it however many were opened.
        case HT_PRE: pre = !closing; return;
        case HT_FONT:
            flush();
            pushOrPop(code, closing, closing ? HtmlStyle() : fontStyle(attributes));
            return;
        // List containers and images change no style. Returning here keeps them from using up
        // style levels; the items break the lines by themselves.
        case HT_UL: case 35: case 36: case HT_DIR: case HT_DL: case HT_IMG: return;
        // Tags without a style of their own, such as BODY or TABLE, also push a level, which their
        // closing tag removes.
        default:
            flush();
            pushOrPop(code, closing, styleOfTag(code));
            return;
        }
    }

    // attribute: name ["=" (quoted value | value)]
    static HtmlStyle fontStyle(CXTextSpan a) {
        HtmlStyle st;
        uint32_t k = 0;
        while (k < a.length) {
            while (k < a.length && isSpace(a.text[k])) ++k;
            // A name runs up to white space or an equals sign, and white space may stand on either
            // side of that sign.
            const uint32_t nameStart = k;
            while (k < a.length && !isSpace(a.text[k]) && a.text[k] != '=') ++k;
            const std::string name(a.text + nameStart, k - nameStart);
            while (k < a.length && isSpace(a.text[k])) ++k;
            std::string value;
            if (k < a.length && a.text[k] == '=') {
                ++k;
                while (k < a.length && isSpace(a.text[k])) ++k;
                if (k < a.length && a.text[k] == '"') {
                    // A quoted value may hold spaces, as in face="Times New Roman". If the second
                    // quote is missing, it runs to the end of the tag.
                    const uint32_t from = ++k;
                    while (k < a.length && a.text[k] != '"') ++k;
                    value.assign(a.text + from, k - from);
                    if (k < a.length) ++k;
                } else {
                    const uint32_t from = k;
                    while (k < a.length && !isSpace(a.text[k])) ++k;
                    value.assign(a.text + from, k - from);
                }
            }
            if (name.empty() && k == nameStart) ++k;  // a stray "=" or quote
            fontAttribute(name, value, st);
        }
        return st;
    }
    static void fontAttribute(const std::string &name, const std::string &value, HtmlStyle &st) {
        const CXTextSpan v(value.data(), uint32_t(value.size()));
        std::string colorName;
        // Names are compared without regard to case, unknown ones are ignored, and a repeated
        // attribute replaces the earlier one.
        if (sameNoCase(name, "face")) {
            st.font = value;
        } else if (sameNoCase(name, "size")) {
            st.size = fontSize(value);
        } else if (sameNoCase(name, "color")) {
            st.hasFore = true;
            CXUIDC::parseColor(v, st.fore, colorName);
        } else if (sameNoCase(name, "bgcolor")) {
            st.hasBack = true;
            CXUIDC::parseColor(v, st.back, colorName);
        }
    }
    // "+n" and "-n" are relative to 4; 0 is 14 points, 1 to 7 the seven
    // HTML sizes, 8 and more points.  0 (unchanged) for no number.
    static uint16_t fontSize(const std::string &value) {
        static const uint16_t htmlSizes[8] = {14, 8, 10, 12, 14, 17, 20, 25};
        const bool relative = !value.empty() && (value[0] == '+' || value[0] == '-');
        int32_t v = 0;
        // Only the plus sign is cut off; a minus stays and makes the number negative.
        const std::string number = relative && value[0] == '+' ? value.substr(1) : value;
        if (!textToInt32(CXTextSpan(number.data(), uint32_t(number.size())), v)) return 0;
        // "+1" becomes 5 and so 17 points, "-2" becomes 2 and so 10. The clamp comes before the
        // addition, so a huge number cannot overflow.
        if (relative) v = std::clamp<int32_t>(v, -100, 100) + 4;
        // Below zero the smallest HTML size is used: "-9" gives -5, then 1, which is 8 points.
        if (v < 0) v = 1;
        if (v < 8) return htmlSizes[v];
        // Larger numbers are held to what 16 bits can store: 70000 becomes 65535.
        return uint16_t(std::min<int32_t>(v, UINT16_MAX));
    }

    // The input is not copied and is read by length, so it must stay in place until read returns.
    const char *s;
    uint32_t n;
    uint32_t i = 0;
    const CXTextFont &field;
    CXField *owner;
    CXHtmlText result;
    CXParagraph *current = nullptr;
    std::string collected;
    std::vector<Run> runs;
    // The first collected character that no run covers yet; never beyond the end of collected.
    uint32_t runStart = 0;
    size_t literalSpaceAt = SIZE_MAX;  // where the last layout space was collected
    // The open tags, the outermost first, at most STYLE_LEVELS of them.
    std::vector<Level> levels;
    bool pre = false;
};

}  // namespace

namespace CXHtml {

int lookupTag(CXTextSpan name) {
    std::string lower(name.view());
    // The cast keeps bytes above 127 from reaching tolower as negative numbers, for which it is
    // not defined.
    for (char &c : lower) c = char(std::tolower((unsigned char)c));
    const auto *end = std::end(tagNames);
    const auto *found = std::lower_bound(std::begin(tagNames), end, lower,
                                         [](const TagName &t, const std::string &key) { return key.compare(t.name) > 0; });
    // The search gives the first name not less than the key, which may be another name or the end,
    // so both are checked.
    return found != end && lower == found->name ? found->code : -1;
}

// Case matters here, unlike for tags: Agrave is 192 and agrave is 224.
int lookupEntity(CXTextSpan name) {
    const std::vector<Entity> &table = entities();
    const std::string key(name.view());
    const auto found = std::lower_bound(table.begin(), table.end(), key,
                                        [](const Entity &e, const std::string &k) { return e.name < k; });
    return found != table.end() && found->name == key ? found->value : -1;
}

void exportParagraph(CXParagraph &paragraph, const CXTextFont &defaults, std::string &out) {
    if (paragraph.getLength() == 0) return;
    const char *text = paragraph.getText();
    // Each paragraph has a writer of its own, so its tags are closed within it and none reaches
    // across a paragraph break.
    Writer writer(defaults, out);
    for (CXBlock *b : ringOf(paragraph.getBlocks())) writer.block(*b, text, paragraph.getLength());
    writer.finish();
}

void exportParagraphs(CXParagraph *first, CXParagraph *last, const CXTextFont &defaults, std::string &out) {
    for (CXParagraph *p = first;; p = listNext(p)) {
        // The break goes before every paragraph but the first, so an empty paragraph still shows
        // as a P of its own.
        if (p != first) out += "\n<P>";
        exportParagraph(*p, defaults, out);
        // The paragraphs form a ring, so the walk has to stop at last, after writing it. Both ends
        // must be given, with last reachable from first.
        if (p == last) return;
    }
}

CXHtmlText importHtml(CXTextSpan html, const CXTextFont &field, CXField *owner) {
    return Reader(html, field, owner).read();
}

}  // namespace CXHtml
