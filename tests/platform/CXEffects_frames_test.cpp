// The frames of the visual effects, composed in memory on the plain device:
// what each frame shows, frame by frame, without a display.
#include "CXScreenDC_effects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// Pixels say where they came from: which picture (0 start, 1 destination)
// and their column and row in it.
uint32_t mark(uint32_t which, uint32_t x, uint32_t y) { return which << 24 | y << 12 | x; }

struct Images {
    Images(uint16_t width, uint16_t height, uint16_t depth = 32)
        : Images(width, height, width, height, depth) {}
    Images(uint16_t fromWidth, uint16_t fromHeight, uint16_t toWidth, uint16_t toHeight, uint16_t depth = 32) {
        from = dc.createImage(depth, fromWidth, fromHeight, true, 0, false, true);
        to = dc.createImage(depth, toWidth, toHeight, true, 0, false, true);
        frame = dc.createImage(depth, std::max(fromWidth, toWidth), std::max(fromHeight, toHeight), true, 0xee,
                               false, true);
        fill(from, 0);
        fill(to, 1);
    }
    ~Images() {
        dc.destroyImage(from);
        dc.destroyImage(to);
        dc.destroyImage(frame);
    }
    void fill(CXDeviceImage *image, uint32_t which) {
        const uint32_t bytes = image->bitsPerPixel / 8;
        for (uint32_t y = 0; y < image->height; ++y)
            for (uint32_t x = 0; x < image->width; ++x) {
                const uint32_t value = mark(which, x, y);
                std::memcpy(image->data + y * image->bytesPerLine + x * bytes, &value, bytes);
            }
    }
    // The frame's pixel, only for 32-bit images.
    uint32_t at(uint32_t x, uint32_t y) const {
        uint32_t value = 0;
        std::memcpy(&value, frame->data + y * frame->bytesPerLine + x * 4, 4);
        return value;
    }
    CXUIDC dc;
    CXDeviceImage *from = nullptr;
    CXDeviceImage *to = nullptr;
    CXDeviceImage *frame = nullptr;
};

// Of the frame's pixels inside w x h: how many came from the destination.
uint32_t freshCount(const Images &images, uint32_t w, uint32_t h) {
    uint32_t n = 0;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) n += images.at(x, y) >> 24 == 1;
    return n;
}

struct EffectCase {
    const char *name;
    uint16_t effect;
    uint16_t direction;
};

const EffectCase everyEffect[] = {
    {"barn door open", EFFECT_BARN_DOOR, 0},      {"barn door close", EFFECT_BARN_DOOR, DIRECTION_CLOSE},
    {"checkerboard", EFFECT_CHECKERBOARD, 0},     {"dissolve", EFFECT_DISSOLVE, 0},
    {"iris close", EFFECT_IRIS, 0},               {"iris open", EFFECT_IRIS, DIRECTION_OPEN},
    {"plain", EFFECT_PLAIN, 0},                   {"push down", EFFECT_PUSH, 0},
    {"push left", EFFECT_PUSH, DIRECTION_LEFT},   {"push right", EFFECT_PUSH, DIRECTION_RIGHT},
    {"push up", EFFECT_PUSH, DIRECTION_UP},       {"reveal down", EFFECT_REVEAL, 0},
    {"reveal left", EFFECT_REVEAL, DIRECTION_LEFT}, {"reveal right", EFFECT_REVEAL, DIRECTION_RIGHT},
    {"reveal up", EFFECT_REVEAL, DIRECTION_UP},   {"scroll down", EFFECT_SCROLL, 0},
    {"scroll left", EFFECT_SCROLL, DIRECTION_LEFT}, {"scroll right", EFFECT_SCROLL, DIRECTION_RIGHT},
    {"scroll up", EFFECT_SCROLL, DIRECTION_UP},   {"shrink top", EFFECT_SHRINK, 0},
    {"shrink bottom", EFFECT_SHRINK, DIRECTION_BOTTOM}, {"shrink center", EFFECT_SHRINK, DIRECTION_CENTER},
    {"stretch top", EFFECT_STRETCH, 0},           {"stretch bottom", EFFECT_STRETCH, DIRECTION_BOTTOM},
    {"stretch center", EFFECT_STRETCH, DIRECTION_CENTER}, {"venetian blinds", EFFECT_VENETIAN_BLINDS, 0},
    {"wipe up", EFFECT_WIPE, 0},                  {"wipe down", EFFECT_WIPE, DIRECTION_DOWN},
    {"wipe left", EFFECT_WIPE, DIRECTION_LEFT},   {"wipe right", EFFECT_WIPE, DIRECTION_RIGHT},
    {"zoom in", EFFECT_ZOOM, 0},                  {"zoom out", EFFECT_ZOOM, DIRECTION_OUT},
};

}  // namespace

TEST(CXEffectFrames, DurationsFollowTheRateAndSpeed) {
    struct Case {
        uint16_t effect, speed;
        uint32_t rate, duration;
    } cases[] = {
        {EFFECT_WIPE, 29, 2000, 2000}, {EFFECT_WIPE, 30, 2000, 1000}, {EFFECT_WIPE, 31, 2000, 666},
        {EFFECT_WIPE, 32, 2000, 500},  {EFFECT_WIPE, 33, 2000, 400},  {EFFECT_DISSOLVE, 31, 2000, 1332},
        {EFFECT_DISSOLVE, 33, 65535, 26214}, {EFFECT_WIPE, 28, 2000, 0}, {EFFECT_WIPE, 0, 2000, 0},
        {EFFECT_WIPE, 31, 2, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(effectDuration(c.effect, c.speed, c.rate), c.duration) << c.effect << " " << c.speed;
}

// The area an effect plays over is the changed part of the card that the
// window shows: a scrolled window shows the card from its scroll offset
// down, and nothing of it past its end.
TEST(CXEffectFrames, TheEffectAreaIsTheChangedPartOfTheCardInView) {
    struct Case {
        const char *name;
        CXRect changed, card;
        int32_t scroll;
        CXRect area;
    } cases[] = {
        {"the whole card", {0, 0, 400, 300}, {0, 0, 400, 300}, 0, {0, 0, 400, 300}},
        {"a control", {30, 40, 50, 20}, {0, 0, 400, 300}, 0, {30, 40, 50, 20}},
        {"past the card's edges", {-20, 250, 500, 100}, {0, 0, 400, 300}, 0, {0, 250, 400, 50}},
        {"scrolled: the top leaves the view", {0, 0, 400, 300}, {0, 0, 400, 300}, 40, {0, 40, 400, 260}},
        {"scrolled: a control above the view", {10, 5, 50, 20}, {0, 0, 400, 300}, 40, {10, 40, 50, 0}},
        {"scrolled: a control across the top", {10, 30, 50, 20}, {0, 0, 400, 300}, 40, {10, 40, 50, 10}},
        {"scrolled: below the top", {10, 100, 50, 20}, {0, 0, 400, 300}, 40, {10, 100, 50, 20}},
        {"scrolled past the card", {0, 0, 400, 300}, {0, 0, 400, 300}, 5000, {0, 300, 400, 0}},
        {"a negative scroll counts as none", {0, 0, 400, 300}, {0, 0, 400, 300}, -7, {0, 0, 400, 300}},
        {"nothing changed", {0, 0, 0, 0}, {0, 0, 400, 300}, 0, {0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CXRect area = effectRectangle(c.changed, c.card, c.scroll);
        EXPECT_EQ(area.width, c.area.width);
        EXPECT_EQ(area.height, c.area.height);
        if (c.area.width != 0 && c.area.height != 0) {
            EXPECT_EQ(area.x, c.area.x);
            EXPECT_EQ(area.y, c.area.y);
        }
    }
}

// Every effect, stepped through every millisecond, starts on the old
// picture, shows both pictures on the way, and ends exactly on the new one.
TEST(CXEffectFrames, EveryEffectGoesFromTheStartToTheDestination) {
    for (const EffectCase &c : everyEffect) {
        SCOPED_TRACE(c.name);
        Images images(200, 150);
        CXEffectFrames frames(c.effect, c.direction, images.from, images.to, images.frame);
        ASSERT_TRUE(frames.ready());
        frames.setZoom(100, 75, 0x00000000, 0x00ffffff);
        bool mixed = false;
        const uint32_t duration = 400;
        for (uint32_t t = 1; t < duration; ++t) {
            if (!frames.compose(t, duration)) continue;
            const uint32_t fresh = freshCount(images, 200, 150);
            if (fresh != 0 && fresh != 200 * 150) mixed = true;
        }
        // Plain and zoom never mix the pictures: plain has no steps, zoom
        // draws outlines over the old picture.
        EXPECT_EQ(mixed, c.effect != EFFECT_PLAIN && c.effect != EFFECT_ZOOM);
        ASSERT_TRUE(frames.compose(duration, duration));
        for (uint32_t y = 0; y < 150; ++y)
            for (uint32_t x = 0; x < 200; ++x) ASSERT_EQ(images.at(x, y), mark(1, x, y)) << x << "," << y;
    }
}

// Halfway through, each effect has the new picture where it should: the
// pixel at each probe comes from the picture and place given.
TEST(CXEffectFrames, HalfwayFramesPlaceBothPictures) {
    struct Probe {
        uint32_t x, y;
        uint32_t which, fromX, fromY;
    };
    struct Case {
        const char *name;
        uint16_t effect, direction;
        std::vector<Probe> probes;
    } cases[] = {
        // 200 x 150 at t = 1/2: horizontal extents 100, vertical 75.
        {"wipe up", EFFECT_WIPE, 0, {{5, 149, 1, 5, 149}, {5, 74, 0, 5, 74}, {5, 75, 1, 5, 75}}},
        {"wipe down", EFFECT_WIPE, DIRECTION_DOWN, {{5, 0, 1, 5, 0}, {5, 74, 1, 5, 74}, {5, 75, 0, 5, 75}}},
        {"wipe left", EFFECT_WIPE, DIRECTION_LEFT, {{199, 3, 1, 199, 3}, {99, 3, 0, 99, 3}, {100, 3, 1, 100, 3}}},
        {"wipe right", EFFECT_WIPE, DIRECTION_RIGHT, {{0, 3, 1, 0, 3}, {100, 3, 0, 100, 3}}},
        {"push left", EFFECT_PUSH, DIRECTION_LEFT, {{0, 3, 0, 100, 3}, {99, 3, 0, 199, 3}, {100, 3, 1, 0, 3}}},
        {"push right", EFFECT_PUSH, DIRECTION_RIGHT, {{0, 3, 1, 100, 3}, {100, 3, 0, 0, 3}}},
        {"push up", EFFECT_PUSH, DIRECTION_UP, {{4, 0, 0, 4, 75}, {4, 75, 1, 4, 0}}},
        {"push down", EFFECT_PUSH, 0, {{4, 0, 1, 4, 75}, {4, 75, 0, 4, 0}, {4, 149, 0, 4, 74}}},
        {"reveal left", EFFECT_REVEAL, DIRECTION_LEFT, {{0, 3, 0, 100, 3}, {100, 3, 1, 100, 3}}},
        {"reveal down", EFFECT_REVEAL, 0, {{4, 0, 1, 4, 0}, {4, 75, 0, 4, 0}}},
        {"scroll left", EFFECT_SCROLL, DIRECTION_LEFT, {{0, 3, 0, 0, 3}, {100, 3, 1, 0, 3}}},
        {"scroll down", EFFECT_SCROLL, 0, {{4, 0, 1, 4, 75}, {4, 75, 0, 4, 75}}},
        {"barn door open", EFFECT_BARN_DOOR, 0, {{100, 9, 1, 100, 9}, {50, 9, 1, 50, 9}, {49, 9, 0, 49, 9}, {0, 9, 0, 0, 9}}},
        {"barn door close", EFFECT_BARN_DOOR, DIRECTION_CLOSE, {{0, 9, 1, 0, 9}, {199, 9, 1, 199, 9}, {100, 9, 0, 100, 9}}},
        {"iris open", EFFECT_IRIS, DIRECTION_OPEN, {{100, 75, 1, 100, 75}, {0, 0, 0, 0, 0}}},
        {"iris close", EFFECT_IRIS, 0, {{100, 75, 0, 100, 75}, {0, 0, 1, 0, 0}}},
        {"venetian blinds", EFFECT_VENETIAN_BLINDS, 0, {{7, 0, 1, 7, 0}, {7, 31, 1, 7, 31}, {7, 32, 0, 7, 32}, {7, 64, 1, 7, 64}, {7, 127, 0, 7, 127}}},
        // 64 of 128 lines of sweep: the first colour of squares is full,
        // the other not begun.
        {"checkerboard", EFFECT_CHECKERBOARD, 0, {{0, 63, 1, 0, 63}, {64, 0, 0, 64, 0}, {64, 64, 1, 64, 64}, {0, 64, 0, 0, 64}}},
        // 75 rows of the old picture, every second row of it, at the top.
        {"shrink top", EFFECT_SHRINK, 0, {{3, 0, 0, 3, 0}, {3, 10, 0, 3, 20}, {3, 74, 0, 3, 148}, {3, 75, 1, 3, 75}}},
        {"shrink bottom", EFFECT_SHRINK, DIRECTION_BOTTOM, {{3, 74, 1, 3, 74}, {3, 75, 0, 3, 0}, {3, 76, 0, 3, 2}}},
        {"stretch center", EFFECT_STRETCH, DIRECTION_CENTER, {{3, 36, 0, 3, 36}, {3, 37, 1, 3, 0}, {3, 38, 1, 3, 2}, {3, 112, 0, 3, 112}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Images images(200, 150);
        CXEffectFrames frames(c.effect, c.direction, images.from, images.to, images.frame);
        ASSERT_TRUE(frames.compose(500, 1000));
        for (const Probe &p : c.probes)
            EXPECT_EQ(images.at(p.x, p.y), mark(p.which, p.fromX, p.fromY)) << p.x << "," << p.y;
    }
}

// The dissolve puts 16 frames whatever the number of steps; each phase
// changes a sixteenth of every row, and neighbouring rows change different
// columns.  The checkerboard puts one frame per line of its sweep.
TEST(CXEffectFrames, ImageEffectsPutOneFramePerStage) {
    struct Case {
        uint16_t effect;
        uint32_t duration;
        uint32_t frames;
    } cases[] = {{EFFECT_DISSOLVE, 1332, 16}, {EFFECT_DISSOLVE, 20, 16}, {EFFECT_CHECKERBOARD, 666, 128},
                 {EFFECT_VENETIAN_BLINDS, 400, 64}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.effect);
        Images images(160, 130);
        CXEffectFrames frames(c.effect, 0, images.from, images.to, images.frame);
        uint32_t composed = 0;
        for (uint32_t t = 0; t <= c.duration; ++t) composed += frames.compose(t, c.duration);
        EXPECT_EQ(composed, c.frames);
    }
    Images images(160, 4);
    CXEffectFrames dissolve(EFFECT_DISSOLVE, 0, images.from, images.to, images.frame);
    for (uint32_t phase = 1; phase < 16; ++phase) {
        ASSERT_TRUE(dissolve.compose(phase * 100, 1600));
        std::set<uint32_t> previousRow;
        for (uint32_t y = 0; y < 4; ++y) {
            std::set<uint32_t> freshColumns;
            for (uint32_t x = 0; x < 160; ++x)
                if (images.at(x, y) >> 24 == 1) freshColumns.insert(x % 16);
            EXPECT_EQ(freshColumns.size(), phase) << "row " << y;
            if (phase == 1 && y > 0) {
                EXPECT_NE(freshColumns, previousRow) << "row " << y;
            }
            previousRow = freshColumns;
        }
    }
}

// The zoom keeps at most five dashed outlines, their sizes multiples of 16,
// growing from the pointer outward or shrinking toward it.
TEST(CXEffectFrames, ZoomDrawsATrailOfFiveOutlines) {
    for (uint16_t direction : {uint16_t(0), uint16_t(DIRECTION_OUT)}) {
        SCOPED_TRACE(direction);
        Images images(300, 200);
        CXEffectFrames frames(EFFECT_ZOOM, direction, images.from, images.to, images.frame);
        frames.setZoom(150, 100, 0x00000000, 0x00ffffff);
        uint32_t drawn = 0;
        for (uint32_t t = 1; t < 1000; t += 7) {
            if (!frames.compose(t, 1000)) continue;
            ++drawn;
            // Outlines show as rows of the dash pixels along the pointer's
            // column; everything else is the old picture.
            uint32_t outlines = 0;
            for (uint32_t y = 0; y < 200; ++y) {
                const uint32_t pixel = images.at(150, y);
                if (pixel == 0 || pixel == 0x00ffffff) {
                    ++outlines;
                } else {
                    EXPECT_EQ(pixel, mark(0, 150, y));
                }
            }
            EXPECT_LE(outlines, 10u);  // a top and a bottom edge each
            EXPECT_GE(outlines, 2u);
        }
        EXPECT_GT(drawn, 5u);
    }
}

// Pictures of different sizes (a window partly off the screen, a card
// resized under the effect) are bounded by the smallest: nothing is read
// or written past a row, and the frame outside the bounds is untouched.
TEST(CXEffectFrames, CopiesAreBoundedByTheSmallerImage) {
    struct Case {
        uint16_t fromWidth, fromHeight, toWidth, toHeight;
    } cases[] = {{120, 90, 200, 150}, {200, 150, 120, 90}, {200, 40, 60, 150}, {1, 1, 200, 150}};
    for (const Case &c : cases) {
        for (const EffectCase &e : everyEffect) {
            SCOPED_TRACE(std::string(e.name) + " " + std::to_string(c.fromWidth) + "x" + std::to_string(c.fromHeight));
            Images images(c.fromWidth, c.fromHeight, c.toWidth, c.toHeight);
            CXEffectFrames frames(e.effect, e.direction, images.from, images.to, images.frame);
            ASSERT_TRUE(frames.ready());
            const uint32_t w = std::min(c.fromWidth, c.toWidth), h = std::min(c.fromHeight, c.toHeight);
            EXPECT_EQ(frames.width(), w);
            EXPECT_EQ(frames.height(), h);
            for (uint32_t t = 1; t <= 100; t += 9) frames.compose(t, 100);
            frames.compose(100, 100);
            EXPECT_EQ(images.at(w - 1, h - 1), mark(1, w - 1, h - 1));
            if (images.frame->width > w) {
                EXPECT_EQ(images.at(w, 0), 0xeeeeeeeeu);
            }
            if (images.frame->height > h) {
                EXPECT_EQ(images.at(0, h), 0xeeeeeeeeu);
            }
        }
    }
}

// Pixels of one and two bytes are copied whole; pictures whose pixels are
// not whole bytes, or differ in size, are refused (the effect then shows
// its destination at once).
TEST(CXEffectFrames, PixelSizes) {
    struct Case {
        uint16_t fromDepth, toDepth;
        bool ready;
    } cases[] = {{8, 8, true}, {16, 16, true}, {32, 32, true}, {1, 1, false}, {4, 4, false}, {16, 32, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.fromDepth) + "/" + std::to_string(c.toDepth));
        CXUIDC dc;
        CXDeviceImage *from = dc.createImage(c.fromDepth, 64, 40, true, 0x11, false, true);
        CXDeviceImage *to = dc.createImage(c.toDepth, 64, 40, true, 0x22, false, true);
        CXDeviceImage *frame = dc.createImage(c.toDepth, 64, 40, true, 0x33, false, true);
        CXEffectFrames frames(EFFECT_DISSOLVE, 0, from, to, frame);
        EXPECT_EQ(frames.ready(), c.ready);
        EXPECT_EQ(frames.compose(40, 40), c.ready);
        if (c.ready) {
            EXPECT_EQ(std::memcmp(frame->data, to->data, to->dataSize), 0);
        }
        dc.destroyImage(from);
        dc.destroyImage(to);
        dc.destroyImage(frame);
    }
}
