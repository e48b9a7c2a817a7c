// Colours of the display interface: the parser every colour text goes
// through (numbers, palette numbers, "#" forms and names), colour lists, the
// colormap and colorNames properties and picking a colour from the screen.
#include "CXUIDC.h"

#include "CXColorNames.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXPixmapCache.h"
#include "CXStartup.h"
#include "CXTextConv.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

CXPaintColor penColor = {{0, 0, 0, 0, 7}, std::string(), 0};
CXPaintColor brushColor = {{0, 65535, 65535, 65535, 7}, std::string(), 0};

namespace {

constexpr uint8_t ALL_COMPONENTS = 7;
constexpr uint16_t PSEUDO_COLOR = 3;
constexpr uint16_t MAX_COLORMAP_CELLS = 4096;
constexpr uint16_t CONTROL_KEY = 2;

void setComponents(CXColor &colour, uint8_t red, uint8_t green, uint8_t blue) {
    colour.red = uint16_t(red * 257);
    colour.green = uint16_t(green * 257);
    colour.blue = uint16_t(blue * 257);
    colour.flags = ALL_COMPONENTS;
}

uint8_t clampComponent(int32_t value) { return uint8_t(std::clamp<int32_t>(value, 0, 255)); }

// The colour of palette entry n (1 to 256): the 6 x 6 x 6 cube without
// black, ten shades each of red, green, blue and grey, and black last.
void paletteColor(int32_t n, CXColor &colour) {
    static constexpr uint8_t cube[6] = {255, 204, 153, 102, 51, 0};
    static constexpr uint8_t shades[10] = {238, 221, 187, 170, 136, 119, 85, 68, 34, 17};
    const int32_t index = std::clamp<int32_t>(n, 1, 256) - 1;
    if (index < 215) {
        setComponents(colour, cube[index / 36], cube[index / 6 % 6], cube[index % 6]);
    } else if (index < 255) {
        const uint8_t level = shades[(index - 215) % 10];
        switch ((index - 215) / 10) {
        case 0: setComponents(colour, level, 0, 0); break;
        case 1: setComponents(colour, 0, level, 0); break;
        case 2: setComponents(colour, 0, 0, level); break;
        default: setComponents(colour, level, level, level); break;
        }
    } else {
        setComponents(colour, 0, 0, 0);
    }
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A component of digits hexadecimal digits (1 to 4) widened to 16 bits by
// repeating its bits: f gives ffff, 80 gives 8080, abc gives abca.
bool hexComponent(const char *text, uint32_t digits, uint16_t &out) {
    uint32_t value = 0;
    for (uint32_t i = 0; i < digits; ++i) {
        const int digit = hexDigit(text[i]);
        if (digit < 0) return false;
        value = value << 4 | uint32_t(digit);
    }
    const uint32_t bits = digits * 4;
    uint32_t wide = 0;
    uint32_t filled = 0;
    while (filled < 16) {
        wide = wide << bits | value;
        filled += bits;
    }
    out = uint16_t(wide >> (filled - 16));
    return true;
}

// hashColor: "#" (hex{n} hex{n} hex{n}), n from 1 to 4
bool parseHashColor(CXTextSpan text, CXColor &colour) {
    if (text.length != 4 && text.length != 7 && text.length != 10 && text.length != 13)
        return false;
    const uint32_t digits = (text.length - 1) / 3;
    uint16_t red, green, blue;
    if (!hexComponent(text.text + 1, digits, red) ||
        !hexComponent(text.text + 1 + digits, digits, green) ||
        !hexComponent(text.text + 1 + 2 * digits, digits, blue))
        return false;
    colour.red = red;
    colour.green = green;
    colour.blue = blue;
    colour.flags = ALL_COMPONENTS;
    return true;
}

// The number colour forms.  A text that is not a number at all is for the
// name parser (answered by numeric false); one that begins with a number
// but has anything after the one or three numbers is no colour.
// numericColor: integer "," integer "," integer | integer
bool parseNumericColor(CXTextSpan text, CXColor &colour, bool &numeric) {
    const char *cursor = text.text;
    uint32_t remaining = text.length;
    bool ok;
    const int32_t first = textParseInteger(cursor, remaining, ',', ok);
    numeric = ok;
    if (!ok) return false;
    if (remaining == 0) {
        paletteColor(first, colour);
        return true;
    }
    const int32_t second = textParseInteger(cursor, remaining, ',', ok);
    if (!ok) return false;
    const int32_t third = textParseInteger(cursor, remaining, ',', ok);
    if (!ok || remaining != 0) return false;
    setComponents(colour, clampComponent(first), clampComponent(second), clampComponent(third));
    return true;
}

// The line of text that begins at start: its span, and start moved past
// its LF.
CXTextSpan nextLine(CXTextSpan text, uint32_t &start) {
    const char *begin = text.text + start;
    const void *lf = std::memchr(begin, '\n', text.length - start);
    const uint32_t length =
        lf ? uint32_t(static_cast<const char *>(lf) - begin) : text.length - start;
    start += length + (lf ? 1 : 0);
    return CXTextSpan(begin, length);
}

// Gives back what a pen or brush held: its pattern to the pixmap cache, or
// its colour to the display.  The pen or brush is then solid.
void releasePaint(CXUIDC &display, CXPaintColor &paint) {
    if (paint.pattern) {
        if (pixmapCache) pixmapCache->release(paint.pattern);
        paint.pattern = 0;
    } else {
        display.freeColor(paint.colour);
    }
}

} // namespace

bool CXUIDC::parseColorName(CXTextSpan text, CXColor &colour) {
    if (text.length && text.text[0] == '#') return parseHashColor(text, colour);
    const CXColorName *entry = findColorName(text);
    if (!entry) return false;
    setComponents(colour, entry->red, entry->green, entry->blue);
    return true;
}

bool CXUIDC::parseColor(CXTextSpan text, CXColor &colour, std::string &name) {
    bool numeric;
    if (parseNumericColor(text, colour, numeric)) {
        name.clear();
        return true;
    }
    if (numeric || !parseColorName(text, colour)) return false;
    name.assign(text.text, text.length);
    return true;
}

bool CXUIDC::parseColorList(CXTextSpan text, CXColor *colours, std::string *names,
                            size_t count) {
    // Every line is checked before any entry changes, so a failing line
    // leaves the whole list as it was.
    CXColor scratch;
    std::string scratchName;
    uint32_t start = 0;
    for (size_t i = 0; i < count && start < text.length; ++i) {
        const CXTextSpan line = nextLine(text, start);
        if (line.length && !parseColor(line, scratch, scratchName)) return false;
    }
    start = 0;
    std::string unused;
    for (size_t i = 0; i < count; ++i) {
        const CXTextSpan line = start < text.length ? nextLine(text, start) : CXTextSpan();
        std::string &name = names ? names[i] : unused;
        if (line.length == 0) {
            colours[i].flags = 0;
            name.clear();
        } else {
            parseColor(line, colours[i], name);
        }
    }
    return true;
}

void CXUIDC::listColorNames(CXEvalContext &context) {
    static const std::string all = [] {
        std::string names;
        for (const CXColorName &entry : colorNameTable) {
            if (!names.empty()) names += '\n';
            names += entry.name;
        }
        return names;
    }();
    context.copyText(all.data(), uint32_t(all.size()));
}

void CXUIDC::ensureColormapCopy() {
    if (!colormapCells.empty()) return;
    const uint16_t count = std::min(getColormapSize(), MAX_COLORMAP_CELLS);
    colormapCells.assign(count, CXColor());
    for (uint16_t i = 0; i < count; ++i) {
        colormapCells[i].pixel = i;
        colormapCells[i].flags = ALL_COMPONENTS;
    }
    cellNames.assign(count, std::string());
    cellUseCounts.assign(count, 0);
    queryColormap(colormapCells.data(), count);
}

void CXUIDC::getColormapProperty(CXEvalContext &context) {
    if (getVisualClass() != PSEUDO_COLOR) {
        context.setText(CXTextSpan("fixed"));
        return;
    }
    ensureColormapCopy();
    std::string value;
    for (size_t i = 0; i < colormapCells.size(); ++i) {
        if (!cellNames[i].empty()) {
            value += cellNames[i];
        } else {
            const CXColor &cell = colormapCells[i];
            char numbers[16];
            std::snprintf(numbers, sizeof numbers, "%u,%u,%u", unsigned(cell.red >> 8),
                          unsigned(cell.green >> 8), unsigned(cell.blue >> 8));
            value += numbers;
        }
        value += '\n';
    }
    context.copyText(value.data(), uint32_t(value.size()));
}

bool CXUIDC::setColormapProperty(CXTextSpan text) {
    if (getVisualClass() != PSEUDO_COLOR) return false;
    ensureColormapCopy();
    if (!parseColorList(text, colormapCells.data(), cellNames.data(), colormapCells.size()))
        return false;
    // Cells the engine set are its own from now on.
    for (int16_t &uses : cellUseCounts)
        if (uses == 0) uses = 1;
    storeColors();
    return true;
}

bool CXUIDC::pickScreenColor(CXWindow window, int16_t x, int16_t y, CXColor *colour) {
    CXDeviceImage *image = getImage(window ? window : getRootWindow(), x, y, 1, 1);
    if (!image) return false;
    CXColor picked;
    picked.pixel = getImagePixel(image, 0, 0);
    picked.flags = ALL_COMPONENTS;
    destroyImage(image);
    queryColor(picked);
    if (colour) {
        *colour = picked;
        return true;
    }
    allocColor(picked);
    CXPaintColor &paint = (queryModifiers() & CONTROL_KEY) ? brushColor : penColor;
    releasePaint(*this, paint);
    paint.colour = picked;
    paint.name.clear();
    return true;
}

bool colorFromText(CXColor &colour, std::string &name, CXEvalContext &context, uint16_t line,
                   uint16_t column) {
    context.ensureText();
    CXColor parsed = colour;
    std::string parsedName;
    if (!CXUIDC::parseColor(context.text, parsed, parsedName)) {
        execFailed(EE_COLOR_BAD, line, column, context.text);
        return false;
    }
    if (screen) screen->allocColor(parsed);
    colour = parsed;
    name = std::move(parsedName);
    return true;
}
