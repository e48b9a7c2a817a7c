// Drawing a button, recorded: for each look, style and state, the lines the
// drawing must hold (the face, the label's place, the marks' geometry) and
// those it must not.  The recording device measures one pixel a character;
// the stand-in font is 12 up and 3 down.
#include "CXButton.h"

#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXPropertyCodes.h"
#include "CXRecordingDC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

int set(CXButton &button, PropertyCode code, const char *text) {
    CXEvalContext value;
    value.setText(CXTextSpan(text));
    return button.setProperty(0, code, value, CXTextSpan(), CXTextSpan());
}

bool holds(const std::vector<std::string> &lines, const std::string &line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The tick of a check box through the points the look draws, from the
// inner box's corner.
std::string tickAt(int x, int y) {
    const int points[][2] = {{1, 3}, {3, 5}, {7, 1}, {7, 2}, {3, 6}, {1, 4}, {1, 5}, {3, 7}, {7, 3}};
    std::string out = "drawLines";
    for (const auto &p : points) out += " " + std::to_string(x + p[0]) + "," + std::to_string(y + p[1]);
    return out;
}

// A button of 100 by 24 at 10,10 named "Go", border 2, margins 4: its
// centre is 60,22 and a one-line label's baseline 28.
// Shown hilited: an open button shows its card's hilite.
void lit(CXButton &b) {
    b.open();
    b.putCardHilite(0, 1);
}

// Each look, style and state on that button.  The Motif option bar, 12 by
// 8, sits 16 plus the border in from the right edge; the combo square is the height less
// the border inside it; the cascade arrow's tip is a fourth of the height
// and 1 in from the right, its base half the height less 3 further left;
// the Macintosh frames cut their corners by 2 (the ring by 3); the Windows
// 95 focus rectangle is dashed 1 on 1 off.
TEST(ButtonDrawing, EachLookStyleAndStateDrawsItsGeometry) {
    const uint16_t savedLook = lookAndFeel;
    const auto menu = [](const char *mode) {
        return [mode](CXButton &b) {
            set(b, P_STYLE, "menu");
            set(b, P_MENUMODE, mode);
            set(b, P_TEXT, "One\nTwo");
        };
    };
    const char *const motifBar = "drawSegments 92,18,103,18 92,18,92,25 93,19,102,19 93,19,93,24";
    const char *const macButtonFrame = "drawLines 12,10 107,10 109,12 109,31 107,33 12,33 10,31 10,12 12,10";
    // Two rings of the border width, bottom and right edges first.
    const char *const pmBevel = "drawSegments 11,33,109,33 109,11,109,33 12,32,108,32 108,12,108,32";
    const struct Case {
        const char *label;
        uint16_t look;
        const char *style;
        std::function<void(CXButton &)> prepare;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    } cases[] = {
        {"Motif push", LF_MOTIF, "standard", [](CXButton &) {},
         {"fillRect 12,12,96,20", "drawText 59,28 Go"}, {}},
        {"Windows 95 hilited push: the label moves 1 down and right", 4, "standard",
         lit, {"drawText 60,29 Go"}, {"drawText 59,28 Go"}},
        {"Windows 95 disabled: engraved twice", 4, "standard", [](CXButton &b) { b.setFlag(true, OF_DISABLED); },
         {"drawText 60,29 Go", "drawText 59,28 Go"}, {}},
        {"Motif check box: a filled box, no tick", LF_MOTIF, "checkbox", lit,
         {"fillRect 16,17,9,9", "drawText 31,28 Go"}, {tickAt(16, 17)}},
        {"Windows 95 check box: the tick", 4, "checkbox", lit,
         {"fillRect 16,17,9,9", tickAt(16, 17)}, {}},
        {"unhilited check box: no tick", 4, "checkbox", [](CXButton &) {}, {"fillRect 16,17,9,9"}, {tickAt(16, 17)}},
        {"showHilite check box not hilited: no box", 4, "checkbox",
         [](CXButton &b) { b.setFlag(true, BF_SHOW_HILITE); }, {"drawText 31,28 Go"}, {"fillRect 16,17,9,9"}},
        {"Windows 95 hilited radio: the dot", 4, "radiobutton", lit,
         {"fillArc 14,15,12,12 0 360", "fillRects 18,20,4,2 19,19,2,4"}, {}},
        {"Motif radio: the diamond", LF_MOTIF, "radiobutton", [](CXButton &) {},
         {"fillPolygon 14,21 20,15 26,21 20,27"}, {"fillRects 18,20,4,2 19,19,2,4"}},
        {"mnemonic under its letter", LF_MOTIF, "standard", [](CXButton &b) { set(b, P_MNEMONIC, "2"); },
         {"drawLine 60,30,60,30"}, {}},
        {"option button: the label 12 left of centre", LF_MOTIF, "menu",
         [](CXButton &b) {
             set(b, P_MENUMODE, "option");
             set(b, P_LABEL, "Medium");
         },
         {"drawText 45,28 Medium"}, {}},
        {"two lines share the height", LF_MOTIF, "standard", [](CXButton &b) { set(b, P_LABEL, "A\nB"); },
         {"drawText 60,20 A", "drawText 60,35 B"}, {}},
        {"a label width: the name beside the label's first line", LF_MOTIF, "standard",
         [](CXButton &b) {
             set(b, P_LABELWIDTH, "30");
             set(b, P_LABEL, "A\nB");
         },
         {"drawText 14,20 Go", "drawText 75,20 A"}, {"drawText 14,28 Go"}},
        {"Motif tabs: each its text and 16 wide", LF_MOTIF, "standard", menu("tabbed"), {"drawText 39,26 Two"}, {}},
        {"Windows 95 tab shown unavailable: engraved like disabled text", 4, "standard",
         [](CXButton &b) {
             set(b, P_STYLE, "menu");
             set(b, P_MENUMODE, "tabbed");
             set(b, P_TEXT, "One\n(Two");
         },
         {"drawText 40,27 Two", "drawText 39,26 Two"}, {"drawText 40,27 One"}},
        // The current tab rises from 30 to 11; the others, 3 narrower, from
        // 30 to 13.
        {"Macintosh tabs: wider, with slanted sides, the text centred", LF_MACINTOSH, "standard", menu("tabbed"),
         {"drawText 78,26 Two", "drawLine 12,30,31,11", "drawLine 31,11,37,11", "drawLine 37,11,56,30",
          "drawLine 57,30,74,13"},
         {"drawText 39,26 Two", "fillRect 12,11,45,20"}},
        {"Motif option: the raised bar", LF_MOTIF, "standard", menu("option"), {motifBar}, {"fillRect 88,12,20,20"}},
        {"Windows 95 option: the combo square", 4, "standard", menu("option"), {"fillRect 88,12,20,20"}, {motifBar}},
        {"Motif combo box: the square and its arrow", LF_MOTIF, "standard", menu("combobox"),
         {"fillRect 88,12,20,20"}, {motifBar}},
        {"Macintosh option: round box, shadow and arrow box", LF_MACINTOSH, "standard", menu("option"),
         {"drawLines 12,10 106,10 108,12 108,30 106,32 12,32 10,30 10,12 12,10", "drawLine 12,33,109,33",
          "drawLine 109,12,109,33", "drawLine 86,11,86,31", "fillPolygon 95,20 98,17 101,20",
          "fillPolygon 95,24 98,27 101,24"},
         {motifBar}},
        {"Motif cascade: two outlines, unfilled", LF_MOTIF, "standard", menu("cascade"),
         {"drawLines 93,26 93,18 102,22", "drawLines 102,22 93,26", "drawLines 94,25 94,19 101,22"},
         {"fillPolygon 93,18 102,22 93,26"}},
        {"Motif cascade while engaged: filled", LF_MOTIF, "standard",
         [menu](CXButton &b) {
             menu("cascade")(b);
             b.setState(true, BST_ENGAGED);
         },
         {"fillPolygon 93,18 102,22 93,26"}, {}},
        {"Windows 95 cascade: the small filled arrow", 4, "standard", menu("cascade"),
         {"fillPolygon 96,18 100,22 96,26"},
         {"drawLines 93,26 93,18 102,22"}},
        {"Macintosh push button: the round frame, the face 1 inside", LF_MACINTOSH, "standard", [](CXButton &) {},
         {macButtonFrame, "fillRect 11,11,98,22"}, {}},
        {"Macintosh default ring: 3-pixel corners, the frame inside it", LF_MACINTOSH, "standard",
         [](CXButton &b) { b.setDefault(true); },
         {"drawLines 9,6 110,6 113,9 113,34 110,37 9,37 6,34 6,9 9,6", macButtonFrame}, {}},
        {"Motif push button: no round frame", LF_MOTIF, "standard", [](CXButton &) {}, {}, {macButtonFrame}},
        {"Macintosh check box: framed, face inside, no tick", LF_MACINTOSH, "checkbox", [](CXButton &) {},
         {"drawRect 14,15,13,13", "fillRect 15,16,11,11"}, {"drawLines 16,18 17,18 23,24 24,24"}},
        {"Macintosh hilited check box: the cross, not the tick", LF_MACINTOSH, "checkbox", lit,
         {"drawLines 16,18 17,18 23,24 24,24", "drawLines 16,24 17,24 23,18 24,18"}, {tickAt(16, 17)}},
        {"a check box menu item: the tick alone", 4, "checkbox",
         [](CXButton &b) {
             set(b, P_AUTOARM, "true");
             lit(b);
         },
         {tickAt(16, 17)}, {"fillRect 16,17,9,9"}},
        {"Windows 95 focused push button: dashed, 3 inside the face", 4, "standard",
         [](CXButton &b) { b.setState(true, CS_KEY_FOCUS); }, {"setDashes 0 1,1", "drawRect 15,15,90,14"}, {}},
        {"Windows 95 focused check box: around its label", 4, "checkbox",
         [](CXButton &b) { b.setState(true, CS_KEY_FOCUS); },
         {"drawRect 30,16,4,15"}, {"drawRect 15,15,90,14"}},
        {"Windows 95 unfocused: no focus rectangle", 4, "standard", [](CXButton &) {}, {}, {"setDashes 0 1,1"}},
        {"Motif focused: no dashed rectangle", LF_MOTIF, "standard",
         [](CXButton &b) { b.setState(true, CS_KEY_FOCUS); }, {}, {"setDashes 0 1,1"}},
        {"Presentation Manager option: the raised bar", LF_PM, "standard", menu("option"), {motifBar},
         {"fillRect 88,12,20,20"}},
        {"Presentation Manager push button: its raised bevel", LF_PM, "standard", [](CXButton &) {},
         {pmBevel}, {macButtonFrame}},
        {"Presentation Manager radio: the circle", LF_PM, "radiobutton", lit,
         {"fillArc 14,15,12,12 0 360", "fillRects 18,20,4,2 19,19,2,4"}, {}},
        {"Macintosh combo box: the arrow box, not the square", LF_MACINTOSH, "standard", menu("combobox"),
         {"drawLine 86,11,86,31", "fillPolygon 95,20 98,17 101,20", "fillPolygon 95,24 98,27 101,24"},
         {"fillRect 88,12,20,20"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        lookAndFeel = c.look;
        CXButton button;
        button.setName("Go");
        button.setRect(CXRect{10, 10, 100, 24});
        button.setFlag(false, BF_SHARED_HILITE);
        ASSERT_EQ(set(button, P_STYLE, c.style), 1);
        c.prepare(button);
        CXRecordingDC dc;
        button.draw(dc, button.getRect());
        for (const std::string &line : c.present) EXPECT_TRUE(holds(dc.lines, line)) << line << "\n" << dc.text();
        for (const std::string &line : c.absent) EXPECT_FALSE(holds(dc.lines, line)) << line << "\n" << dc.text();
    }
    lookAndFeel = savedLook;
}

// The ring grows the rect; what is inside it stays where it was.
TEST(ButtonDrawing, TheDefaultRingLeavesTheFaceAndLabelInPlace) {
    const uint16_t savedLook = lookAndFeel;
    for (uint16_t look : {LF_MOTIF, uint16_t(4)}) {
        SCOPED_TRACE(look);
        lookAndFeel = look;
        CXButton plain, ringed;
        for (CXButton *b : {&plain, &ringed}) {
            b->setName("Go");
            b->setRect(CXRect{10, 10, 100, 24});
        }
        ringed.setDefault(true);
        ASSERT_NE(ringed.getRect(), plain.getRect());
        CXRecordingDC plainDC, ringedDC;
        plain.draw(plainDC, plain.getRect());
        ringed.draw(ringedDC, ringed.getRect());
        EXPECT_TRUE(holds(ringedDC.lines, "drawText 59,28 Go")) << ringedDC.text();
        const auto face = std::find_if(plainDC.lines.begin(), plainDC.lines.end(),
                                       [](const std::string &l) { return l.rfind("fillRect ", 0) == 0; });
        ASSERT_NE(face, plainDC.lines.end());
        if (look == LF_MOTIF) {
            EXPECT_TRUE(holds(ringedDC.lines, *face)) << "the Motif face stays inside the ring";
        }
        EXPECT_NE(ringedDC.text(), plainDC.text()) << "the ring itself is drawn";
    }
    lookAndFeel = savedLook;
}

// A tabbed button of 200 by 80 at 10,10: the tab row is 2 x 4 + 12 high,
// tabs run from x 12, each its text's width and 16 wide; the current one
// rises 1 from the row's top into the body, the others start 3 lower and
// are 3 narrower; texts sit 8 in, on the baseline 16 below the row's top.
TEST(ButtonDrawing, TabsTakeTheirTextsWidthAndTheCurrentOneRises) {
    const uint16_t savedLook = lookAndFeel;
    lookAndFeel = LF_MOTIF;
    const struct Case {
        const char *history;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    } cases[] = {
        {"1",
         {"fillRect 12,11,19,20", "drawText 20,26 One", "fillRect 31,13,16,17", "drawText 39,26 Two",
          "fillRect 50,13,18,17", "drawText 58,26 Three", "drawLine 10,30,12,30", "drawLine 30,30,209,30"},
         {"drawText 39,26 (Two"}},
        {"3",
         {"fillRect 12,13,16,17", "fillRect 31,13,16,17", "fillRect 50,11,21,20", "drawLine 10,30,50,30",
          "drawLine 70,30,209,30"},
         {"fillRect 12,11,19,20"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.history);
        CXButton button;
        button.setRect(CXRect{10, 10, 200, 80});
        ASSERT_EQ(set(button, P_STYLE, "menu"), 1);
        ASSERT_EQ(set(button, P_MENUMODE, "tabbed"), 1);
        ASSERT_EQ(set(button, P_TEXT, "One\n(Two\nThree"), 1);
        set(button, P_MENUHISTORY, c.history);
        CXRecordingDC dc;
        button.draw(dc, button.getRect());
        for (const std::string &line : c.present) EXPECT_TRUE(holds(dc.lines, line)) << line << "\n" << dc.text();
        for (const std::string &line : c.absent) EXPECT_FALSE(holds(dc.lines, line)) << line;
        EXPECT_TRUE(holds(dc.lines, "fillRect 12,32,196,56")) << "the body's face starts below the row";
    }
    lookAndFeel = savedLook;
}

// A tabbed button is hit on its tab row only; an invisible button nowhere
// unless invisible objects are shown.
TEST(ButtonDrawing, HitsFollowWhatIsDrawn) {
    CXButton tabbed;
    tabbed.setRect(CXRect{10, 10, 200, 80});
    ASSERT_EQ(set(tabbed, P_STYLE, "menu"), 1);
    ASSERT_EQ(set(tabbed, P_MENUMODE, "tabbed"), 1);
    CXButton plain;
    plain.setRect(CXRect{10, 10, 200, 80});
    const struct Case {
        int16_t y;
        bool tabHit, plainHit;
    } cases[] = {{10, true, true}, {29, true, true}, {30, false, true}, {89, false, true}, {90, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(tabbed.intersects(CXRect{50, c.y, 1, 1}), c.tabHit);
        EXPECT_EQ(plain.intersects(CXRect{50, c.y, 1, 1}), c.plainHit);
    }
    plain.setFlag(false, OF_VISIBLE);
    EXPECT_FALSE(plain.intersects(CXRect{50, 50, 1, 1}));
    showInvisibles = true;
    EXPECT_TRUE(plain.intersects(CXRect{50, 50, 1, 1}));
    showInvisibles = false;
}

}  // namespace
