// The memory screen the paint tests draw on.
#pragma once

#include "CXUIDC.h"

#include <map>

// A memory screen of a chosen depth: pixmap handles, colours by value at 24
// bits (8-8-8) and by allocation order below (at depth 1 the dark ones
// are 1).
class PaintScreen : public CXUIDC {
public:
    explicit PaintScreen(uint16_t d) : depth(d) {
        if (d == 24) pixelLayout = CXPixelLayout{16, 8, 0, 8, 8, 8};
        white.pixel = d == 24 ? 0xFFFFFF : 0;
        black.pixel = d == 24 ? 0 : 1;
    }
    uint16_t getDepth() override { return depth; }
    uint16_t getMaxPoints() override { return 200; }
    CXPixmap createPixmap(uint16_t, uint16_t, uint16_t) override { return nextPixmap++; }
    uint32_t allocColor(CXColor &c) override {
        const uint32_t rgb = uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | (c.blue >> 8);
        if (depth == 24) c.pixel = rgb;
        else if (depth == 1) c.pixel = (c.red + c.green + c.blue) < 98302 ? 1 : 0;
        else {
            auto found = indexOf.find(rgb);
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
        if (depth == 1 && !colours.count(c.pixel)) rgb = c.pixel ? 0 : 0xFFFFFF;
        c.red = uint16_t(((rgb >> 16) & 0xFF) * 257);
        c.green = uint16_t(((rgb >> 8) & 0xFF) * 257);
        c.blue = uint16_t((rgb & 0xFF) * 257);
    }

    uint16_t depth;
    CXPixmap nextPixmap = 1;
    std::map<uint32_t, uint32_t> indexOf;
    std::map<uint32_t, uint32_t> colours;
};

