// Colours of the X11 display: pixels computed on the client for TrueColor
// and DirectColor, and for the other classes a copy of the colormap whose
// cells are counted per use, so that common colours cost no round trip.
#include "CXScreenDC_xlib.h"

#include "CXGlobalProperties.h"
#include "CXStack.h"
#include "CXStackRing.h"
#include "CXStartup.h"

#include <climits>
#include <cstdlib>
#include <vector>

namespace {

constexpr uint32_t noPixel = 0xffffffffu;

// The built-in 256-colour palette as 0xRRGGBB: the sixteen system colours,
// the 6 x 6 x 6 cube (red slowest), twenty grays and the last ten.
uint32_t paletteEntry(uint16_t index) {
    static const uint32_t first[10] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080,
                                       0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0};
    static const uint32_t last[10] = {0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00,
                                      0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    if (index < 10) return first[index];
    if (index < 226) {
        const uint32_t i = index - 10u;
        return (i / 36) * 0x33u << 16 | (i / 6 % 6) * 0x33u << 8 | (i % 6) * 0x33u;
    }
    if (index < 246) {
        const uint32_t g = 0x10u + 12u * (index - 226u);
        return g << 16 | g << 8 | g;
    }
    return last[std::min<uint16_t>(index, 255) - 246];
}

bool isTrueColor(int visualClass) { return visualClass == TrueColor || visualClass == DirectColor; }

// A 16-bit channel narrowed to bits and placed at shift.
uint32_t channelBits(uint16_t value, uint16_t shift, uint16_t bits) {
    if (bits == 0) return 0;
    return bits >= 16 ? uint32_t(value) << shift : uint32_t(value >> (16 - bits)) << shift;
}

// A channel of a pixel widened to 16 bits by repeating its bits.
uint16_t channelValue(uint32_t pixel, unsigned long mask, uint16_t shift, uint16_t bits) {
    if (bits == 0) return 0;
    uint32_t v = uint32_t((pixel & mask) >> shift);
    v = bits >= 8 ? v >> (bits - 8) : v << (8 - bits);
    return uint16_t(v | v << 8);
}

uint32_t channelDistance(uint16_t a, uint16_t b) {
    const uint32_t d = uint32_t(std::abs(int(a) - int(b))) / 256;
    return d * d;
}

} // namespace

bool CXScreenDC::allocColormapCell(CXColor &colour) {
    XState &s = *state;
    if (!s.display) return false;
    XColor x{0, colour.red, colour.green, colour.blue, DoRed | DoGreen | DoBlue, 0};
    if (!XAllocColor(s.display, s.colormap, &x)) return false;
    colour.pixel = uint32_t(x.pixel);
    return true;
}

void CXScreenDC::freeColormapCell(CXColor &colour) {
    XState &s = *state;
    if (!s.display) return;
    unsigned long pixel = colour.pixel;
    XFreeColors(s.display, s.colormap, &pixel, 1, 0);
}

// One request for the whole list.
void CXScreenDC::queryColormap(CXColor *colours, uint16_t count) {
    XState &s = *state;
    if (!s.display || !colours || count == 0) return;
    std::vector<XColor> x(count);
    for (uint16_t i = 0; i < count; ++i) x[i].pixel = colours[i].pixel;
    XQueryColors(s.display, s.colormap, x.data(), count);
    for (uint16_t i = 0; i < count; ++i) {
        colours[i].red = x[i].red;
        colours[i].green = x[i].green;
        colours[i].blue = x[i].blue;
    }
}

void CXScreenDC::queryColormapCell(CXColor &colour) { queryColormap(&colour, 1); }

// On visuals of more than 8 bits the pixel is made from the visual's own
// channel layout (so a palette colour is right whatever the channel order).
void CXScreenDC::getPaletteColor(uint16_t index, CXColor &colour) {
    const uint32_t rgb = paletteEntry(index);
    colour.red = uint16_t((rgb >> 16 & 0xff) * 257);
    colour.green = uint16_t((rgb >> 8 & 0xff) * 257);
    colour.blue = uint16_t((rgb & 0xff) * 257);
    colour.flags = 7;
    if (state->depth <= 8 || index > 255 || !isTrueColor(state->visualClass)) {
        colour.pixel = index;
        return;
    }
    const CXPixelLayout &l = pixelLayout;
    colour.pixel = channelBits(uint16_t((rgb >> 16 & 0xff) << 8), l.redShift, l.redBits) |
                   channelBits(uint16_t((rgb >> 8 & 0xff) << 8), l.greenShift, l.greenBits) |
                   channelBits(uint16_t((rgb & 0xff) << 8), l.blueShift, l.blueBits);
}

// The nearest cell the engine may use; with neither flag set only cells it
// already holds count.  Answers the index, -1 when none may be used, and
// the distance found.
static int nearestCell(const std::vector<CXColor> &cells, const std::vector<int16_t> &counts, bool everyCell,
                       const CXColor &colour, uint32_t &distance) {
    int best = -1;
    distance = UINT32_MAX;
    for (size_t i = 0; i < cells.size() && distance != 0; ++i) {
        if (!everyCell && counts[i] == 0) continue;
        const uint32_t d = channelDistance(cells[i].red, colour.red) + channelDistance(cells[i].green, colour.green) +
                           channelDistance(cells[i].blue, colour.blue);
        if (d < distance) {
            distance = d;
            best = int(i);
        }
    }
    return best;
}

bool CXScreenDC::allocNearestColor(CXColor &colour, bool exact) {
    ensureColormapCopy();
    uint32_t distance = 0;
    int best = nearestCell(colormapCells, cellUseCounts, allCellsUsable || colormapFull, colour, distance);
    if (best < 0 || distance != 0) {
        const bool neither = !allCellsUsable && !colormapFull;
        if (neither) {
            CXColor wanted = colour;
            if (allocColormapCell(wanted)) {
                colour.pixel = wanted.pixel;
                if (wanted.pixel < colormapCells.size()) {
                    const size_t i = wanted.pixel;
                    if (cellUseCounts[i] == 0) {
                        colormapCells[i] = CXColor{wanted.pixel, colour.red, colour.green, colour.blue, 7};
                        cellUseCounts[i] = 1;
                    } else if (cellUseCounts[i] < INT16_MAX) {
                        ++cellUseCounts[i];
                    }
                }
                return true;
            }
            colormapFull = true;
            queryColormap(colormapCells.data(), uint16_t(colormapCells.size()));
            if (!exact) return allocNearestColor(colour, false);
        }
        if (neither || exact) {
            colour.pixel = noPixel;
            return false;
        }
    }
    if (best < 0) {
        colour.pixel = noPixel;
        return false;
    }
    colour.pixel = colormapCells[size_t(best)].pixel;
    if (allCellsUsable) return true;
    int16_t &uses = cellUseCounts[size_t(best)];
    if (uses == 0) {
        // Held in the server too, so no other client can free it under us.
        CXColor cell = colormapCells[size_t(best)];
        if (!allocColormapCell(cell) && !ownColormap && privateColors) return false;
    }
    if (uses < INT16_MAX) ++uses;
    return true;
}

uint32_t CXScreenDC::allocColor(CXColor &colour) {
    XState &s = *state;
    if (!s.display) return CXUIDC::allocColor(colour);
    if (isTrueColor(s.visualClass)) {
        const CXPixelLayout &l = pixelLayout;
        colour.pixel = channelBits(colour.red, l.redShift, l.redBits) |
                       channelBits(colour.green, l.greenShift, l.greenBits) |
                       channelBits(colour.blue, l.blueShift, l.blueBits);
        return colour.pixel;
    }
    const bool pseudo = s.visualClass == PseudoColor || s.visualClass == GrayScale;
    if (pseudo && !ownColormap && !allCellsUsable && privateColors) {
        ensureColormapCopy();
        CXColor exact = colour;
        if (!allocNearestColor(exact, true)) makePrivateColormap();
    }
    allocNearestColor(colour, false);
    return colour.pixel;
}

// The engine's cells move into a copy of the colormap that it owns; black
// and white are allocated again there, and every open stack window takes
// the copy.
void CXScreenDC::makePrivateColormap() {
    XState &s = *state;
    if (!s.display || ownColormap) return;
    s.colormap = copyColormapAndFree(s.display, s.colormap);
    ownColormap = true;
    colormapFull = false;
    for (CXColor *c : {&black, &white}) {
        XColor x{0, c->red, c->green, c->blue, DoRed | DoGreen | DoBlue, 0};
        if (XAllocColor(s.display, s.colormap, &x)) c->pixel = uint32_t(x.pixel);
    }
    if (openStacks) openStacks->installColormaps();
}

// Without the all-cells flag a colormap with every cell writable is made
// first; then the whole table is stored in one request.
void CXScreenDC::storeColors() {
    XState &s = *state;
    if (!s.display || colormapCells.empty()) return;
    if (!allCellsUsable) {
        s.colormap = XCreateColormap(s.display, s.root, s.visual, AllocAll);
        for (CXColor &cell : colormapCells) cell.flags = 7;
        allCellsUsable = true;
        ownColormap = true;
        if (openStacks) openStacks->installColormaps();
    }
    std::vector<XColor> x(colormapCells.size());
    for (size_t i = 0; i < x.size(); ++i) {
        const CXColor &c = colormapCells[i];
        x[i] = XColor{c.pixel, c.red, c.green, c.blue, DoRed | DoGreen | DoBlue, 0};
    }
    XStoreColors(s.display, s.colormap, x.data(), int(x.size()));
}

void CXScreenDC::setColormap(CXStack *stack) {
    XState &s = *state;
    if (s.display && stack && stack->getWindow()) XSetWindowColormap(s.display, stack->getWindow(), s.colormap);
}

// Nothing is freed on TrueColor and DirectColor (nothing was allocated).
void CXScreenDC::freeColor(CXColor &colour) {
    XState &s = *state;
    if (!s.display || colour.pixel == noPixel || allCellsUsable || isTrueColor(s.visualClass)) return;
    if (colour.pixel < cellUseCounts.size()) {
        int16_t &uses = cellUseCounts[colour.pixel];
        if (uses > 1) {
            --uses;
            return;
        }
        if (uses <= 0) return; // not the engine's: never freed twice
        uses = 0;
    }
    freeColormapCell(colour);
    colormapFull = false;
}

void CXScreenDC::queryColor(CXColor &colour) {
    XState &s = *state;
    if (!s.display) return;
    if (isTrueColor(s.visualClass)) {
        const CXPixelLayout &l = pixelLayout;
        colour.red = channelValue(colour.pixel, s.redMask, l.redShift, l.redBits);
        colour.green = channelValue(colour.pixel, s.greenMask, l.greenShift, l.greenBits);
        colour.blue = channelValue(colour.pixel, s.blueMask, l.blueShift, l.blueBits);
        return;
    }
    if (colour.pixel < colormapCells.size()) {
        const CXColor &cell = colormapCells[colour.pixel];
        colour.red = cell.red;
        colour.green = cell.green;
        colour.blue = cell.blue;
        return;
    }
    queryColormapCell(colour);
}
