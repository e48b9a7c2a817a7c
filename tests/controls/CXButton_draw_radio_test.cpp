// The Macintosh look's radio pictures and the icon lookup, on a memory
// screen, recorded: the four built-in pictures decode to what they show,
// each state draws its own, the look-and-feel property makes and frees
// them; the marks' own colours; and an icon image deleted while a button
// shows it is let go.
#include "CXButtonIconTest.h"

#include "CXGifDecoder.h"
#include "CXImage.h"
#include "CXRecordingDC.h"
#include "CXUIDC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

class RadioPictures : public ButtonScreenTest<IconScreen> {
protected:
    void TearDown() override {
        CXButton::freeRadioImages();
        ButtonScreenTest::TearDown();
    }
    // A radio button of 100 by 24 at 10,10 named "Go" on the card: its
    // mark's left edge is 14 and its centre line 22, so a picture's centre
    // is 20,21 and its 16 by 16 corner 12,13.
    CXButton *addRadio() {
        auto *b = new CXButton;
        b->setId(1300 + ++made);
        b->setName("Go");
        b->setRect(CXRect{10, 10, 100, 24});
        setButtonProperty(b, P_STYLE, "radiobutton");
        stack->appendControl(b);
        card->appendControl(b, false);
        return b;
    }
    bool setLook(const char *look) {
        const std::string statement = std::string("set the lookAndFeel to \"") + look + "\"";
        return stack->executeStatements(CXTextSpan(statement.c_str())) == 1;
    }
};

// Decoded, each picture shows at its centre what its state says (white,
// gray while pressed, the black dot when hilited), a black ring 6 out from
// the centre, and nothing in its corners.
TEST_F(RadioPictures, EachPictureShowsItsState) {
    const struct Case {
        bool hilited, pressed;
        uint32_t centre, insideRing;
    } cases[] = {
        {false, false, 0xffffff, 0xffffff},
        {false, true, 0x808080, 0x000000},
        {true, false, 0x000000, 0xffffff},
        {true, true, 0x000000, 0x000000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.hilited) + std::to_string(c.pressed));
        CXImage *image = CXButton::radioImage(c.hilited, c.pressed);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getId(), 1u);
        EXPECT_TRUE(image->getFlag(IF_ALWAYS_BUFFER));
        ASSERT_EQ(image->getDataBlocks().size(), 1u);
        const std::vector<uint8_t> &bytes = image->getDataBlocks()[0];
        ASSERT_GE(bytes.size(), 6u);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
        CXGifImage gif;
        std::string error;
        ASSERT_TRUE(decodeGIF(bytes.data(), bytes.size(), gif, error)) << error;
        EXPECT_EQ(error, "");
        ASSERT_EQ(gif.frames.size(), 1u);
        const CXGifFrame &frame = gif.frames[0];
        ASSERT_EQ(frame.picture.width, 16);
        ASSERT_EQ(frame.picture.height, 16);
        ASSERT_TRUE(frame.hasMask);
        EXPECT_EQ(frame.picture.at(7, 7) & 0xffffff, c.centre);
        EXPECT_EQ(frame.picture.at(7, 3) & 0xffffff, c.insideRing) << "the thicker ring of a pressed button";
        EXPECT_EQ(frame.picture.at(7, 2) & 0xffffff, 0u) << "the ring";
        EXPECT_EQ(frame.picture.at(13, 7) & 0xffffff, 0u);
        for (const auto &corner : {std::pair<int, int>{0, 0}, {15, 0}, {0, 15}, {15, 15}, {3, 3}}) {
            EXPECT_FALSE(frame.mask.get(uint32_t(corner.first), uint32_t(corner.second)))
                << corner.first << "," << corner.second;
        }
        EXPECT_TRUE(frame.mask.get(7, 7));
        EXPECT_GT(image->getImagePixmap(), 0u) << "opened: the display form is built";
    }
}

// The Macintosh look draws the picture for the state, centred on the mark;
// disabled, the gray circle instead; the other looks draw no picture.
TEST_F(RadioPictures, EachStateDrawsItsPicture) {
    const struct Case {
        const char *label;
        uint16_t look;
        bool hilited, pressed, disabled;
        int picture;  // -1 none, else hilited * 2 + pressed
        std::vector<std::string> present;
    } cases[] = {
        {"unhilited", LF_MACINTOSH, false, false, false, 0, {}},
        {"pressed inside", LF_MACINTOSH, false, true, false, 1, {}},
        {"hilited", LF_MACINTOSH, true, false, false, 2, {}},
        {"hilited, pressed inside", LF_MACINTOSH, true, true, false, 3, {}},
        {"disabled: the gray circle", LF_MACINTOSH, false, false, true, -1, {"drawArc 14,15,12,12 0 360"}},
        {"disabled hilited: the gray circle and dot", LF_MACINTOSH, true, false, true, -1,
         {"drawArc 14,15,12,12 0 360", "fillRects 18,20,4,2 19,19,2,4"}},
        {"Windows 95: the circle", 4, true, false, false, -1, {"fillArc 14,15,12,12 0 360"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        lookAndFeel = c.look;
        CXButton *b = addRadio();
        card->open();
        if (c.hilited) setButtonProperty(b, P_HILITE, "true");
        if (c.disabled) b->setFlag(true, OF_DISABLED);
        if (c.pressed) {
            b->onMouseMove(30, 20);
            b->setState(true, BST_ENGAGED);
        }
        CXRecordingDC dc;
        b->draw(dc, b->getRect());
        const std::vector<std::string> pictures = iconsDrawn(dc);
        if (c.picture < 0) {
            EXPECT_TRUE(pictures.empty()) << dc.text();
        } else {
            const CXImage *image = CXButton::radioImage(c.picture >= 2, (c.picture & 1) != 0);
            ASSERT_NE(image, nullptr);
            ASSERT_EQ(pictures.size(), 1u) << dc.text();
            EXPECT_EQ(pictures[0], std::to_string(image->getImagePixmap()) + " 12,13");
            EXPECT_FALSE(holds(dc.lines, "fillArc 14,15,12,12 0 360")) << "no circle under the picture";
        }
        for (const std::string &line : c.present) EXPECT_TRUE(holds(dc.lines, line)) << line << "\n" << dc.text();
        discard(b);
    }
}

// The colour each mark's inside and dot is filled with: the button's own
// background (its own hilite for the dot) when it has one, else white
// inside and a black dot.
TEST_F(RadioPictures, MarksTakeTheButtonsOwnColours) {
    const std::string white = "65535,65535,65535", red = "65535,0,0", blue = "0,0,65535", black = "0,0,0";
    const char *const box = "fillRect 16,17,9,9";
    const char *const circle = "fillArc 14,15,12,12 0 360";
    const char *const dot = "fillRects 18,20,4,2 19,19,2,4";
    const struct Case {
        const char *label;
        uint16_t look;
        const char *style, *backColor, *hiliteColor;
        const char *fill;
        std::string colour;
    } cases[] = {
        {"Windows 95 check box: white", 4, "checkbox", nullptr, nullptr, box, white},
        {"Windows 95 check box: its own background", 4, "checkbox", "red", nullptr, box, red},
        {"Windows 95 radio: white", 4, "radiobutton", nullptr, nullptr, circle, white},
        {"Windows 95 radio: its own background", 4, "radiobutton", "red", nullptr, circle, red},
        {"Windows 95 radio dot: black", 4, "radiobutton", nullptr, nullptr, dot, black},
        {"Windows 95 radio dot: its own hilite", 4, "radiobutton", "red", "blue", dot, blue},
        {"Presentation Manager radio: its own background", LF_PM, "radiobutton", "red", nullptr, circle, red},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        lookAndFeel = c.look;
        CXButton *b = addRadio();
        setButtonProperty(b, P_STYLE, c.style);
        if (c.backColor) setButtonProperty(b, P_BACKCOLOR, c.backColor);
        if (c.hiliteColor) setButtonProperty(b, P_HILITECOLOR, c.hiliteColor);
        card->open();
        setButtonProperty(b, P_HILITE, "true");
        CXRecordingDC dc;
        dc.depth = 24;  // a monochrome device has no colours of its own
        b->draw(dc, b->getRect());
        const auto at = std::find(dc.lines.begin(), dc.lines.end(), c.fill);
        ASSERT_NE(at, dc.lines.end()) << dc.text();
        // The colour in force at the fill: the last one set before it.
        std::string colour;
        for (auto line = dc.lines.begin(); line != at; ++line)
            if (line->rfind("setForeground ", 0) == 0) colour = line->substr(14);
        EXPECT_EQ(colour, c.colour) << dc.text();
        discard(b);
    }
}

// The property makes the pictures on entering the Macintosh look, keeps
// the same ones while it stays, and frees them on leaving it.
TEST_F(RadioPictures, TheLookMakesAndFreesThem) {
    CXButton::freeRadioImages();
    const struct Step {
        const char *look;
        bool made;
    } steps[] = {{"Motif", false},    {"Macintosh", true}, {"macintosh", true},
                 {"Windows 95", false}, {"Macintosh", true}, {"Presentation Manager", false}};
    CXImage *first = nullptr;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.look);
        ASSERT_TRUE(setLook(s.look)) << codesOf(exec);
        ASSERT_EQ(CXButton::hasRadioImages(), s.made);
        if (!s.made) {
            first = nullptr;
            continue;
        }
        CXImage *now = CXButton::radioImage(false, false);
        if (first) {
            EXPECT_EQ(now, first) << "made once while the look stays";
        }
        first = now;
        for (int i = 0; i < 4; ++i) EXPECT_GT(CXButton::radioImage(i >= 2, i & 1)->getOpenCount(), 0u);
    }
    // Freeing twice is harmless; a look set without the property makes them
    // when first drawn.
    CXButton::freeRadioImages();
    CXButton::freeRadioImages();
    lookAndFeel = LF_MACINTOSH;
    CXButton *b = addRadio();
    card->open();
    CXRecordingDC dc;
    b->draw(dc, b->getRect());
    EXPECT_TRUE(CXButton::hasRadioImages());
    EXPECT_EQ(iconsDrawn(dc).size(), 1u) << dc.text();
}

// A button finds its icon once, not at each drawing; an image removed or
// deleted while it shows is let go and never touched again.
TEST_F(RadioPictures, TheIconIsLookedUpOnceAndLetGoWhenDeleted) {
    lookAndFeel = LF_MOTIF;
    const std::vector<uint8_t> &gif = CXButton::radioImage(true, false)->getDataBlocks()[0];
    auto *image = new CXImage;
    image->setId(3001);
    image->setData(gif.data(), gif.size());
    stack->appendControl(image);
    CXButton *b = addRadio();
    setButtonProperty(b, P_STYLE, "standard");
    setButtonProperty(b, P_ICON, "3001");
    card->open();
    CXRecordingDC first;
    b->draw(first, b->getRect());
    ASSERT_EQ(iconsDrawn(first).size(), 1u) << first.text();
    const std::string shown = iconsDrawn(first)[0];

    // Taken off the stack's list behind the images' back, it still shows:
    // the drawing did not search again.
    stack->removeControl(image);
    CXRecordingDC again;
    b->draw(again, b->getRect());
    ASSERT_EQ(iconsDrawn(again).size(), 1u) << again.text();
    EXPECT_EQ(iconsDrawn(again)[0], shown);

    // Put back and shown, then deleted outright: the next drawing searches
    // and shows none (under ASan the old pointer would be caught if
    // touched).
    stack->appendControl(image);
    CXRecordingDC back;
    b->draw(back, b->getRect());
    EXPECT_EQ(iconsDrawn(back).size(), 1u) << back.text();
    stack->removeControl(image);
    delete image;
    CXRecordingDC deleted;
    b->draw(deleted, b->getRect());
    EXPECT_TRUE(iconsDrawn(deleted).empty()) << deleted.text();

    // A new image of that id is found; removed the way delete does, it is
    // gone from the button at once, before the main loop deletes it.
    auto *replacement = new CXImage;
    replacement->setId(3001);
    replacement->setData(gif.data(), gif.size());
    stack->appendControl(replacement);
    CXRecordingDC found;
    b->draw(found, b->getRect());
    EXPECT_EQ(iconsDrawn(found).size(), 1u) << found.text();
    ASSERT_TRUE(replacement->remove());
    CXRecordingDC removed;
    b->draw(removed, b->getRect());
    EXPECT_TRUE(iconsDrawn(removed).empty()) << removed.text();
    discard(b);
    delete replacement;
}

}  // namespace
