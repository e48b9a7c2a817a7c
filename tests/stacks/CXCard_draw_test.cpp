// How cards and groups draw: what they ask of a recording device (border
// only where the dirty area reaches it, the marquee, group titles), and the
// pixels a card leaves on a real X server at depths 8, 16 and 24 (its
// background colour, its pattern, its border, a control on it).
// gtest first: Xlib defines None, a name gtest uses.
#include <gtest/gtest.h>

#include "CXCard.h"
#include "CXControl.h"
#include "CXGroup.h"
#include "CXStack.h"

#include "CXCodes.h"
#include "CXDispatch.h"
#include "CXFontList.h"
#include "CXGlobals.h"
#include "CXOsProcess.h"
#include "CXPixmapCache.h"
#include "CXRecordingDC.h"
#include "CXScreenDC.h"
#include "CXStartup.h"
#include "CXTextStyle.h"
#include "CXXvfb.h"
#include "../platform/CXOpenScreen.h"

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

namespace {

// A control that fills its rectangle in its background slot.
class Box : public CXControl {
public:
    explicit Box(CXRect where) {
        static uint32_t nextId = 100;
        id = nextId++;
        rect = where;
        flags |= OF_VISIBLE;
    }
    ChunkType getType() const override { return CT_GRAPHIC; }
    const char *getTypeName() const override { return "graphic"; }
    void draw(CXDC &dc, const CXRect &) override {
        setDrawingColor(dc, 1, false, false);
        dc.fillRect(rect);
    }
    CXControl *clone(bool, uint16_t) override { return new Box(*this); }
};

struct CardOnStack {
    CardOnStack(uint16_t width, uint16_t height) {
        card = new CXCard;
        stack.addCard(card);
        card->setSize(width, height);
    }
    template <class T> T *place(T *control) {
        stack.appendControl(control);
        control->setOwner(card);
        card->appendControl(control, false);
        return control;
    }
    CXStack stack;
    CXCard *card = nullptr;
};

bool has(const std::string &text, const std::string &line) {
    return ("\n" + text + "\n").find("\n" + line + "\n") != std::string::npos;
}

} // namespace

// The background fills the dirty area, controls draw bottom to top, the
// border is drawn (clipped to the area) only when the area reaches its band
// and the device wants it, and the marquee shows while one is in progress.
TEST(CXCardDraw, WhatACardAsksOfTheDevice) {
    struct Case {
        const char *what;
        bool showBorder, threeD, wants, marquee;
        CXRect dirty;
        bool border; // an outline of the border is drawn
    } const cases[] = {
        {"no border", false, false, true, false, {0, 0, 100, 80}, false},
        {"border, whole card", true, false, true, false, {0, 0, 100, 80}, true},
        {"border, area in the middle", true, false, true, false, {30, 30, 20, 20}, false},
        {"border, area at the right edge", true, false, true, false, {80, 30, 19, 20}, true},
        {"border, area at the bottom edge", true, false, true, false, {30, 60, 10, 19}, true},
        {"border, device without borders", true, false, false, false, {0, 0, 100, 80}, false},
        {"3-D border", true, true, true, false, {0, 0, 100, 80}, true},
        {"marquee", false, false, true, true, {0, 0, 100, 80}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CardOnStack s(100, 80);
        s.place(new Box({10, 10, 20, 20}));
        s.place(new Box({15, 15, 20, 20}));
        s.card->setFlag(c.showBorder, OF_SHOW_BORDER);
        s.card->setFlag(c.threeD, OF_3D);
        s.card->setState(c.marquee, CS_MARQUEE);
        marqueeRect = CXRect{5, 6, 7, 8};
        s.card->open();
        CXRecordingDC dc;
        dc.depth = 24;
        dc.cardBorders = c.wants;
        s.card->draw(dc, c.dirty);
        const std::string text = dc.text();
        const std::string area = std::to_string(c.dirty.x) + "," + std::to_string(c.dirty.y) + "," +
                                 std::to_string(c.dirty.width) + "," + std::to_string(c.dirty.height);
        EXPECT_EQ(dc.lines.front(), "beginCard 0,0,100,80");
        EXPECT_EQ(dc.lines.back(), "endCard");
        EXPECT_TRUE(has(text, "fillRect " + area)) << text;
        const size_t first = text.find("fillRect 10,10,20,20"), second = text.find("fillRect 15,15,20,20");
        if (c.dirty.width == 100) {
            EXPECT_NE(first, std::string::npos);
            EXPECT_LT(first, second) << "bottom control first";
        }
        const bool outlined = text.find("fillRects") != std::string::npos ||
                              text.find("drawRect 0,0,100,80") != std::string::npos ||
                              text.find("drawSegments") != std::string::npos;
        EXPECT_EQ(outlined, c.border) << text;
        if (c.border) {
            EXPECT_TRUE(has(text, "setClip " + area)) << text;
        }
        EXPECT_EQ(has(text, "drawRect 5,6,7,8"), c.marquee) << text;
        EXPECT_EQ(has(text, "setLineAttributes 0 2 1 2"), c.marquee);
        EXPECT_EQ(has(text, "setDashes 0 4,4"), c.marquee);
        if (c.marquee) {
            EXPECT_GT(text.find("setLineAttributes 0 0 1 2"), text.find("drawRect 5,6,7,8")) << "solid again after";
        }
        EXPECT_TRUE(s.card->getFlag(OF_OPAQUE));
        s.card->close();
    }
}

// A group: its background when opaque, its children inside the content
// area, then the frame: a titled frame of borderWidth / 2 passes with the
// title on it, or a plain border, clipped to the dirty area.
TEST(CXCardDraw, WhatAGroupAsksOfTheDevice) {
    struct Case {
        const char *what;
        bool opaque, showName, showBorder, threeD;
        const char *label;
        size_t polylines, segmentSeries; // drawLines and drawSegments calls
        bool plainBorder, title;
    } const cases[] = {
        {"plain", false, false, false, false, "", 0, 0, false, false},
        {"opaque with border", true, false, true, false, "", 0, 0, true, false},
        {"titled, no border", false, true, false, false, "Tools", 0, 0, false, true},
        {"titled with border", false, true, true, false, "Tools", 2, 0, false, true},
        {"titled with 3-D border", false, true, true, true, "Tools", 2, 2, false, true},
        {"name shown without label uses the name", false, true, true, false, "", 2, 0, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CardOnStack s(200, 200);
        CXGroup *group = new CXGroup;
        group->setId(90);
        group->setName("Panel");
        Box *child = new Box({20, 40, 10, 10});
        group->appendControl(child);
        s.place(group);
        group->setBorderWidth(4);
        group->setFlag(c.opaque, OF_OPAQUE);
        group->setFlag(c.showName, GF_SHOW_NAME);
        group->setFlag(c.showBorder, OF_SHOW_BORDER);
        group->setFlag(c.threeD, OF_3D);
        if (*c.label) group->setPropertyFromText(P_LABEL, CXTextSpan(c.label));
        s.card->open();
        CXRecordingDC dc;
        dc.depth = 24;
        group->draw(dc, CXRect{0, 0, 200, 200});
        const std::string text = dc.text();
        auto count = [&](const std::string &prefix) {
            size_t n = 0;
            for (const std::string &line : dc.lines) n += line.rfind(prefix, 0) == 0;
            return n;
        };
        const CXRect g = group->getRect(), in = child->getRect();
        auto str = [](const CXRect &r) {
            return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
                   std::to_string(r.height);
        };
        EXPECT_EQ(has(text, "fillRect " + str(g)), c.opaque) << text;
        EXPECT_TRUE(has(text, "fillRect " + str(in))) << "the child";
        EXPECT_EQ(count("drawLines"), c.polylines) << text;
        EXPECT_EQ(count("drawSegments"), c.segmentSeries) << text;
        EXPECT_EQ(count("fillRects") + count("drawRect") > 0, c.plainBorder) << text;
        const std::string title = *c.label ? c.label : "Panel";
        // The title box starts at left + 6 + borderWidth; its text 2 further,
        // on the baseline top + borderWidth / 2 - 2 + ascent.
        int16_t ascent = 0, descent = 0;
        group->getFontMetrics(ascent, descent);
        const std::string at = "drawText " + std::to_string(g.x + 6 + 4 + 2) + "," +
                               std::to_string(g.y + 2 - 2 + ascent) + " " + title;
        EXPECT_EQ(has(text, at), c.title) << text;
        if (c.polylines > 0) { // the frame starts and ends at the title box
            const std::string left = "drawLines " + std::to_string(g.x + 10) + "," + std::to_string(g.y + ascent / 2);
            EXPECT_NE(text.find(left), std::string::npos) << text;
        }
        EXPECT_EQ(dc.lines.back(), "clearClip");
        s.card->close();
    }
}

namespace {

// Patterns for the pixel test: image ids name 2 x 2 checkerboards of two
// colours made on the screen.
CXColor patternInk{0, 0, 0, 65535, 7};
CXColor patternPaper{0, 65535, 65535, 0, 7};

CXImage *anyImage(CXObject *, uint32_t id) { return id == 500 ? reinterpret_cast<CXImage *>(&patternInk) : nullptr; }

CXPixmap lastPattern = 0;

bool checkerboard(CXImage *, CXPixmap &pixmap, std::vector<CXColor> &colours) {
    pixmap = lastPattern = screen->createPixmap(2, 2, 0);
    if (!pixmap) return false;
    screen->setDrawable(pixmap, 0);
    screen->allocColor(patternInk);
    screen->allocColor(patternPaper);
    screen->setForeground(patternPaper);
    screen->fillRect(CXRect{0, 0, 2, 2});
    screen->setForeground(patternInk);
    screen->fillRect(CXRect{0, 0, 1, 1});
    screen->fillRect(CXRect{1, 1, 1, 1});
    colours = {patternInk, patternPaper};
    return true;
}

// Puts the engine's screen and pixmap cache in place for one test.  With a
// screen, sending a message arms the engine's interval timer, whose signal
// the engine's start-up would catch: here it is ignored.
struct EngineDisplay {
    explicit EngineDisplay(CXUIDC *device) : savedScreen(screen), savedCache(pixmapCache) {
        savedAlarm = std::signal(SIGALRM, SIG_IGN);
        screen = device;
        pixmapCache = &cache;
        cache.setSource(CXPatternSource{anyImage, checkerboard});
    }
    ~EngineDisplay() {
        osSetTimer(0);
        std::signal(SIGALRM, savedAlarm);
        screen = savedScreen;
        pixmapCache = savedCache;
    }
    void (*savedAlarm)(int);
    CXUIDC *savedScreen;
    CXPixmapCache *savedCache;
    CXPixmapCache cache;
};

} // namespace

// A card with a background colour, a border and a control, drawn into a
// pixmap on the server; then with a pattern instead of the colour, and a
// redraw of a small area changing only that area.
TEST(CXCardDraw, ACardsPixelsOnTheServer) {
    for (const char *spec : {"120x100x8", "120x100x16", "120x100x24"}) {
        SCOPED_TRACE(spec);
        CXOpenScreen<> s(spec);
        NEED_SCREEN(s);
        EngineDisplay engine(&s.dc);
        CardOnStack c(100, 80);
        Box *box = c.place(new Box({20, 30, 10, 5}));
        ASSERT_TRUE(box->setColorFromText(1, "0,255,0"));
        ASSERT_TRUE(c.card->setColorFromText(1, "255,0,0"));
        ASSERT_TRUE(c.card->setColorFromText(3, "0,0,0"));
        c.card->setFlag(true, OF_SHOW_BORDER);
        c.card->setFlag(false, OF_3D);
        c.card->setBorderWidth(2);
        c.card->open();
        CXColor red{0, 65535, 0, 0, 7}, green{0, 0, 65535, 0, 7}, black{0, 0, 0, 0, 7};
        for (CXColor *colour : {&red, &green, &black}) s.dc.allocColor(*colour);
        CXPixmap window = s.dc.createPixmap(100, 80, 0);
        ASSERT_NE(window, 0u);
        s.dc.setDrawable(window, 0);
        c.card->draw(s.dc, CXRect{0, 0, 100, 80});
        CXDeviceImage *image = s.dc.getImage(window, 0, 0, 100, 80);
        ASSERT_NE(image, nullptr);
        struct Probe {
            int x, y;
            uint32_t pixel;
        } const probes[] = {{0, 0, black.pixel},  {1, 1, black.pixel}, {99, 79, black.pixel}, {98, 40, black.pixel},
                            {2, 2, red.pixel},    {97, 77, red.pixel}, {50, 50, red.pixel},   {20, 30, green.pixel},
                            {29, 34, green.pixel}, {30, 35, red.pixel}};
        for (const Probe &p : probes)
            EXPECT_EQ(s.dc.getImagePixel(image, p.x, p.y), p.pixel) << p.x << "," << p.y;
        s.dc.destroyImage(image);

        // In 3-D the top and left edges are light, the others dark.
        c.card->setFlag(true, OF_3D);
        c.card->draw(s.dc, CXRect{0, 0, 100, 80});
        image = s.dc.getImage(window, 0, 0, 100, 80);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(s.dc.getImagePixel(image, 0, 40), s.dc.getWhite().pixel);
        EXPECT_EQ(s.dc.getImagePixel(image, 50, 1), s.dc.getWhite().pixel);
        EXPECT_EQ(s.dc.getImagePixel(image, 99, 40), black.pixel);
        EXPECT_EQ(s.dc.getImagePixel(image, 50, 78), black.pixel);
        EXPECT_NE(s.dc.getWhite().pixel, black.pixel);
        s.dc.destroyImage(image);

        // The pattern replaces the colour: a checkerboard from the card's origin.
        ASSERT_TRUE(c.card->setPatternFromText(1, "500"));
        EXPECT_EQ(engine.cache.size(), 1u);
        s.dc.setDrawable(window, 0);
        c.card->draw(s.dc, CXRect{40, 40, 10, 10});
        image = s.dc.getImage(window, 0, 0, 100, 80);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(s.dc.getImagePixel(image, 40, 40), patternInk.pixel);
        EXPECT_EQ(s.dc.getImagePixel(image, 41, 40), patternPaper.pixel);
        EXPECT_EQ(s.dc.getImagePixel(image, 41, 41), patternInk.pixel);
        EXPECT_EQ(s.dc.getImagePixel(image, 49, 48), patternPaper.pixel);
        EXPECT_EQ(s.dc.getImagePixel(image, 50, 50), red.pixel) << "outside the area nothing changed";
        EXPECT_EQ(s.dc.getImagePixel(image, 39, 40), red.pixel);
        s.dc.destroyImage(image);
        c.card->close();
        EXPECT_EQ(engine.cache.size(), 0u) << "the pattern is given back when the card closes";
        uint16_t w = 0, h = 0, d = 0;
        EXPECT_FALSE(s.dc.getPixmapGeometry(lastPattern, w, h, d)) << "and its pixmap freed on the server";
        s.dc.freePixmap(window);
    }
}

namespace {

// Fonts "loaded" without a display: the ascent is the size less 2, the
// descent a quarter of the size.
void sizedFont(const std::string &, uint16_t &size, uint16_t, CXFont &font) {
    font.ascent = int16_t(size - 2);
    font.descent = int16_t(size / 4);
}

// The dispatcher whose font list loads the fonts, and the font server it
// loads them through, for one test.
struct FontsLoadedBy {
    explicit FontsLoadedBy(void (*load)(const std::string &, uint16_t &, uint16_t, CXFont &))
        : saved(fontServer), savedDispatcher(dispatcher) {
        if (load) {
            fontServer = CXFontServer{};
            fontServer.load = load;
        }
        dispatcher = new CXDispatch;
    }
    ~FontsLoadedBy() {
        delete dispatcher;
        dispatcher = savedDispatcher;
        fontServer = saved;
    }
    CXFontServer saved;
    CXDispatch *savedDispatcher;
};

// The group fits round its child, wide enough for the frame to run on
// past the title.
CXGroup *titledGroup(CardOnStack &s, uint16_t borderWidth) {
    CXGroup *group = new CXGroup;
    group->setId(91);
    group->setName("Panel");
    group->appendControl(new Box({20, 60, 160, 10}));
    s.place(group);
    group->setBorderWidth(borderWidth);
    group->setFlag(true, GF_SHOW_NAME);
    group->setFlag(true, OF_SHOW_BORDER);
    group->setFlag(false, OF_3D);
    return group;
}

} // namespace

// The title is set in the group's effective font (the first of the group,
// its card and its stack with a font of its own): the text's baseline and
// the frame's top follow that font's ascent.
TEST(CXCardDraw, AGroupTitleIsSetAndMeasuredInItsEffectiveFont) {
    FontsLoadedBy fonts(sizedFont);
    struct Case {
        const char *what;
        const char *owner; // which object has the font
        const char *font;
        uint16_t size;
    } const cases[] = {
        {"the top's", "", "helvetica", 14},
        {"the stack's", "stack", "times", 24},
        {"the card's", "card", "courier", 18},
        {"its own", "group", "lucida", 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CardOnStack s(200, 200);
        CXGroup *group = titledGroup(s, 4);
        const std::string owner = c.owner;
        CXObject *source = owner == "stack" ? static_cast<CXObject *>(&s.stack)
                           : owner == "card" ? static_cast<CXObject *>(s.card)
                           : owner == "group" ? static_cast<CXObject *>(group) : nullptr;
        if (source) {
            source->setFontIndex(s.stack.findOrAddFont(CXTextSpan(c.font), c.size, TS_PLAIN));
            source->setFlag(true, OF_HAS_FONT);
        }
        s.card->open();
        CXRecordingDC dc;
        dc.depth = 24;
        group->draw(dc, CXRect{0, 0, 200, 200});
        const std::string text = dc.text();
        const CXRect g = group->getRect();
        const int ascent = c.size - 2;
        EXPECT_TRUE(has(text, "setFont " + std::string(c.font) + " " + std::to_string(c.size) + " 85")) << text;
        EXPECT_TRUE(has(text, "drawText " + std::to_string(g.x + 12) + "," + std::to_string(g.y + ascent) + " Panel"))
            << text;
        const std::string frame = "drawLines " + std::to_string(g.x + 10) + "," + std::to_string(g.y + ascent / 2);
        EXPECT_NE(text.find(frame), std::string::npos) << text;
        s.card->close();
    }
}

// On the server the title's font is an X font: its ascent places the
// frame's top line, and the title's glyphs are drawn in the title box.
TEST(CXCardDraw, AGroupTitleInALoadedXFont) {
    CXOpenScreen<> s("240x160x24");
    NEED_SCREEN(s);
    EngineDisplay engine(&s.dc);
    FontsLoadedBy fonts(nullptr);
    CardOnStack c(200, 120);
    CXGroup *group = titledGroup(c, 2);
    c.card->setFlag(false, OF_SHOW_BORDER);
    group->setFontIndex(c.stack.findOrAddFont(CXTextSpan("helvetica"), 24, TS_PLAIN));
    group->setFlag(true, OF_HAS_FONT);
    ASSERT_TRUE(c.card->setColorFromText(1, "255,255,255"));
    ASSERT_TRUE(group->setColorFromText(0, "0,0,0"));
    ASSERT_TRUE(group->setColorFromText(3, "0,0,0"));
    c.card->open();
    CXFont *font = group->getFont();
    ASSERT_NE(font, nullptr);
    ASSERT_NE(font->fontStruct, nullptr) << "an X font was loaded";
    int16_t ascent = 0, descent = 0;
    group->getFontMetrics(ascent, descent);
    EXPECT_EQ(ascent, font->ascent);
    EXPECT_GT(ascent, 12) << "a 24-pixel request loads a font larger than the default";

    CXPixmap window = s.dc.createPixmap(200, 120, 0);
    ASSERT_NE(window, 0u);
    s.dc.setDrawable(window, 0);
    c.card->draw(s.dc, CXRect{0, 0, 200, 120});
    CXDeviceImage *image = s.dc.getImage(window, 0, 0, 200, 120);
    ASSERT_NE(image, nullptr);
    CXColor black{0, 0, 0, 0, 7};
    s.dc.allocColor(black);
    const CXRect g = group->getRect();
    const int right = g.x + g.width - 4, top = g.y + ascent / 2;
    EXPECT_EQ(s.dc.getImagePixel(image, right, top), black.pixel) << "the frame's top at half the ascent";
    EXPECT_NE(s.dc.getImagePixel(image, right, top - 1), black.pixel);
    EXPECT_NE(s.dc.getImagePixel(image, right, top + 1), black.pixel);
    // Ink in the title box, and none in its columns above it.
    const int boxLeft = g.x + 6 + 2 + 2, boxTop = g.y + 1 - 2;
    const uint16_t width = s.dc.textWidth(font, "Panel", 5);
    int inked = 0, above = 0;
    for (int x = boxLeft; x < boxLeft + width && x < 200; ++x) {
        for (int y = std::max(0, boxTop); y < boxTop + ascent + descent && y < 120; ++y)
            inked += s.dc.getImagePixel(image, x, y) == black.pixel;
        for (int y = 0; y < boxTop; ++y) above += s.dc.getImagePixel(image, x, y) == black.pixel;
    }
    EXPECT_GT(inked, 20);
    EXPECT_EQ(above, 0);
    s.dc.destroyImage(image);
    s.dc.freePixmap(window);
    c.card->close();
}
