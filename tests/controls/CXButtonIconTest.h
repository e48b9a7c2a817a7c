// What the button icon tests share: a memory screen whose pixmaps are
// numbers, the card fixture drawing on it, and the pictures a recorded
// drawing holds.
#pragma once

#include "CXButtonCardTest.h"
#include "CXRecordingDC.h"
#include "CXUIDC.h"

#include <cstdio>
#include <string>
#include <vector>

// A 24-bit screen whose pixmaps are numbers.
class IconScreen : public CXUIDC {
public:
    uint16_t getDepth() override { return 24; }
    CXPixmap createPixmap(uint16_t, uint16_t, uint16_t) override { return next++; }
    void freePixmap(CXPixmap &p) override { p = 0; }
    bool setDrawable(CXDrawable, uint16_t) override { return true; }
    void putImage(CXDeviceImage *, int16_t, int16_t, int16_t, int16_t, uint16_t, uint16_t) override {}
    CXPixmap next = 100;
};

// Every icon the drawing holds, as "pixmap x,y" (the destination corner).
inline std::vector<std::string> iconsDrawn(const CXRecordingDC &dc) {
    std::vector<std::string> found;
    for (const std::string &line : dc.lines) {
        unsigned mask = 0, pixmap = 0, sx = 0, sy = 0, w = 0, h = 0;
        int dx = 0, dy = 0;
        if (std::sscanf(line.c_str(), "drawImage %u %u %u,%u,%u,%u %d,%d", &mask, &pixmap, &sx, &sy, &w, &h, &dx,
                        &dy) == 8)
            found.push_back(std::to_string(pixmap) + " " + std::to_string(dx) + "," + std::to_string(dy));
    }
    return found;
}

inline bool holds(const std::vector<std::string> &lines, const std::string &line) {
    for (const std::string &l : lines)
        if (l == line) return true;
    return false;
}

// The card fixture with the screen (of the test's class) installed.
template <class Screen> class ButtonScreenTest : public ButtonCardTest {
protected:
    void SetUp() override {
        ButtonCardTest::SetUp();
        savedScreen = screen;
        screen = &device;
    }
    void TearDown() override {
        ButtonCardTest::TearDown();
        screen = savedScreen;
    }
    Screen device;
    CXUIDC *savedScreen = nullptr;
};
