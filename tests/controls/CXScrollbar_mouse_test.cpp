// A scrollbar under the mouse and the keyboard: what each part does when
// clicked, the auto-repeat of a held arrow and how it ends (release, a
// release the engine never saw, the scrollbar closed by a handler), thumb
// drags and the middle button's jump, the keys, and what the drawing puts
// where on the recording device.
#include "CXScrollbar.h"

#include "CXEvalContext.h"
#include "CXField.h"
#include "CXGeometry.h"
#include "CXGlobalProperties.h"
#include "CXGlobals.h"
#include "CXPropertyCodes.h"
#include "CXRecordingDC.h"
#include "CXStack.h"
#include "CXTools.h"
#include "CXUIDC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Notes every scrollbar and mouse message with the value at that moment;
// a handler's answer can be chosen per message, and one message can close
// the scrollbar.
class Listening : public CXScrollbar {
public:
    struct Heard {
        std::string name;
        double value;
    };
    std::vector<Heard> heard;
    std::map<std::string, ExecStatus> answers;
    std::string closeOn;
    std::vector<CXRect> redrawn;

    void redrawRect(const CXRect &area, bool now) override {
        redrawn.push_back(area);
        CXScrollbar::redrawRect(area, now);
    }

    ExecStatus handleMessage(uint16_t, CXTextSpan name, CXArgNode *, bool, bool) override {
        const std::string message(name.view());
        if (message == "mouseMove" || message == "mouseEnter" || message == "mouseLeave") return ES_NOT_HANDLED;
        heard.push_back({message, getThumbPosition()});
        if (message == closeOn) close();
        auto answer = answers.find(message);
        return answer == answers.end() ? ES_NOT_HANDLED : answer->second;
    }
    std::string names() const {
        std::string out;
        for (const Heard &h : heard) out += (out.empty() ? "" : " ") + h.name;
        return out;
    }
};

// An open horizontal scrollbar 200 x 20 at the origin with a border of 2,
// range 0 to 1000, thumb 100, line 10, page 100, at 500: its thumb runs
// from x 100 to 116, its arrows end at 19 and start at 181.
class ScrollbarMouse : public testing::Test {
protected:
    CXStack stack;
    Listening bar;
    uint32_t savedTool = currentTool;
    uint16_t savedButtons = buttonState;
    uint16_t savedModifiers = modifierState;
    uint16_t savedLook = lookAndFeel;

    void SetUp() override {
        currentTool = T_BROWSE;
        buttonState = 0;
        modifierState = 0;
        lookAndFeel = LF_MOTIF;
        bar.setOwner(&stack);
        bar.setFlag(false, OF_TRAVERSAL);
        bar.setRect(CXRect{0, 0, 200, 20});
        set(P_ENDVALUE, "1000");
        set(P_THUMBSIZE, "100");
        set(P_LINEINCREMENT, "10");
        set(P_PAGEINCREMENT, "100");
        set(P_THUMBPOSITION, "500");
        bar.open();
        bar.heard.clear();
    }
    void TearDown() override {
        bar.close();
        currentTool = savedTool;
        buttonState = savedButtons;
        modifierState = savedModifiers;
        lookAndFeel = savedLook;
        scrollbarMode = SP_NONE;
    }
    void set(PropertyCode code, const char *value) {
        CXEvalContext context;
        context.setText(CXTextSpan(value));
        bar.setProperty(0, code, context, CXTextSpan(), CXTextSpan());
    }
    void press(int16_t x, uint16_t button = 1) {
        bar.onMouseMove(x, 10);
        bar.onMouseDown(button);
    }
    void click(int16_t x) {
        press(x);
        bar.onMouseUp(1);
    }
};

// Installs a plain display for the timers and puts the old one back.
struct DisplayScope {
    CXUIDC display;
    CXUIDC *saved = screen;
    DisplayScope() { screen = &display; }
    ~DisplayScope() { screen = saved; }
    size_t timersOf(const CXObject *target) const {
        size_t n = 0;
        for (size_t i = 0; i < display.pendingCount(); ++i)
            if (display.pendingAt(i).target == target) ++n;
        return n;
    }
};

// Repeats every millisecond for one test.
struct FastRepeat {
    uint16_t delay = repeatDelay;
    uint16_t rate = repeatRate;
    FastRepeat() { repeatDelay = repeatRate = 1; }
    ~FastRepeat() {
        repeatDelay = delay;
        repeatRate = rate;
    }
};

}  // namespace

TEST_F(ScrollbarMouse, AClickOnEachPartStepsOnceAndSaysWhat) {
    struct Case {
        const char *what;
        int16_t x;
        bool shift;
        double value;
        const char *messages;
    } cases[] = {
        {"decrement arrow", 5, false, 490, "mouseDown scrollbarLineDec scrollbarDrag mouseUp"},
        {"increment arrow", 195, false, 510, "mouseDown scrollbarLineInc scrollbarDrag mouseUp"},
        {"page before the thumb", 50, false, 410, "mouseDown scrollbarPageDec scrollbarDrag mouseUp"},
        {"page after the thumb", 150, false, 590, "mouseDown scrollbarPageInc scrollbarDrag mouseUp"},
        {"Shift on the decrement arrow", 5, true, 0, "mouseDown scrollbarBeginning scrollbarDrag mouseUp"},
        {"Shift on the increment arrow", 195, true, 900, "mouseDown scrollbarEnd scrollbarDrag mouseUp"},
        {"the thumb", 108, false, 500, "mouseDown mouseUp"},
    };
    for (const Case &c : cases) {
        set(P_THUMBPOSITION, "500");
        bar.heard.clear();
        modifierState = c.shift ? MS_SHIFT : 0;
        click(c.x);
        EXPECT_EQ(bar.getThumbPosition(), c.value) << c.what;
        EXPECT_EQ(bar.names(), c.messages) << c.what;
        EXPECT_EQ(scrollbarMode, SP_NONE) << c.what;
        EXPECT_FALSE(bar.getStateBit(CS_PRESSED | SS_DRAGGING)) << c.what;
    }
}

TEST_F(ScrollbarMouse, TheBeginningIsTheStartOfTheRangeEvenWhenZeroLiesInside) {
    set(P_STARTVALUE, "-100");
    set(P_ENDVALUE, "100");
    set(P_THUMBSIZE, "10");
    set(P_THUMBPOSITION, "40");
    modifierState = MS_SHIFT;
    click(5);
    EXPECT_EQ(bar.getThumbPosition(), -100);
    set(P_THUMBPOSITION, "40");
    modifierState = 0;
    bar.onKeyDown(CXTextSpan(), 0xff50); // Home
    EXPECT_EQ(bar.getThumbPosition(), -100);
}

TEST_F(ScrollbarMouse, AHandledMouseDownOrAProgressBarStepsNothing) {
    bar.answers["mouseDown"] = ES_NORMAL;
    click(195);
    EXPECT_EQ(bar.getThumbPosition(), 500);
    EXPECT_EQ(bar.names(), "mouseDown mouseUp");

    bar.answers.clear();
    bar.heard.clear();
    set(P_STYLE, "progress");
    bar.heard.clear();
    bar.onMouseMove(195, 10);
    EXPECT_FALSE(bar.onMouseDown(1));
    EXPECT_EQ(bar.getThumbPosition(), 500);
    EXPECT_EQ(bar.names(), "mouseDown");
    EXPECT_EQ(scrollbarMode, SP_NONE);
}

TEST_F(ScrollbarMouse, AHeldArrowRepeatsUntilTheReleaseAndAtTheEndKeepsSaying) {
    DisplayScope display;
    FastRepeat fast;
    set(P_THUMBPOSITION, "880");
    bar.heard.clear();
    buttonState = 1;
    press(195);
    EXPECT_EQ(display.timersOf(&bar), 1u);
    display.display.wait(0.08, true, false);
    // 890, 900, and then the end again and again.
    EXPECT_EQ(bar.getThumbPosition(), 900);
    size_t steps = 0;
    for (const Listening::Heard &h : bar.heard)
        if (h.name == "scrollbarLineInc") ++steps;
    EXPECT_GE(steps, 4u);
    EXPECT_EQ(bar.heard.back().value, 900);

    bar.onMouseUp(1);
    bar.heard.clear();
    display.display.wait(0.03, true, false);
    EXPECT_EQ(bar.names(), "");
    EXPECT_EQ(display.timersOf(&bar), 0u);
}

// The button is no longer held but no release arrived: the next tick ends
// the press instead of stepping on.
TEST_F(ScrollbarMouse, ALostReleaseEndsTheRepeatAtTheNextTick) {
    DisplayScope display;
    FastRepeat fast;
    buttonState = 1;
    press(5);
    EXPECT_EQ(bar.getThumbPosition(), 490);
    buttonState = 0;
    display.display.wait(0.03, true, false);
    EXPECT_EQ(bar.getThumbPosition(), 490);
    EXPECT_FALSE(bar.getStateBit(CS_PRESSED));
    EXPECT_EQ(scrollbarMode, SP_NONE);
    EXPECT_EQ(display.timersOf(&bar), 0u);
}

TEST_F(ScrollbarMouse, AScrollbarClosedByItsHandlerStopsRepeating) {
    DisplayScope display;
    FastRepeat fast;
    buttonState = 1;
    bar.closeOn = "scrollbarLineInc";
    press(195);
    EXPECT_EQ(bar.getOpenCount(), 0u);
    bar.heard.clear();
    display.display.wait(0.03, true, false);
    EXPECT_EQ(bar.names(), "");
    EXPECT_EQ(display.timersOf(&bar), 0u);
    bar.open();
}

TEST_F(ScrollbarMouse, APageRepeatStopsOnceTheThumbPassedThePointer) {
    DisplayScope display;
    FastRepeat fast;
    buttonState = 1;
    press(150);
    display.display.wait(0.05, true, false);
    // Each step puts the thumb further: 590 at 115, 680 at 130, 770 at
    // 145, and 860 at 159, past the pointer at 150.
    EXPECT_EQ(bar.getThumbPosition(), 860);
    EXPECT_EQ(scrollbarMode, SP_NONE);
    EXPECT_TRUE(bar.getStateBit(CS_PRESSED));
    bar.onMouseUp(1);
}

TEST_F(ScrollbarMouse, DragsAndJumpsFollowThePointer) {
    press(108);
    EXPECT_TRUE(bar.getStateBit(SS_DRAGGING));
    bar.onMouseMove(141, 10);
    // 33 pixels of a 161-pixel track (200 less both arrows, plus one).
    EXPECT_NEAR(bar.getThumbPosition(), 500 + 1000.0 * 33 / 161, 1e-9);
    bar.onMouseMove(400, 10);
    EXPECT_EQ(bar.getThumbPosition(), 900);
    bar.heard.clear();
    bar.onMouseUp(1);
    EXPECT_EQ(bar.names(), "mouseRelease");
    EXPECT_FALSE(bar.getStateBit(SS_DRAGGING));

    // The middle button puts the thumb's middle under the pointer.
    bar.heard.clear();
    press(100, 2);
    EXPECT_NEAR(bar.getThumbPosition(), -50 + 1000.0 * (100 - 19) / (200 - 38), 1e-9);
    EXPECT_EQ(bar.names(), "mouseDown scrollbarDrag");
    bar.onMouseUp(2);
}

// The release says "mouseUp" only while the pointer is over the scrollbar,
// whatever part the press was on.
TEST_F(ScrollbarMouse, AReleaseAwayFromTheScrollbarIsAMouseRelease) {
    struct Case {
        const char *what;
        int16_t x;
        uint16_t button;
        std::vector<CXPoint> moves;
        const char *last;
    } cases[] = {
        {"an arrow, left to the right", 195, 1, {{300, 10}}, "mouseRelease"},
        {"an arrow, left below and back", 195, 1, {{195, 60}, {190, 10}}, "mouseUp"},
        {"a page area, left below", 150, 1, {{150, 60}}, "mouseRelease"},
        {"an arrow, held still", 5, 1, {}, "mouseUp"},
        {"the right button, left above", 100, 3, {{100, -5}}, "mouseRelease"},
        {"the thumb, dragged away", 108, 1, {{108, 60}}, "mouseRelease"},
    };
    for (const Case &c : cases) {
        set(P_THUMBPOSITION, "500");
        press(c.x, c.button);
        for (const CXPoint &p : c.moves) bar.onMouseMove(p.x, p.y);
        bar.heard.clear();
        bar.onMouseUp(c.button);
        EXPECT_EQ(bar.names(), c.last) << c.what;
        EXPECT_FALSE(bar.getStateBit(CS_PRESSED | SS_DRAGGING)) << c.what;
    }
}

TEST_F(ScrollbarMouse, KeysStepByLinesAndWholePages) {
    struct Case {
        uint32_t keysym;
        double value;
        const char *message;
    } cases[] = {
        {0xff50, 0, "scrollbarBeginning"}, {0xff51, 490, "scrollbarLineDec"}, {0xff52, 490, "scrollbarLineDec"},
        {0xff53, 510, "scrollbarLineInc"}, {0xff54, 510, "scrollbarLineInc"}, {0xff55, 400, "scrollbarPageDec"},
        {0xff56, 600, "scrollbarPageInc"}, {0xff57, 900, "scrollbarEnd"},
    };
    for (const Case &c : cases) {
        set(P_THUMBPOSITION, "500");
        bar.heard.clear();
        EXPECT_TRUE(bar.onKeyDown(CXTextSpan(), c.keysym));
        EXPECT_EQ(bar.getThumbPosition(), c.value) << c.message;
        // The key messages come first.
        const std::string names = bar.names();
        const std::string tail = std::string(c.message) + " scrollbarDrag mouseUp";
        EXPECT_EQ(names.compare(0, 11, "rawKeyDown "), 0) << names;
        ASSERT_GE(names.size(), tail.size());
        EXPECT_EQ(names.substr(names.size() - tail.size()), tail) << names;
    }
    set(P_THUMBPOSITION, "500");
    bar.heard.clear();
    EXPECT_FALSE(bar.onKeyDown(CXTextSpan("a"), 'a'));
    EXPECT_EQ(bar.getThumbPosition(), 500);
}

TEST_F(ScrollbarMouse, ADoubleClickOnAnArrowStepsTwice) {
    press(195);
    bar.onMouseUp(1);
    bar.onDoubleDown(1);
    bar.onDoubleUp(1);
    EXPECT_EQ(bar.getThumbPosition(), 520);
}

// Outside the Motif look the value of a horizontal bar is written across
// the bottom of the bar, wider than the thumb: a new value redraws those
// rows over the whole width, so no piece of the old text stays.
TEST_F(ScrollbarMouse, ANewValueRedrawsTheRowsOfTheOldValueText) {
    set(P_SHOWVALUE, "true");
    int16_t ascent = 0, descent = 0;
    bar.getFontMetrics(ascent, descent);
    const CXRect textRows{0, int16_t(20 - ascent - descent), 200, uint16_t(ascent + descent)};
    for (uint16_t look : {LF_PM, LF_MACINTOSH, uint16_t(4)}) {
        lookAndFeel = look;
        set(P_THUMBPOSITION, "500");
        bar.redrawn.clear();
        set(P_THUMBPOSITION, "600");
        // The whole-rect redraw after a property change would hide it:
        // only the redraws of the value's change count.
        ASSERT_GE(bar.redrawn.size(), 2u) << look;
        bar.redrawn.pop_back();
        bool covered = false;
        for (const CXRect &r : bar.redrawn) covered = covered || rectIsWithin(textRows, r);
        EXPECT_TRUE(covered) << "look " << look;
    }
}

// An owner moving the thumb of a scrollbar that shows its value redraws
// the text with it in every look; otherwise only the two thumb places.
TEST_F(ScrollbarMouse, MovingTheThumbRedrawsTheValueTextInEveryLook) {
    for (bool showValue : {false, true}) {
        set(P_SHOWVALUE, showValue ? "true" : "false");
        for (uint16_t look : {LF_MOTIF, LF_PM, LF_MACINTOSH, uint16_t(4)}) {
            for (const CXRect &r : {CXRect{0, 0, 200, 20}, CXRect{0, 0, 60, 200}}) {
                lookAndFeel = look;
                bar.setRect(r);
                bar.moveThumb(500);
                bar.redrawn.clear();
                bar.moveThumb(600);
                const CXRect before = bar.getThumbRect(500), after = bar.getThumbRect(600);
                for (const CXRect &area : bar.redrawn) {
                    if (showValue) {
                        EXPECT_EQ(area, r) << "look " << look;
                    } else {
                        EXPECT_TRUE(area == before || area == after) << "look " << look;
                    }
                }
                EXPECT_FALSE(bar.redrawn.empty()) << "look " << look;
            }
        }
    }
}

// --- Drawing

namespace {

struct Drawn {
    CXRecordingDC dc;
    std::vector<CXRect> filled;
};

// The rectangles of every fillRect and fillRects line.
std::vector<CXRect> filledRects(const CXRecordingDC &dc) {
    std::vector<CXRect> out;
    for (const std::string &line : dc.lines) {
        std::istringstream words(line);
        std::string verb;
        words >> verb;
        if (verb != "fillRect" && verb != "fillRects") continue;
        std::string item;
        while (words >> item) {
            int x, y, w, h;
            if (std::sscanf(item.c_str(), "%d,%d,%d,%d", &x, &y, &w, &h) == 4)
                out.push_back(CXRect{int16_t(x), int16_t(y), uint16_t(w), uint16_t(h)});
        }
    }
    return out;
}

// The foreground in force at the first fillRect of exactly r, "no fill"
// when nothing filled r.
std::string fillColourOf(const CXRecordingDC &dc, const CXRect &r) {
    const std::string fill = "fillRect " + std::to_string(r.x) + "," + std::to_string(r.y) + "," +
                             std::to_string(r.width) + "," + std::to_string(r.height);
    std::string foreground = "none";
    for (const std::string &line : dc.lines) {
        if (line.compare(0, 14, "setForeground ") == 0) foreground = line.substr(14);
        if (line == fill) return foreground;
    }
    return "no fill";
}

size_t countLines(const CXRecordingDC &dc, const std::string &verb) {
    size_t n = 0;
    for (const std::string &line : dc.lines)
        if (line.compare(0, verb.size() + 1, verb + " ") == 0) ++n;
    return n;
}

}  // namespace

TEST_F(ScrollbarMouse, AProgressBarFillsItsShareOfTheInnerWidth) {
    set(P_STYLE, "progress");
    set(P_ENDVALUE, "200");
    set(P_THUMBPOSITION, "50");
    bar.setRect(CXRect{0, 0, 204, 20});
    {
        CXRecordingDC dc;
        bar.draw(dc, bar.getRect());
        // Inside the border of 2 and one pixel more: 3 to 201; a quarter is 49.
        std::vector<CXRect> blocks;
        for (const CXRect &r : filledRects(dc))
            if (r.height == 14) blocks.push_back(r);
        ASSERT_FALSE(blocks.empty());
        const CXRect &last = blocks.back();
        EXPECT_EQ(blocks.front().x, 3);
        EXPECT_LT(last.x, 3 + 49);
        EXPECT_GE(last.x + last.width, 3 + 49 - 9);
        for (const CXRect &b : blocks) EXPECT_EQ(b.width, 9);
    }
    CXEvalContext colour;
    colour.setText(CXTextSpan("255,0,0"));
    bar.setProperty(0, P_HILITECOLOR, colour, CXTextSpan(), CXTextSpan());
    CXRecordingDC dc;
    bar.draw(dc, bar.getRect());
    std::vector<CXRect> one;
    for (const CXRect &r : filledRects(dc))
        if (r.height == 14) one.push_back(r);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one.back(), (CXRect{3, 3, 49, 14}));

    // An empty range fills nothing of the bar.
    set(P_ENDVALUE, "0");
    CXRecordingDC empty;
    bar.draw(empty, bar.getRect());
    for (const CXRect &r : filledRects(empty)) EXPECT_NE(r.height, 14) << r.x << "," << r.width;
}

TEST_F(ScrollbarMouse, ScaleTicksMarkThePagesAndNeverOutnumberThePixels) {
    lookAndFeel = 4;
    set(P_STYLE, "scale");
    bar.setRect(CXRect{0, 0, 200, 30});
    struct Case {
        const char *line, *page;
        size_t ticks;
    } cases[] = {{"10", "30", 6}, {"10", "10", 2}, {"0", "0.000001", 201}};
    for (const Case &c : cases) {
        set(P_ENDVALUE, "100");
        set(P_LINEINCREMENT, c.line);
        set(P_PAGEINCREMENT, c.page);
        CXRecordingDC dc;
        bar.draw(dc, bar.getRect());
        size_t ticks = 0;
        for (const std::string &line : dc.lines)
            if (line.compare(0, 13, "drawSegments ") == 0)
                ticks += size_t(std::count(line.begin(), line.end(), ' '));
        EXPECT_EQ(ticks, c.ticks) << c.line << " " << c.page;
    }
}

// The colour the thumb is filled in: the back colour, except an opaque
// thumb in the Macintosh look, which has the look's own blue.
TEST_F(ScrollbarMouse, TheThumbIsFilledInTheBackColourUnlessAnOpaqueMacintoshThumb) {
    CXEvalContext colour;
    colour.setText(CXTextSpan("255,0,0"));
    ASSERT_TRUE(bar.setProperty(0, P_BACKCOLOR, colour, CXTextSpan(), CXTextSpan()));
    struct Case {
        uint16_t look;
        bool opaque;
        const char *fill;
    } cases[] = {
        {LF_MACINTOSH, true, "39321,39321,65535"}, {LF_MACINTOSH, false, "65535,0,0"},
        {LF_MOTIF, true, "65535,0,0"},             {LF_MOTIF, false, "65535,0,0"},
        {4, true, "65535,0,0"},                    {4, false, "65535,0,0"},
    };
    for (const Case &c : cases) {
        lookAndFeel = c.look;
        bar.setFlag(c.opaque, OF_OPAQUE);
        CXRecordingDC dc;
        dc.depth = 24;
        bar.draw(dc, bar.getRect());
        const CXRect t = bar.getThumbRect(bar.getThumbPosition());
        ASSERT_TRUE(t.width && t.height);
        EXPECT_EQ(fillColourOf(dc, t), c.fill) << c.look << " " << c.opaque;
    }
}

// A field's scrollbar takes the colour of what the field lies on for its
// thumb and its arrow boxes, not the field's own (the text background).
TEST_F(ScrollbarMouse, AFieldsScrollbarIsColouredLikeTheFieldsSurroundings) {
    CXStack surroundings;
    CXField field;
    field.setOwner(&surroundings);
    CXEvalContext blue, white;
    blue.setText(CXTextSpan("0,0,255"));
    white.setText(CXTextSpan("255,255,255"));
    ASSERT_TRUE(surroundings.setProperty(0, P_BACKCOLOR, blue, CXTextSpan(), CXTextSpan()));
    ASSERT_TRUE(field.setProperty(0, P_BACKCOLOR, white, CXTextSpan(), CXTextSpan()));
    CXScrollbar *embedded = CXScrollbar::makeEmbedded(field);
    embedded->setFlag(true, OF_OPAQUE);
    embedded->setRect(CXRect{0, 0, 20, 200});
    embedded->setScrollValues(0, 100, 10, 1000);
    for (uint16_t look : {LF_MACINTOSH, uint16_t(4)}) {
        lookAndFeel = look;
        CXRecordingDC dc;
        dc.depth = 24;
        embedded->draw(dc, embedded->getRect());
        EXPECT_EQ(fillColourOf(dc, CXRect{0, 0, 20, 20}), "0,0,65535") << "the upper arrow box, look " << look;
        EXPECT_EQ(fillColourOf(dc, CXRect{0, 180, 20, 20}), "0,0,65535") << "the lower arrow box, look " << look;
        // The Macintosh thumb has its own blue.
        if (look != LF_MACINTOSH) {
            EXPECT_EQ(fillColourOf(dc, embedded->getThumbRect(0)), "0,0,65535") << "the thumb, look " << look;
        }
    }
    delete embedded;
}

// Whatever the look, style and size, nothing is painted outside the
// control, and the drawing does not divide by zero (the sanitizer build
// traps that).
TEST_F(ScrollbarMouse, EveryLookAndStyleDrawsInsideTheControl) {
    const CXRect sizes[] = {{0, 0, 200, 20}, {0, 0, 20, 200}, {0, 0, 0, 0}, {0, 0, 1, 50}, {0, 0, 30, 20}, {0, 0, 60, 60}};
    for (uint16_t look = 1; look <= 4; ++look) {
        lookAndFeel = look;
        for (const char *style : {"scrollbar", "scale", "progress"}) {
            for (bool showValue : {false, true}) {
                for (const CXRect &r : sizes) {
                    set(P_STYLE, style);
                    set(P_SHOWVALUE, showValue ? "true" : "false");
                    bar.setRect(r);
                    CXRecordingDC dc;
                    dc.depth = 24;
                    bar.draw(dc, bar.getRect());
                    for (const CXRect &f : filledRects(dc)) {
                        if (!f.width || !f.height) continue;
                        EXPECT_TRUE(rectIsWithin(f, r)) << look << " " << style << " " << showValue << " "
                                                        << r.width << "x" << r.height << ": " << f.x << "," << f.y
                                                        << "," << f.width << "," << f.height;
                    }
                }
            }
        }
    }
}

TEST_F(ScrollbarMouse, TheOrientationFollowsTheRectAndTheArrowsPointItsWay) {
    bar.setRect(CXRect{0, 0, 200, 16});
    CXRecordingDC wide;
    bar.draw(wide, bar.getRect());
    EXPECT_TRUE(bar.isHorizontal());
    EXPECT_EQ(countLines(wide, "fillPolygon"), 2u);
    bar.setRect(CXRect{0, 0, 16, 200});
    CXRecordingDC tall;
    bar.draw(tall, bar.getRect());
    EXPECT_FALSE(bar.isHorizontal());
    EXPECT_EQ(countLines(tall, "fillPolygon"), 2u);
    EXPECT_NE(wide.text(), tall.text());
    // The Presentation Manager look draws no arrows.
    lookAndFeel = LF_PM;
    CXRecordingDC pm;
    bar.draw(pm, bar.getRect());
    EXPECT_EQ(countLines(pm, "fillPolygon"), 0u);
}
