// Button icons on a memory screen, recorded: where the icon and the label
// go for each alignment, the hilited icon, the pressed offset, a missing
// icon, and an animated icon that follows its frames while a button shows
// it.  The pictures are written by python3-pil at test time.
#include "CXButtonIconTest.h"

#include "CXImage.h"
#include "CXRecordingDC.h"
#include "CXTestFiles.h"
#include "CXUIDC.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

// The memory screen with its timer queue.
class TimerScreen : public IconScreen {
public:
    // The timer entries for the target and message.
    size_t timers(CXObject *target) const {
        size_t n = 0;
        for (size_t i = 0; i < pendingCount(); ++i)
            if (pendingAt(i).target == target && std::string(pendingAt(i).message) == "internal") ++n;
        return n;
    }
    // Takes the frame timer's entry and tells the image; false when none.
    bool fire(CXImage &image) {
        for (size_t i = 0; i < pendingCount(); ++i)
            if (pendingAt(i).target == &image && std::string(pendingAt(i).message) == "internal") {
                removePendingMessage(i);
                image.onTimer(CXTextSpan("internal"), nullptr);
                return true;
            }
        return false;
    }
};

// GIF files made by python3-pil: name -> bytes; empty when it is missing.
std::string pilGif(const char *program) {
    if (std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0) return "";
    CXTempDir dir("cxicon");
    const std::string script = std::string("from PIL import Image\n") + program;
    FILE *file = std::fopen((dir.path + "/make.py").c_str(), "w");
    if (!file) return "";
    std::fputs(script.c_str(), file);
    std::fclose(file);
    if (runCommandIn(dir.path, "/usr/bin/python3 make.py") != 0) return "";
    return readFile(dir.path + "/out.gif");
}

// A still 20 x 10 picture of the colour.
std::string stillGif(const char *colour) {
    return pilGif((std::string("Image.new('RGB', (20, 10), ") + colour + ").save('out.gif')\n").c_str());
}

// Three 8 x 6 frames, 50 hundredths each, repeating for ever.
std::string animatedGif() {
    return pilGif(
        "fs = [Image.new('RGB', (8, 6), c) for c in ((255,0,0), (0,255,0), (0,0,255))]\n"
        "fs[0].save('out.gif', save_all=True, append_images=fs[1:], duration=500, loop=0)\n");
}

// A button that counts its redraws.
struct CountingButton : CXButton {
    void redrawRect(const CXRect &, bool) override { ++redraws; }
    int redraws = 0;
};

class ButtonIcons : public ButtonScreenTest<TimerScreen> {
protected:
    // An image of the stack (on no card) holding the GIF.
    CXImage *addImage(uint32_t id, const std::string &gif) {
        auto *image = new CXImage;
        image->setId(id);
        image->setRect(CXRect{0, 0, 20, 10});
        image->setData(reinterpret_cast<const uint8_t *>(gif.data()), gif.size());
        stack->appendControl(image);
        return image;
    }
    // A button of 100 by 40 at 10,10 named "Go" (border 2, margins 4) on
    // the card: its centre is 60,30.
    template <class Button = CXButton> Button *addButton() {
        auto *b = new Button;
        b->setId(1200 + ++made);
        b->setName("Go");
        b->setRect(CXRect{10, 10, 100, 40});
        b->setFlag(false, BF_SHARED_HILITE);
        stack->appendControl(b);
        card->appendControl(b, false);
        return b;
    }
};

// The icon is 20 x 10, so its corner is 10 left and 5 above its centre;
// the label (one pixel a letter, 12 up and 3 down) is 2 wide.
TEST_F(ButtonIcons, TheIconAndTheLabelShareTheButton) {
    const std::string red = stillGif("(255, 0, 0)"), blue = stillGif("(0, 0, 255)");
    if (red.empty() || blue.empty()) GTEST_SKIP() << "python3-pil missing";
    CXImage *plain = addImage(3001, red);
    CXImage *lit = addImage(3002, blue);
    const struct Case {
        const char *label;
        uint16_t look;
        const char *align;
        bool showName, hilite, hiliteIcon, missing;
        bool icon;  // 0: the icon's picture; 1: the hilite icon's
        const char *where;
        const char *text;
    } cases[] = {
        // Centred: the label at the bottom, the icon centred above it.
        {"centred", LF_MOTIF, "center", true, false, false, false, 0, "50,17", "drawText 59,44 Go"},
        {"no name: the icon at the centre", LF_MOTIF, "center", false, false, false, false, 0, "50,25", nullptr},
        {"right-aligned text: the icon at the left margin", LF_MOTIF, "right", true, false, false, false, 0, "14,25",
         "drawText 104,36 Go"},
        {"left-aligned text: the icon at the right margin", LF_MOTIF, "left", true, false, false, false, 0, "86,25",
         "drawText 14,36 Go"},
        {"hilited: the hilite icon", LF_MOTIF, "center", true, true, true, false, 1, "50,17", nullptr},
        {"hilited without a hilite icon: the icon", LF_MOTIF, "center", true, true, false, false, 0, "50,17",
         nullptr},
        {"Windows 95 pressed: 1 down and right", 4, "center", false, true, false, false, 0, "51,26", nullptr},
        {"a missing icon: nothing, the label centred", LF_MOTIF, "center", true, false, false, true, 0, nullptr,
         "drawText 59,36 Go"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        lookAndFeel = c.look;
        CXButton *b = addButton();
        setButtonProperty(b, P_ICON, c.missing ? "3999" : "3001");
        if (c.hiliteIcon) setButtonProperty(b, P_HILITEICON, "3002");
        setButtonProperty(b, P_TEXTALIGN, c.align);
        setButtonProperty(b, P_SHOWNAME, c.showName ? "true" : "false");
        card->open();
        if (c.hilite) setButtonProperty(b, P_HILITE, "true");
        CXRecordingDC dc;
        b->draw(dc, b->getRect());
        const std::vector<std::string> icons = iconsDrawn(dc);
        if (!c.where) {
            EXPECT_TRUE(icons.empty()) << dc.text();
        } else {
            ASSERT_EQ(icons.size(), 1u) << dc.text();
            const CXImage *shown = c.icon ? lit : plain;
            EXPECT_EQ(icons[0], std::to_string(shown->getImagePixmap()) + " " + c.where);
        }
        if (c.text) {
            EXPECT_TRUE(holds(dc.lines, c.text)) << c.text << "\n" << dc.text();
        }
        if (!c.showName) {
            EXPECT_EQ(dc.text().find("drawText"), std::string::npos);
        }
        discard(b);
    }
}

// While a button shows an animation, each frame change redraws the button
// and the next drawing shows that frame; the frame timer starts at the
// first drawing and stops once no button shows the (closed) image.
TEST_F(ButtonIcons, AnAnimatedIconFollowsItsFrames) {
    const std::string gif = animatedGif();
    if (gif.empty()) GTEST_SKIP() << "python3-pil missing";
    CXImage *image = addImage(3001, gif);
    auto *b = addButton<CountingButton>();
    setButtonProperty(b, P_ICON, "3001");
    setButtonProperty(b, P_SHOWNAME, "false");
    card->open();
    EXPECT_EQ(device.timers(image), 0u) << "no timer before the icon first shows";
    CXRecordingDC first;
    b->draw(first, b->getRect());
    ASSERT_EQ(image->getFrameListSize(), 3u);
    EXPECT_EQ(device.timers(image), 1u);
    std::set<std::string> seen;
    std::vector<std::string> icons = iconsDrawn(first);
    ASSERT_EQ(icons.size(), 1u);
    seen.insert(icons[0]);
    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE(step);
        const int before = b->redraws;
        ASSERT_TRUE(device.fire(*image));
        EXPECT_EQ(b->redraws, before + 1) << "the frame change redraws the button";
        EXPECT_EQ(device.timers(image), 1u) << "the next frame is queued";
        CXRecordingDC dc;
        b->draw(dc, b->getRect());
        icons = iconsDrawn(dc);
        ASSERT_EQ(icons.size(), 1u);
        EXPECT_EQ(icons[0], std::to_string(image->getImagePixmap()) + " 56,27");
        seen.insert(icons[0]);
    }
    EXPECT_EQ(seen.size(), 3u) << "three frames, three pictures";
    // The button goes: the image is on no card, so its frames stop.
    const int redraws = b->redraws;
    card->close();
    ASSERT_TRUE(device.fire(*image));
    EXPECT_EQ(b->redraws, redraws) << "a closed button is not redrawn";
    EXPECT_EQ(device.timers(image), 0u) << "nobody shows the image: no more frames";
    // Shown again, it runs again.
    card->open();
    CXRecordingDC again;
    b->draw(again, b->getRect());
    EXPECT_EQ(device.timers(image), 1u);
}

}  // namespace
