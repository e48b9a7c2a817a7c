// The printer's drawing operations: each writes PostScript calls to the
// prolog's procedures, with y flipped against the height of the card.
#include "CXPrinterDC.h"

#include "CXFontList.h"
#include "CXGlobals.h"
#include "CXOsServices.h"
#include "CXUIDC.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>

namespace {

// More points than this in one polyline are written in pieces, so that the
// operand stack of a small interpreter never overflows.
constexpr uint16_t POLYLINE_PIECE = 200;

// Bytes that may stand in a PostScript name.
bool nameByte(char c) {
    // The lower bound also drops NUL, which strchr would find as the end of its list, and bytes
    // from 128 up fail one of the two bounds whether char is signed or not.
    return c > ' ' && c < 127 && !std::strchr("()<>[]{}/%", c);
}

// The sum of three 16-bit channels is compared with about half of full white (196605): three times
// 0x7fff gives 98301, dark; three times 0x8000 gives 98304, light.
bool isDark(const CXColor &c) { return uint32_t(c.red) + c.green + c.blue < 98303; }

const char hexDigits[] = "0123456789ABCDEF";

// High digit first, as readhexstring expects; that operator skips white space, so callers may
// break lines between bytes.
void appendHex(std::string &text, uint8_t byte) {
    text += hexDigits[byte >> 4];
    text += hexDigits[byte & 15];
}

} // namespace

std::string CXPrinterDC::escapeText(const char *text, uint32_t length) {
    std::string escaped;
    escaped.reserve(length + 8);
    for (uint32_t i = 0; i < length; ++i) {
        // Unsigned, so that bytes from 128 up do not pass for control bytes; they go out
        // unchanged.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '(' || c == ')' || c == '\\') {
            escaped += '\\';
            escaped += char(c);
        } else if (c < 32 || c == 127) {
            // A control byte may end the job on a printer (^D) or be lost.
            char octal[5] = {'\\', char('0' + (c >> 6)), char('0' + ((c >> 3) & 7)),
                             char('0' + (c & 7)), 0};
            // Three octal digits are written even for small values, so a digit that follows in the
            // text is not taken into the escape: byte 4 before "1" gives \0041.
            escaped += octal;
        } else {
            escaped += char(c);
        }
    }
    return escaped;
}

// Each group is a count byte and its data: 00 to 7F means count + 1 copies of the next byte, 80 to
// FF means count - 7F bytes as they stand. The bytes 5 5 5 7 8 become 0205 8007 8008 (without the
// spaces).
std::string CXPrinterDC::runLengthRow(const uint8_t *bytes, size_t count) {
    std::string row;
    size_t i = 0;
    while (i < count) {
        if (i + 1 < count && bytes[i] == bytes[i + 1]) {
            size_t run = 1;
            while (i + run < count && run < 128 && bytes[i + run] == bytes[i]) ++run;
            // A run holds 2 to 128 bytes here, so the count byte is 01 to 7F and its top bit stays
            // clear; a longer run goes on as a new group.
            appendHex(row, uint8_t(run - 1));
            appendHex(row, bytes[i]);
            i += run;
            continue;
        }
        // A literal stops before a run and leaves the row's last byte alone.
        const size_t start = i;
        while (i + 1 < count && bytes[i] != bytes[i + 1] && i - start < 128) ++i;
        // Reached with i still at start when the row's last byte stands alone; without this step
        // the outer loop would not advance.
        if (i == start) ++i;
        // A literal holds 1 to 128 bytes, which gives 80 to FF, just inside one byte.
        appendHex(row, uint8_t(0x80 + (i - start) - 1));
        for (size_t k = start; k < i; ++k) appendHex(row, bytes[k]);
    }
    return row;
}

bool CXPrinterDC::wantsCardBorders() { return settings.cardBorders; }

void CXPrinterDC::setClip(const CXRect &rect) {
    // The abort key is asked for at each clip. fail() stops further output, but gsave() below
    // still saves the state record, so the matching clearClip stays balanced.
    if (screen && screen->checkAbortKey()) fail("User Abort.");
    gsave();
    // PostScript measures y upward, so a rectangle is given by its lower left corner, the flipped
    // bottom edge: on a card 400 high, y 10 and height 50 give 340.
    out("%d %d %d %d CLP\n", int(rect.width), int(rect.height), int(rect.x),
        flip(rect.y + rect.height));
}

// This undoes more than the clip: colour, font and line settings made since setClip go back too,
// in the job and in the state record alike. Each call must pair with one setClip.
void CXPrinterDC::clearClip() { grestore(); }

uint16_t CXPrinterDC::getDepth() {
    if (!settings.colors) return 1;
    return screen ? screen->getDepth() : 1;
}

// Text is measured with the screen's font when there is a screen; drawText hands this width on
// with the string.
uint16_t CXPrinterDC::textWidth(CXFont *font, const char *text, uint32_t length) {
    return screen ? screen->textWidth(font, text, length) : CXDC::textWidth(font, text, length);
}

// The first row whose family has the same length and letters, case ignored, wins; else the first
// Helvetica row. The reference may point into the font table, so it must not be kept across
// setFontTable.
const CXPrinterDC::FontRow &CXPrinterDC::fontRowFor(std::string_view name) const {
    const FontRow *helvetica = nullptr;
    for (const FontRow &row : fontTable) {
        const std::string &family = row.fields[0];
        if (family.size() == name.size() &&
            strncasecmp(family.data(), name.data(), name.size()) == 0)
            return row;
        if (!helvetica && strcasecmp(family.c_str(), "helvetica") == 0) helvetica = &row;
    }
    // The table can be replaced by one without Helvetica, or by an empty one, so a row of its own
    // is the last resort.
    static const FontRow builtIn{{"Helvetica", "Helvetica", "", "-Bold", "-Oblique",
                                  "-BoldOblique"}};
    return helvetica ? *helvetica : builtIn;
}

// The job's copy of a font under "_" and its name, with the engine's
// encoding, made once per job.
void CXPrinterDC::reencode(const std::string &font) {
    // grestore does not undo definitions, so the list belongs to the job and not to DrawState;
    // beginPrinting and endPrinting empty it.
    if (std::find(encodedFonts.begin(), encodedFonts.end(), font) != encodedFonts.end()) return;
    // Symbol's glyphs are not the Latin ones, so it needs an encoding of its own.
    if (font == "Symbol")
        out("symbolencoding /_Symbol /Symbol RE\n");
    else
        out("isolatin1encoding /_%s /%s RE\n", font.c_str(), font.c_str());
    encodedFonts.push_back(font);
}

void CXPrinterDC::setFont(CXTextSpan name, uint16_t size, uint16_t style, CXFont *font) {
    // The test is by pointer alone; name, size and style are not compared. Without a font object
    // the selection is written each time.
    if (font && font == state.font) return;
    const FontRow &row = fontRowFor(name.view());
    // The low four bits are the weight, bold above 5, and bit 0x100 is the slant. Style 0x107 is
    // both, so column 5 is taken, which for Times gives Times-BoldItalic.
    const bool bold = (style & 0x0f) > 5;
    const bool italic = (style & 0x100) != 0;
    const int column = 2 + (bold ? 1 : 0) + (italic ? 2 : 0);
    // The table is the user's: only what a PostScript name can hold is kept.
    std::string psName;
    for (char c : row.fields[1] + row.fields[column])
        if (nameByte(c)) psName += c;
    // Interpreters refuse names longer than 127 bytes, "_" included.
    if (psName.empty() || psName.size() > 126) psName = "Helvetica";
    // The "_" copy must be defined before the next line selects it.
    reencode(psName);
    out("%d /_%s setFont\n", int(size), psName.c_str());
    state.font = font;
}

// Writes the recorded colour without looking at the fill style, so callers must first make sure
// that no pattern is in force. Channels are scaled to 0 to 1; without colours the result is plain
// black or white.
void CXPrinterDC::writeForeground() {
    const CXColor &c = state.foreground;
    if (settings.colors)
        out("%G %G %G setrgbcolor\n", c.red / 65535.0, c.green / 65535.0, c.blue / 65535.0);
    else
        out(isDark(c) ? "0.0 setgray\n" : "1.0 setgray\n");
}

void CXPrinterDC::setForeground(const CXColor &colour) {
    const CXColor &c = state.foreground;
    if (state.foregroundKnown && c.red == colour.red && c.green == colour.green &&
        c.blue == colour.blue)
        return;
    // Recorded even when nothing is written, because setFillStyle takes the colour from here when
    // it returns to solid fill.
    state.foreground = colour;
    state.foregroundKnown = true;
    // Under a pattern the gray stays; solid fill writes the colour again.
    if (state.fillStyle <= 0) writeForeground();
}

// Nothing is written: the background is used for the box behind image text in drawText.
void CXPrinterDC::setBackground(const CXColor &colour) { backgroundColour = colour; }

// Builds the whole setdash line and keeps it in the state: lengths 4 and 2 with offset 0 give "[4
// 2] 0 setdash".
void CXPrinterDC::setDashes(uint16_t offset, const uint8_t *dashes, uint16_t count) {
    std::string pattern = "[";
    bool anyLength = false;
    for (uint16_t i = 0; i < count && dashes; ++i) {
        if (i) pattern += ' ';
        pattern += std::to_string(dashes[i]);
        anyLength = anyLength || dashes[i] != 0;
    }
    // An all-zero pattern is an error to the interpreter: a solid line.
    if (!anyLength) {
        // An empty array is PostScript's solid line; missing dashes end up here as well.
        pattern = "[";
        offset = 0;
    }
    state.dashes = pattern + "] " + std::to_string(offset) + " setdash\n";
    // While lines are solid the pattern is just kept, and setLineAttributes writes it when the
    // style changes.
    if (state.lineStyle != 0) outBytes(state.dashes.data(), state.dashes.size());
}

// The pattern itself is not printed: a style other than solid (0) becomes a middle gray, which
// replaces the current colour in the job.
void CXPrinterDC::setFillStyle(uint16_t style, CXPixmap, int16_t, int16_t) {
    if (int32_t(style) == state.fillStyle) return;
    state.fillStyle = style;
    if (style != 0)
        out("0.5 setgray\n");
    else if (state.foregroundKnown)
        writeForeground();
}

void CXPrinterDC::setLineAttributes(uint16_t width, uint16_t style, uint16_t cap,
                                    uint16_t join) {
    // Each attribute is written when it differs from the recorded one; -1 in a fresh record
    // matches no value, so the first call writes. Width 0, X's thinnest line, gets the width that
    // writePageSetup sets.
    if (int32_t(width) != state.lineWidth) {
        if (width > 0)
            out("%d setlinewidth\n", int(width));
        else
            out("1.3 setlinewidth\n");
        state.lineWidth = width;
    }
    if (int32_t(style) != state.lineStyle) {
        if (style == 0)
            out("[] 0 setdash\n");
        else if (!state.dashes.empty())
            outBytes(state.dashes.data(), state.dashes.size());
        state.lineStyle = style;
    }
    // X's "not last" and butt caps both end the line at its end point.
    static const int psCap[] = {0, 0, 1, 2};
    if (int32_t(cap) != state.cap && cap < 4) {
        out("%d setlinecap\n", psCap[cap]);
        state.cap = cap;
    }
    // X and PostScript number the joins alike (miter 0, round 1, bevel 2), so no table is needed.
    // Other values are ignored and the recorded join stays.
    if (int32_t(join) != state.join && join < 3) {
        out("%d setlinejoin\n", int(join));
        state.join = join;
    }
}

void CXPrinterDC::drawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    out("%d %d %d %d L\n", int(x1), flip(y1), int(x2), flip(y2));
}

void CXPrinterDC::drawLines(const CXPoint *points, uint16_t count) {
    if (!points || count < 2) return;
    // The closed form needs all its points in one piece, so a longer ring is drawn as open pieces
    // that meet at its first point.
    const bool closed = points[0] == points[count - 1] && count <= POLYLINE_PIECE;
    // Long polylines go in pieces that share their end points.
    uint32_t first = 0;
    while (first + 1 < count) {
        // With 450 points the pieces are 0 to 199, 199 to 398 and 398 to 449. A full piece puts
        // 400 coordinates and a count on the operand stack.
        const uint32_t last = std::min<uint32_t>(count - 1, first + POLYLINE_PIECE - 1);
        for (uint32_t i = first; i <= last; ++i)
            out("%d %d\n", int(points[i].x), flip(points[i].y));
        // The count is that of the line segments, one less than the points just written.
        out(closed ? "%d CLS\n" : "%d LS\n", int(last - first));
        // The next piece starts on this point again, or the segment between the two pieces would
        // be missing.
        first = last;
    }
}

void CXPrinterDC::drawSegments(const CXSegment *segments, uint16_t count) {
    for (uint16_t i = 0; segments && i < count; ++i)
        drawLine(segments[i].x1, segments[i].y1, segments[i].x2, segments[i].y2);
}

void CXPrinterDC::drawText(int16_t x, int16_t y, const char *text, uint32_t length, CXFont *font,
                           bool imageText) {
    if (!text || length == 0) return;
    // Measured on the raw text: the escaped string is longer, but its backslashes do not print.
    const uint16_t width = textWidth(font, text, length);
    const std::string escaped = escapeText(text, length);
    if (imageText && font) {
        // The saved state brings the text colour back after the box, both in the job and in the
        // record that setForeground compares with.
        gsave();
        setForeground(backgroundColour);
        CXRect box;
        box.x = x;
        // y is the baseline, so the box starts an ascent above it: y 100, ascent 12 and descent 3
        // give a box from 88, 15 high.
        box.y = int16_t(y - font->ascent);
        box.width = width;
        box.height = uint16_t(std::max(0, font->ascent + font->descent));
        fillRect(box);
        grestore();
    }
    // AT gets the number of gaps between characters, length - 1; a single character has none and
    // goes by T without a width.
    if (length == 1)
        out("(%s) %d %d T\n", escaped.c_str(), int(x), flip(y));
    else
        out("%u %d (%s) %d %d AT\n", unsigned(length - 1), int(width), escaped.c_str(), int(x),
            flip(y));
}

void CXPrinterDC::drawRect(const CXRect &rect) {
    out("%d %d %d %d R\n", int(rect.width), int(rect.height), int(rect.x),
        flip(rect.y + rect.height));
}

void CXPrinterDC::fillRect(const CXRect &rect) {
    out("%d %d %d %d FR\n", int(rect.width), int(rect.height), int(rect.x),
        flip(rect.y + rect.height));
}

void CXPrinterDC::fillRects(const CXRect *rects, uint16_t count) {
    for (uint16_t i = 0; rects && i < count; ++i) fillRect(rects[i]);
}

void CXPrinterDC::fillPolygon(const CXPoint *points, uint16_t count) {
    if (!points || count == 0) return;
    // Points are added to the path one by one, so a polygon needs no pieces as drawLines does.
    // eofill uses the even-odd rule: areas enclosed twice stay unfilled.
    gsave();
    out("newpath\n");
    out("%d %d moveto\n", int(points[0].x), flip(points[0].y));
    for (uint16_t i = 1; i < count; ++i) out("%d %d lineto\n", int(points[i].x), flip(points[i].y));
    out("closepath eofill\n");
    grestore();
}

namespace {

// A radius too large for the rectangle's corners becomes a third of its
// smaller side.
uint16_t cornerRadius(const CXRect &rect, uint16_t radius) {
    // The sides are not 0 here, as both callers return first. In a 30 by 20 rectangle radius 9
    // stays, while 10 becomes 20 / 3 = 6; the lower limit of 1 serves sides of 1 and 2.
    const uint16_t side = std::min(rect.width, rect.height);
    if (2u * radius >= side) radius = std::max(1, side / 3);
    return radius;
}

// X counts a negative extent clockwise; the interpreter's arc runs
// counter-clockwise from start to end, so the same arc starts at its end.
void arcAngles(int16_t start, int16_t angle, int &from, int &to) {
    // Angles are whole degrees, and more than a full turn counts as one. Start 90 with angle -30
    // gives from 60 to 90.
    int extent = std::clamp(int(angle), -360, 360);
    from = start;
    if (extent < 0) {
        from += extent;
        extent = -extent;
    }
    to = from + extent;
}

} // namespace

void CXPrinterDC::drawRoundRect(const CXRect &rect, uint16_t radius) {
    if (rect.width == 0 || rect.height == 0) return;
    // Unlike R and FR, these procedures take the position first, and it is the upper left corner,
    // so rect.y is flipped without the height.
    out("%d %d %d %d %d RR\n", int(rect.x), flip(rect.y), int(rect.width), int(rect.height),
        int(cornerRadius(rect, radius)));
}

void CXPrinterDC::fillRoundRect(const CXRect &rect, uint16_t radius) {
    if (rect.width == 0 || rect.height == 0) return;
    out("%d %d %d %d %d FRR\n", int(rect.x), flip(rect.y), int(rect.width), int(rect.height),
        int(cornerRadius(rect, radius)));
}

void CXPrinterDC::drawArc(const CXRect &oval, int16_t start, int16_t angle) {
    // A zero side would divide by zero in the ratios below.
    if (oval.width == 0 || oval.height == 0) return;
    int from, to;
    arcAngles(start, angle, from, to);
    const int w = oval.width, h = oval.height;
    // The ellipse is a circle of radius h / 2 stretched sideways by w / h: for 80 by 40 the radius
    // is 20 and the factor 2, which gives half the width, 40. The first operand is the inverse
    // factor.
    out("%g 0 0 %d %d %d %g %d %d DA\n", double(h) / w, h / 2, from, to, double(w) / h,
        oval.x + w / 2, flip(oval.y + h / 2));
}

void CXPrinterDC::fillArc(const CXRect &oval, int16_t start, int16_t angle) {
    if (oval.width == 0 || oval.height == 0) return;
    int from, to;
    arcAngles(start, angle, from, to);
    const int w = oval.width, h = oval.height;
    out("%d %d %d %g %d %d FA\n", h / 2, from, to, double(w) / h, oval.x + w / 2,
        flip(oval.y + h / 2));
}

// ---------------------------------------------------------------------------
// Images

uint32_t CXPrinterDC::pixelColour(uint32_t pixel, uint8_t &r, uint8_t &g, uint8_t &b) {
    CXColor colour;
    colour.pixel = pixel;
    if (screen) screen->queryColor(colour);
    // The display answers 16 bits a channel; the high byte is kept, so 0xffff becomes 255.
    r = uint8_t(colour.red >> 8);
    g = uint8_t(colour.green >> 8);
    b = uint8_t(colour.blue >> 8);
    return uint32_t(colour.red) + colour.green + colour.blue;
}

void CXPrinterDC::writeColormap() {
    // Written once until beginCard or writePageSetup clears the flag.
    if (colormapWritten) return;
    colormapWritten = true;
    // 768 is 256 entries of three bytes. readhexstring fills the whole string from the job itself,
    // so fewer digits would make it read on into the program that follows.
    out("/cmap 768 string def\n");
    out("currentfile cmap readhexstring\n");
    std::string text;
    for (uint32_t pixel = 0; pixel < 256; ++pixel) {
        uint8_t r, g, b;
        pixelColour(pixel, r, g, b);
        appendHex(text, r);
        appendHex(text, g);
        appendHex(text, b);
        text += (pixel % 10 == 9) ? '\n' : ' ';
    }
    outBytes(text.data(), text.size());
    // readhexstring leaves the string and a success flag on the stack; both are dropped.
    out("\npop pop\n");
}

// Eight-bit images keep their pixel values and refer to the colour map; others are turned into
// colours first. sx and sy are image pixels per card unit, not the enlargement.
void CXPrinterDC::writeImage(CXDeviceImage *image, int32_t x, int32_t y, double sx, double sy) {
    if (!screen || !image || image->width == 0 || image->height == 0) return;
    const uint16_t width = image->width;
    const uint16_t height = image->height;
    if (settings.colors && image->depth == 8) {
        writeColormap();
        out("%d %d 8\n", int(width), int(height));
        // An image matrix leads from the page to the image: the point (x, flip(y)) comes out as 0,
        // 0, the image's upper left pixel, and the negative factor makes rows run downward.
        out("[ %g 0 0 -%g %g %g ]\n", sx, sy, -sx * x, sy * flip(y));
        out("rlecmapimage\n\n");
        std::vector<uint8_t> row(width);
        for (uint16_t j = 0; j < height; ++j) {
            for (uint16_t i = 0; i < width; ++i) row[i] = uint8_t(screen->getImagePixel(image, i, j));
            // Rows are encoded one at a time, so no run crosses into the next row.
            std::string line = runLengthRow(row.data(), row.size());
            line += '\n';
            outBytes(line.data(), line.size());
        }
        out("\n");
        return;
    }
    // Other depths print by their colours, each pixel value asked of the
    // display once per run of equal values.
    std::vector<uint32_t> rgb(size_t(width) * height);
    uint32_t lastPixel = 0;
    uint8_t r = 0, g = 0, b = 0;
    // lastPixel starts as 0, so the colour of 0 must be known before the loop; an image that
    // begins with it would otherwise use the initial zeros.
    pixelColour(0, r, g, b);
    for (uint16_t j = 0; j < height; ++j)
        for (uint16_t i = 0; i < width; ++i) {
            const uint32_t pixel = screen->getImagePixel(image, i, j);
            if (pixel != lastPixel) {
                pixelColour(pixel, r, g, b);
                lastPixel = pixel;
            }
            rgb[size_t(j) * width + i] = uint32_t(r) << 16 | uint32_t(g) << 8 | b;
        }
    writeColourImage(rgb.data(), width, height, x, y, sx, sy);
}

void CXPrinterDC::writeColourImage(const uint32_t *rgb, uint16_t width, uint16_t height, int32_t x, int32_t y,
                                   double sx, double sy) {
    // The full width is kept for stepping through rgb, since width may lose its odd column below.
    const uint16_t rowLength = width;
    if (!settings.colors) {
        // Four bits a pixel: the procedure's string must take whole rows
        // two at a time, so an odd last row and column are left out.
        width &= uint16_t(~1u);
        // A side of 7 becomes 6, and a side of 1 becomes 0, which the next test ends without
        // output.
        height &= uint16_t(~1u);
    }
    if (!rgb || width == 0 || height == 0) return;
    // With colours the string holds one row, three bytes a pixel. Without, a row takes width / 2
    // bytes, so width bytes are two rows: 6 pixels need 3 bytes a row and the string has 6.
    out("/tmp %d string def\n%d %d %d\n", int(settings.colors ? 3 * width : width), int(width), int(height),
        settings.colors ? 8 : 4);
    out("[ %g 0 0 -%g %g %g ]\n", sx, sy, -sx * x, sy * flip(y));
    out(settings.colors ? "{currentfile tmp readhexstring pop}\nfalse 3\ncolorimage\n"
                        : "{currentfile tmp readhexstring pop}\nfalse 1\ncolorimage\n");
    std::string text;
    size_t onLine = 0;
    for (uint16_t j = 0; j < height; ++j) {
        const uint32_t *row = rgb + size_t(j) * rowLength;
        for (uint16_t i = 0; i < width; ++i) {
            const uint32_t c = row[i];
            // Channels are bytes here, so the gray test scales by 257 (255 * 257 = 65535) to share
            // isDark's limit: a gray of 127 gives 97917 and prints black, 128 gives 98688 and
            // prints white.
            const uint8_t r = uint8_t(c >> 16), g = uint8_t(c >> 8), b = uint8_t(c);
            if (settings.colors) {
                appendHex(text, r);
                appendHex(text, g);
                appendHex(text, b);
                onLine += 6;
            } else {
                // Dark as the drawing colours are: below half of full white.
                text += (uint32_t(r) + g + b) * 257u < 98303u ? '0' : 'F';
                onLine += 1;
            }
            // That is 13 colour pixels or 78 gray ones. The count carries over from row to row, as
            // line ends mean nothing to the reader.
            if (onLine >= 78) {
                text += '\n';
                onLine = 0;
            }
        }
        // Written in portions, so that a large image is not held in memory a second time as text.
        if (text.size() > 4096) {
            outBytes(text.data(), text.size());
            text.clear();
        }
    }
    text += '\n';
    outBytes(text.data(), text.size());
}

void CXPrinterDC::drawImage(CXPixmap mask, CXPixmap pixmap, int16_t sx, int16_t sy, uint16_t width,
                            uint16_t height, int16_t dx, int16_t dy, CXDrawable, uint16_t) {
    if (!screen || !picturesReadable() || !pixmap || width == 0 || height == 0) return;
    // The picture is read from its own pixmaps, never from the screen: while
    // cards print the screen may show another card, or none.
    uint16_t pixmapW = 0, pixmapH = 0, pixmapDepth = 0;
    if (screen->getPixmapGeometry(pixmap, pixmapW, pixmapH, pixmapDepth)) {
        // The part asked for is cut to what the pixmap holds: 90 pixels from column 30 of a pixmap
        // 100 wide become 70. This is worked out in 32 bits, so that a negative rest is seen
        // before it is narrowed.
        const int32_t w = std::min<int32_t>(width, int32_t(pixmapW) - sx);
        const int32_t h = std::min<int32_t>(height, int32_t(pixmapH) - sy);
        if (sx < 0 || sy < 0 || w <= 0 || h <= 0) return;
        width = uint16_t(w);
        height = uint16_t(h);
    }
    CXDeviceImage *image = screen->getImage(pixmap, sx, sy, width, height);
    if (!image) return;
    // If the mask cannot be read, the picture is printed whole.
    CXDeviceImage *bits = mask ? screen->getImage(mask, sx, sy, width, height) : nullptr;
    if (bits) {
        // Only the pixels inside the mask: the picture is clipped to the
        // mask's runs, so what the card drew around it shows.
        const uint32_t lineBytes = (uint32_t(bits->width) + 7) / 8;
        // One bit a pixel, the leftmost in the top bit, as writeMaskClip reads them: 10 pixels
        // take 2 bytes, and pixel 9 is bit 0x40 of the second.
        std::vector<uint8_t> rows(size_t(lineBytes) * bits->height, 0);
        for (uint16_t j = 0; j < bits->height; ++j)
            for (uint16_t i = 0; i < bits->width; ++i)
                if (screen->getImagePixel(bits, i, j)) rows[size_t(j) * lineBytes + i / 8] |= uint8_t(0x80u >> (i % 8));
        // Written directly and not through gsave(): nothing up to the grestore changes what
        // DrawState records, just the clip has to be undone.
        out("gsave\n");
        if (writeMaskClip(rows.data(), lineBytes, bits->width, bits->height, dx, dy))
            writeImage(image, dx, dy, 1.0, 1.0);
        out("grestore\n");
        screen->destroyImage(bits);
    } else {
        writeImage(image, dx, dy, 1.0, 1.0);
    }
    screen->destroyImage(image);
}

// Without a display (a run with no user interface) pixmaps hold no pixels:
// a picture read from them would print as a black box, so images hand
// their colours instead (drawPicture).
bool CXPrinterDC::picturesReadable() { return !noUiMode; }

// The exact opposite of the test in drawImage, so a picture comes by one way or the other.
bool CXPrinterDC::wantsPictureColours() { return !picturesReadable(); }

void CXPrinterDC::drawPicture(const CXPictureColours &picture, int16_t x, int16_t y) {
    if (!picture.rgb || picture.width == 0 || picture.height == 0) return;
    if (!picture.mask) {
        writeColourImage(picture.rgb, picture.width, picture.height, x, y, 1.0, 1.0);
        return;
    }
    out("gsave\n");
    // With no pixel set there is no clip path, and drawing then would show the whole picture, so
    // it is left out.
    if (writeMaskClip(picture.mask, picture.maskBytesPerLine, picture.width, picture.height, x, y))
        writeColourImage(picture.rgb, picture.width, picture.height, x, y, 1.0, 1.0);
    out("grestore\n");
}

bool CXPrinterDC::writeMaskClip(const uint8_t *bits, uint32_t bytesPerLine, uint16_t width, uint16_t height,
                                int32_t x, int32_t y) {
    // Each run of set bits of a row, merged with the same run of the rows
    // below it, becomes one rectangle of the clip path.
    struct Run {
        int32_t left, width, top, height;
    };
    const auto isSet = [&](int32_t col, int32_t row) {
        return (bits[size_t(row) * bytesPerLine + size_t(col) / 8] >> (7 - col % 8)) & 1;
    };
    // open holds the rectangles that reach down to the row above, next those that reach the
    // current row; both run from left to right, which lets one index match them.
    std::vector<Run> open, next;
    std::string path = "newpath\n";
    bool any = false;
    const auto emit = [&](const Run &r) {
        char line[96];
        // The outline starts at the lower left corner and goes right, up and back. With the 16-bit
        // origins and sizes of the callers a line takes at most 80 characters.
        std::snprintf(line, sizeof line, "%d %d moveto %d 0 rlineto 0 %d rlineto %d 0 rlineto closepath\n",
                      int(x + r.left), int(flip(y + r.top + r.height)), int(r.width), int(r.height), int(-r.width));
        path += line;
        any = true;
        // The path may go out in parts: once a rectangle exists, the function is bound to end with
        // the clip.
        if (path.size() > 4096) {
            outBytes(path.data(), path.size());
            path.clear();
        }
    };
    // One row more than the mask has: it contains no runs, so the rectangles still open after the
    // last row are written.
    for (int32_t row = 0; row <= int32_t(height); ++row) {
        next.clear();
        size_t o = 0;
        for (int32_t col = 0; row < int32_t(height) && col < int32_t(width);) {
            if (!isSet(col, row)) {
                ++col;
                continue;
            }
            const int32_t left = col;
            while (col < int32_t(width) && isSet(col, row)) ++col;
            // Runs of the rows above that start before this one, or with it
            // but end elsewhere, match no run of this row: they are done.
            while (o < open.size() && (open[o].left < left || (open[o].left == left && open[o].width != col - left)))
                emit(open[o++]);
            // The same left edge and width as above make the rectangle one row taller. Rows 0110,
            // 0110, 0100 give one rectangle 2 wide and 2 high, then one of a single pixel.
            if (o < open.size() && open[o].left == left && open[o].width == col - left) {
                Run grown = open[o++];
                ++grown.height;
                next.push_back(grown);
            } else {
                next.push_back(Run{left, col - left, row, 1});
            }
        }
        while (o < open.size()) emit(open[o++]);
        open.swap(next);
    }
    // Nothing has been written yet in this case; the path begun above is dropped.
    if (!any) return false;
    // clip leaves the path in place, so newpath clears it before the picture is drawn.
    path += "clip newpath\n";
    outBytes(path.data(), path.size());
    return true;
}

void CXPrinterDC::drawPixmap(CXPixmap pixmap, const CXRect &dest, uint16_t width,
                             uint16_t height) {
    if (!screen || !picturesReadable() || width == 0 || height == 0 || dest.width == 0 || dest.height == 0) return;
    CXDeviceImage *image = screen->getImage(pixmap, 0, 0, width, height);
    if (!image) return;
    // Pixels per card unit, as the image matrix needs them: 100 pixels across a destination of 200
    // give 0.5, which prints twice as large.
    writeImage(image, dest.x, dest.y, double(width) / dest.width, double(height) / dest.height);
    screen->destroyImage(image);
}

void CXPrinterDC::drawEps(double translateX, double translateY, double rotation, double scaleX,
                          double scaleY, int16_t originX, int16_t originY, CXTextSpan prolog,
                          const char *header, uint32_t headerLength, const char *page,
                          uint32_t pageLength, CXTextSpan, uint16_t, uint16_t, CXFont *,
                          const CXRect &) {
    gsave();
    out("BeginEPSF\n");
    // Each step works in the coordinates the one before it set up, so the origin is moved in the
    // document's own units, before scaling and rotation take effect. The rotation is cut to whole
    // degrees.
    out("%G %G translate\n%d rotate\n%G %G scale\n%d %d translate\n", translateX, translateY,
        int(rotation), scaleX, scaleY, -int(originX), -int(originY));
    // The embedded document must not eject the page or change the printer, so such operators
    // become stubs that remove their operands; showpage is left to newPage and endPrinting.
    out("/showpage { } def /exitserver { pop } def /setjobtimeout { pop } def\n"
        "/setdefaulttimeouts { pop pop pop } def /setrealdevice { } def\n"
        "/checkpassword { pop false } def /product (Corvenax) def /jobname () def\n"
        "/revision 0 def /version (3010) def /languagelevel 2 def /serialnumber 0 def\n"
        "/manualfeedtimeout 0 def /waittimeout 0 def /manualfeed false def\n");
    out("%%%%Begin-Document:\n");
    // Passed on as bytes with their lengths: the parts may contain "%", which out() would take for
    // a format.
    outBytes(prolog.text, prolog.length);
    if (header) outBytes(header, headerLength);
    if (page) outBytes(page, pageLength);
    out("\n%%%%End-Document:\n");
    out("EndEPSF\n");
    // Brings back the card's coordinates and the recorded state from before the document.
    grestore();
}

void CXPrinterDC::drawPict(const uint8_t *, const CXRect &, const CXRect &) {}
