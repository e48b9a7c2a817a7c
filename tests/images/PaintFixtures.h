// The memory screen the paint tests draw on.
#pragma once

#include "CXImage.h"
#include "CXUIDC.h"

#include <map>

// A memory screen of a chosen depth: pixmap handles, colours by value at 24
// bits (8-8-8) and by allocation order below (at depth 1 the dark ones
// are 1).
class PaintScreen : public CXUIDC {
public:
    explicit PaintScreen(uint16_t d) : depth(d) {
        // The same bit places that allocColor packs and queryColor unpacks: red from bit 16, green
        // from bit 8, blue from bit 0.
        if (d == 24) pixelLayout = CXPixelLayout{16, 8, 0, 8, 8, 8};
        white.pixel = d == 24 ? 0xFFFFFF : 0;
        black.pixel = d == 24 ? 0 : 1;
    }
    uint16_t getDepth() override { return depth; }
    uint16_t getMaxPoints() override { return 200; }
    CXPixmap createPixmap(uint16_t, uint16_t, uint16_t) override { return nextPixmap++; }
    uint32_t allocColor(CXColor &c) override {
        // Keeping the high byte undoes the * 257 widening: 0x80 is widened to 0x8080, and 0x8080
        // >> 8 is 0x80 again.
        const uint32_t rgb = uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | (c.blue >> 8);
        // The depth 1 limit is about half of 3 * 65535 = 196605: pure red (sum 65535) gives 1, a
        // gray of 0x8080 (sum 98688) gives 0.
        if (depth == 24) c.pixel = rgb;
        else if (depth == 1) c.pixel = (c.red + c.green + c.blue) < 98302 ? 1 : 0;
        else {
            auto found = indexOf.find(rgb);
            // The size is read before the insertion, so the first new colour gets 1; at depth 4
            // the 15th gets 15 and the 16th wraps to 0.
            if (found == indexOf.end())
                found = indexOf.emplace(rgb, uint32_t(indexOf.size() + 1) % (1u << depth)).first;
            c.pixel = found->second;
        }
        colours[c.pixel] = rgb;
        return c.pixel;
    }
    void queryColor(CXColor &c) override {
        uint32_t rgb = colours.count(c.pixel) ? colours[c.pixel] : 0;
        if (depth == 24) rgb = c.pixel;
        // A depth 1 pixel that was not allocated still reads as white for 0 and black for 1; at
        // depths between 1 and 24 it reads as black.
        if (depth == 1 && !colours.count(c.pixel)) rgb = c.pixel ? 0 : 0xFFFFFF;
        c.red = uint16_t(((rgb >> 16) & 0xFF) * 257);
        c.green = uint16_t(((rgb >> 8) & 0xFF) * 257);
        c.blue = uint16_t((rgb & 0xFF) * 257);
    }

    // Pattern pixmaps: their pixel values, read back whole.
    bool getPixmapGeometry(CXPixmap pixmap, uint16_t &w, uint16_t &h, uint16_t &d) override {
        auto found = tiles.find(pixmap);
        if (found == tiles.end()) return false;
        w = found->second.width;
        h = found->second.height;
        d = depth;
        return true;
    }
    CXDeviceImage *getImage(CXDrawable drawable, int16_t x, int16_t y, uint16_t w, uint16_t h) override {
        auto found = tiles.find(drawable);
        if (found == tiles.end()) return CXUIDC::getImage(drawable, x, y, w, h);
        // The tile is copied from its top left whatever x and y are, and rows past the tile's
        // height are not packed.
        CXDeviceImage *image = createImage(depth, w, h, true, 0, false, true);
        for (uint32_t row = 0; row < h && row < found->second.height; ++row)
            packImageRow(*image, row, &found->second.pixels[size_t(row) * found->second.width]);
        return image;
    }

    uint16_t depth;
    std::map<CXPixmap, CXWordImage> tiles;
    CXPixmap nextPixmap = 1;
    std::map<uint32_t, uint32_t> indexOf;
    std::map<uint32_t, uint32_t> colours;
};

