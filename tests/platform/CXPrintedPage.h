// Helpers of the tests that print cards with pictures and look at the pages
// Ghostscript renders from the jobs: the pages' pixels, and the pictures
// the cards show, made with python3-pil.
#pragma once

#include "CXWindowTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

struct Rgb {
    int r = -1, g = -1, b = -1;
};

// The pixels of a page rendered at 72 dots an inch (one a point) on letter
// paper, as plain PPM text.
struct Page {
    int width = 0, height = 0;
    std::vector<int> values;
    Rgb at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return {};
        const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
        return {values[i], values[i + 1], values[i + 2]};
    }
};

inline bool renderPage(const std::string &dir, const std::string &job, Page &page) {
    const std::string out = capture("sh -c \"cd '" + dir + "' && gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=ppmraw " +
                                    "-r72 " +
                                    "-dDEVICEWIDTHPOINTS=612 -dDEVICEHEIGHTPOINTS=792 -dFIXEDMEDIA -sOutputFile=- " +
                                    job + " | pnmtoplainpnm\"");
    std::istringstream in(out);
    std::string magic;
    int maxValue = 0;
    if (!(in >> magic >> page.width >> page.height >> maxValue) || magic != "P3") return false;
    for (int v; in >> v;) page.values.push_back(v);
    return page.values.size() == size_t(page.width) * size_t(page.height) * 3;
}

inline bool near(const Rgb &got, const Rgb &want) {
    return std::abs(got.r - want.r) < 8 && std::abs(got.g - want.g) < 8 && std::abs(got.b - want.b) < 8;
}

// Ghostscript, netpbm and python3-pil, which the page tests need.
inline bool pageToolsInstalled() {
    return std::system("command -v gs >/dev/null && command -v pnmtoplainpnm >/dev/null && "
                       "/usr/bin/python3 -c 'import PIL' 2>/dev/null") == 0;
}

// rb.gif: 40 x 30, red on the left half, blue on the right; masked.gif:
// 40 x 30 green whose left 10 columns are transparent.
inline bool writePictures(const std::string &dir) {
    FILE *file = std::fopen((dir + "/make.py").c_str(), "w");
    if (!file) return false;
    std::fputs("from PIL import Image\n"
               "im = Image.new('RGB', (40, 30), (255, 0, 0))\n"
               "im.paste((0, 0, 255), (20, 0, 40, 30))\n"
               "im.save('rb.gif')\n"
               "m = Image.new('P', (40, 30), 0)\n"
               "m.putpalette([0, 160, 0, 255, 255, 255] + [0] * 762)\n"
               "m.paste(1, (0, 0, 10, 30))\n"
               "m.save('masked.gif', transparency=1)\n",
               file);
    std::fclose(file);
    return runCommandIn(dir, "/usr/bin/python3 make.py") == 0;
}

// One pixel expected on a printed page: x, y from the card's corner, which
// sits at 72,72 of the page.
struct PagePixel {
    const char *job;
    int x, y;
    Rgb want;
};

// Renders each job of the cases once and checks every pixel.
inline void expectPagePixels(const std::string &dir, const std::vector<PagePixel> &cases) {
    std::map<std::string, Page> pages;
    for (const PagePixel &c : cases) {
        if (pages.count(c.job)) continue;
        ASSERT_TRUE(renderPage(dir, c.job, pages[c.job])) << c.job << ": " << readFile(dir + "/" + c.job).substr(0, 200);
    }
    for (const PagePixel &c : cases) {
        SCOPED_TRACE(std::string(c.job) + " " + std::to_string(c.x) + "," + std::to_string(c.y));
        const Rgb got = pages[c.job].at(72 + c.x, 72 + c.y);
        EXPECT_TRUE(near(got, c.want)) << got.r << "," << got.g << "," << got.b;
    }
}

// The cards both printing tests print, each 200 x 100.  Card 1: the masked
// picture at 20,20 and the red and blue one at 100,20; card 2: a button
// at 20,20 to 140,60 showing the red and blue picture as its icon,
// centred at 80,40.  The lines that make them, in a stack "Pictures".
inline std::vector<std::string> cardOneLines() {
    return {"set the rect of stack \"Pictures\" to \"100,100,300,200\"", "go stack \"Pictures\"",
            "create image \"masked\"", "set the rect of image \"masked\" to \"20,20,60,50\"",
            "set the text of image \"masked\" to url \"binfile:masked.gif\"", "create image \"rb\"",
            "set the text of image \"rb\" to url \"binfile:rb.gif\"",
            "set the rect of image \"rb\" to \"100,20,140,50\""};
}
inline std::vector<std::string> cardTwoLines() {
    return {"create card", "create button \"B\"", "set the rect of button \"B\" to \"20,20,140,60\"",
            "set the showName of button \"B\" to false",
            "set the icon of button \"B\" to the id of image \"rb\" of card 1"};
}

const Rgb pageGray{220, 220, 220}, pageRed{255, 0, 0}, pageBlue{0, 0, 255}, pageGreen{0, 160, 0};

// What card 1 printed into one.ps and card 2 into two.ps show.
inline std::vector<PagePixel> cardPagePixels() {
    return {
        {"one.ps", 25, 35, pageGray},  // the masked picture's clear columns
        {"one.ps", 45, 35, pageGreen},
        {"one.ps", 59, 49, pageGreen},
        {"one.ps", 65, 35, pageGray},  // beside it
        {"one.ps", 105, 21, pageRed},
        {"one.ps", 135, 48, pageBlue},
        {"one.ps", 145, 35, pageGray},
        {"two.ps", 65, 40, pageRed},  // the icon
        {"two.ps", 95, 40, pageBlue},
        {"two.ps", 80, 22, pageGray},  // above it, inside the button's face
    };
}
