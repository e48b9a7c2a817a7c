// Animated images on a memory screen: an animation written by python3-pil
// gets one pixmap pair per frame from a single decode, the frame timer
// steps through them with each frame's delay (never 0), repeats and
// palindromes, the missing-file box, GIF data the program holds, and
// pixmaps lent by a script.
#include "CXImage.h"

#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXPropertyCodes.h"
#include "CXRecordingDC.h"
#include "CXUIDC.h"
#include "ReaderFixtures.h"

#include <gtest/gtest.h>

#include <sys/time.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A 24-bit memory screen that keeps a copy of what was put into each
// pixmap and counts the pixmaps it made.
class FrameScreen : public CXUIDC {
public:
    ~FrameScreen() override {
        for (auto &entry : contents) destroyImage(entry.second);
    }
    uint16_t getDepth() override { return 24; }
    CXPixmap createPixmap(uint16_t w, uint16_t h, uint16_t depth) override {
        ++made;
        const CXPixmap p = nextPixmap++;
        live[p] = {w, h, depth};
        return p;
    }
    void freePixmap(CXPixmap &p) override {
        if (p) live.erase(p);
        p = 0;
    }
    bool getPixmapGeometry(CXPixmap p, uint16_t &w, uint16_t &h, uint16_t &depth) override {
        auto found = live.find(p);
        if (found == live.end()) return false;
        w = found->second.w;
        h = found->second.h;
        depth = found->second.depth;
        return true;
    }
    bool idToPixmap(uint32_t id, CXPixmap &p) override {
        p = id;
        return live.count(id) != 0;
    }
    uint32_t drawableToId(CXDrawable d) override { return uint32_t(d); }
    bool setDrawable(CXDrawable d, uint16_t) override {
        target = d;
        return true;
    }
    void endDrawing() override { target = 0; }
    void putImage(CXDeviceImage *image, int16_t, int16_t, int16_t, int16_t, uint16_t, uint16_t) override {
        if (contents.count(target)) destroyImage(contents[target]);
        contents[target] = copyImage(image, false);
    }
    CXDeviceImage *getImage(CXDrawable d, int16_t, int16_t, uint16_t, uint16_t) override {
        return contents.count(d) ? copyImage(contents[d], false) : nullptr;
    }
    // The pixel at x, y of what the pixmap holds (3 bytes a pixel, most
    // significant first).
    uint32_t pixelOf(CXPixmap p, int x, int y) {
        if (!contents.count(p)) return 0xdeadbeef;
        const CXDeviceImage *image = contents[p];
        if (image->bitsPerPixel != 24 || x >= image->width || y >= image->height) return 0xdeadbeef;
        const uint8_t *at = image->data + size_t(y) * image->bytesPerLine + size_t(x) * 3;
        return image->byteOrder == CXDeviceImage::MSB_FIRST ? uint32_t(at[0]) << 16 | uint32_t(at[1]) << 8 | at[2]
                                                            : uint32_t(at[2]) << 16 | uint32_t(at[1]) << 8 | at[0];
    }

    struct Size {
        uint16_t w, h, depth;
    };
    std::map<CXPixmap, Size> live;
    std::map<CXDrawable, CXDeviceImage *> contents;
    CXPixmap nextPixmap = 1;
    CXDrawable target = 0;
    int made = 0;
};

struct ScreenScope {
    CXUIDC *saved;
    explicit ScreenScope(CXUIDC *s) : saved(screen) { screen = s; }
    ~ScreenScope() { screen = saved; }
};

double secondsNow() {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    return double(tv.tv_sec) + double(tv.tv_usec) / 1e6;
}

constexpr uint32_t RED = 0xFF0000, GREEN = 0x00FF00, BLUE = 0x0000FF;

// Three 6 x 4 frames, red, green and blue, with file delays of 0, 30 and 7
// hundredths; each is cleared before the next, and the second has a
// transparent corner pixel.  Empty when python3-pil is missing.
std::string pilAnimation() {
    if (std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0) return "";
    CXTempDir dir("cxanim");
    const char *script =
        "from PIL import Image\n"
        "fs = [Image.new('P', (6, 4), 0) for _ in range(3)]\n"
        "for f, c in zip(fs, ((255,0,0), (0,255,0), (0,0,255))):\n"
        "    f.putpalette(list(c) + [255, 255, 255] + [0] * 762)\n"
        "fs[1].putpixel((0, 0), 1)\n"
        "fs[0].save('anim.gif', save_all=True, append_images=fs[1:], duration=[0, 300, 70], loop=0,\n"
        "           optimize=False, disposal=2, transparency=1)\n";
    if (!writeBytes(dir.path + "/make.py", script)) return "";
    if (runPipeline(dir.path, "/usr/bin/python3 make.py") != 0) return "";
    return readFile(dir.path + "/anim.gif");
}

std::unique_ptr<CXImage> animatedImage(const std::string &gif) {
    auto image = std::make_unique<CXImage>();
    image->setRect(CXRect{10, 20, 6, 4});
    image->setData(reinterpret_cast<const uint8_t *>(gif.data()), gif.size());
    return image;
}

// Sets a property from text; whether it was accepted.
bool setText(CXImage &image, PropertyCode code, const std::string &text) {
    CXEvalContext context;
    context.copyText(text.data(), uint32_t(text.size()));
    return image.setProperty(0, code, context, CXTextSpan(), CXTextSpan()) == 1;
}

std::string getText(CXImage &image, PropertyCode code) {
    CXEvalContext context;
    if (image.getProperty(0, code, context, CXTextSpan(), false) != 1) return "<failed>";
    context.ensureText();
    return std::string(context.text.view());
}

// The frame timer of the image: its delay in milliseconds from now, or
// -1 when none is queued.
int timerDelay(FrameScreen &device, CXImage &image) {
    for (size_t i = 0; i < device.pendingCount(); ++i) {
        const CXPendingMessage &m = device.pendingAt(i);
        if (m.target == &image && std::string(m.message) == "internal")
            return int((m.due - secondsNow()) * 1000.0 + 0.5);
    }
    return -1;
}

// What the display's timer list does when the frame timer is due: the
// entry goes, and the image hears "internal".  False when none was queued.
bool fireFrameTimer(FrameScreen &device, CXImage &image) {
    for (size_t i = 0; i < device.pendingCount(); ++i) {
        const CXPendingMessage &m = device.pendingAt(i);
        if (m.target == &image && std::string(m.message) == "internal") {
            device.removePendingMessage(i);
            image.onTimer(CXTextSpan("internal"), nullptr);
            return true;
        }
    }
    return false;
}

const char *const needPil = "python3-pil missing";

}  // namespace

// One decode gives every frame its pixmaps; the timer then steps through
// them without making any more, waiting each frame's own delay (a delay
// of 0 waits 100 ms).
TEST(ImageAnimation, FramesStepOnTheTimerWithTheirDelays) {
    const std::string gif = pilAnimation();
    if (gif.empty()) GTEST_SKIP() << needPil;
    FrameScreen device;
    ScreenScope scope(&device);
    std::unique_ptr<CXImage> image = animatedImage(gif);
    image->open();
    EXPECT_EQ(timerDelay(device, *image), -1);
    CXRecordingDC dc;
    image->draw(dc, image->getRect());
    ASSERT_EQ(image->getFrameListSize(), 3u);
    EXPECT_EQ(getText(*image, P_FRAMECOUNT), "3");
    // Three image pixmaps and the one mask of the frame with a hole.
    EXPECT_EQ(device.made, 4);
    const CXRect r = image->getRect();
    EXPECT_EQ(r.width, 6);
    EXPECT_EQ(r.height, 4);

    const uint32_t colours[] = {RED, GREEN, BLUE};
    const int delays[] = {100, 300, 70};
    for (int step = 0; step < 7; ++step) {
        const int frame = step % 3;
        SCOPED_TRACE(step);
        EXPECT_EQ(getText(*image, P_CURRENTFRAME), std::to_string(frame + 1));
        EXPECT_EQ(device.pixelOf(image->getImagePixmap(), 3, 2), colours[frame]);
        // Only the second frame has a mask, and it hides its corner.
        EXPECT_EQ(image->getMaskPixmap() != 0, frame == 1);
        EXPECT_EQ(image->intersects(CXRect{10, 20, 1, 1}), frame != 1);
        const int delay = timerDelay(device, *image);
        EXPECT_GE(delay, delays[frame] - 20);
        EXPECT_LE(delay, delays[frame] + 5);
        ASSERT_TRUE(fireFrameTimer(device, *image));
    }
    EXPECT_EQ(device.made, 4);
    // An animation only moves.
    image->setRect(CXRect{0, 0, 60, 40});
    EXPECT_EQ(image->getRect().width, 6);
    EXPECT_EQ(image->getRect().height, 4);
    image->close();
    EXPECT_TRUE(device.live.empty());
    EXPECT_EQ(timerDelay(device, *image), -1);
}

// The frames shown tick by tick, by how the animation repeats.
TEST(ImageAnimation, RepeatsAndPalindromes) {
    const std::string gif = pilAnimation();
    if (gif.empty()) GTEST_SKIP() << needPil;
    struct Case {
        const char *name;
        const char *repeatCount;  // set before the first draw; null: as the file says
        bool palindrome;
        std::vector<int> frames;  // the current frame (1-based) after each tick
        bool stops;               // no timer is left after the last tick
    } cases[] = {
        {"for ever", nullptr, false, {2, 3, 1, 2, 3, 1}, false},
        {"palindrome", nullptr, true, {2, 3, 2, 1, 2, 3}, false},
        {"once more", "1", false, {2, 3, 1}, true},
        {"palindrome once more", "1", true, {2, 3, 2}, true},
        {"twice more", "2", false, {2, 3, 1, 2, 3, 1}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FrameScreen device;
        ScreenScope scope(&device);
        std::unique_ptr<CXImage> image = animatedImage(gif);
        if (c.repeatCount) {
            ASSERT_TRUE(setText(*image, P_REPEATCOUNT, c.repeatCount));
        }
        image->setFlag(c.palindrome, IF_PALINDROME);
        image->open();
        CXRecordingDC dc;
        image->draw(dc, image->getRect());
        for (size_t tick = 0; tick < c.frames.size(); ++tick) {
            SCOPED_TRACE(tick);
            ASSERT_TRUE(fireFrameTimer(device, *image));
            EXPECT_EQ(getText(*image, P_CURRENTFRAME), std::to_string(c.frames[tick]));
        }
        EXPECT_EQ(timerDelay(device, *image) == -1, c.stops);
        image->close();
    }
}

// A repeat count of 0 shows the first frame and starts no timer; setting
// a count later starts it; setting currentFrame shows that frame's pixmap
// without decoding again.
TEST(ImageAnimation, RepeatCountAndCurrentFrameOnAnOpenImage) {
    const std::string gif = pilAnimation();
    if (gif.empty()) GTEST_SKIP() << needPil;
    FrameScreen device;
    ScreenScope scope(&device);
    std::unique_ptr<CXImage> image = animatedImage(gif);
    ASSERT_TRUE(setText(*image, P_REPEATCOUNT, "0"));
    image->open();
    CXRecordingDC dc;
    image->draw(dc, image->getRect());
    EXPECT_EQ(timerDelay(device, *image), -1);
    ASSERT_TRUE(setText(*image, P_CURRENTFRAME, "3"));
    EXPECT_EQ(device.pixelOf(image->getImagePixmap(), 0, 0), BLUE);
    EXPECT_EQ(device.made, 4);
    ASSERT_TRUE(setText(*image, P_REPEATCOUNT, "5"));
    const int delay = timerDelay(device, *image);
    EXPECT_GE(delay, 50);
    EXPECT_LE(delay, 75);
    image->close();
}

// A referenced file that cannot be read shows a stippled box of the back
// colour over the part of the rect being drawn.
TEST(ImageAnimation, MissingFileBox) {
    FrameScreen device;
    ScreenScope scope(&device);
    CXImage image;
    image.setRect(CXRect{5, 6, 30, 20});
    ASSERT_TRUE(setText(image, P_FILENAME, "/nonexistent/picture.gif"));
    image.open();
    CXRecordingDC dc;
    image.draw(dc, CXRect{0, 0, 20, 10});
    EXPECT_TRUE(image.getStateBit(IS_MISSING_FILE));
    const std::string drawn = dc.text();
    EXPECT_NE(drawn.find("setFillStyle 3"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("fillRect 5,6,15,4"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("setFillStyle 0"), std::string::npos) << drawn;
    // The rect stays as it was.
    EXPECT_EQ(image.getRect().width, 30);
    image.close();
}

// Built-in GIF bytes: the image keeps its own copy (the caller's buffer
// may go), takes the GIF format and id 1; null bytes drop the data.
TEST(ImageAnimation, GifDataFromTheProgram) {
    const std::string gif = pilAnimation();
    if (gif.empty()) GTEST_SKIP() << needPil;
    FrameScreen device;
    ScreenScope scope(&device);
    CXImage image;
    {
        std::vector<uint8_t> held(gif.begin(), gif.end());
        image.setGIFData(held.data(), held.size());
        std::fill(held.begin(), held.end(), 0);
    }
    EXPECT_EQ(image.getId(), 1u);
    EXPECT_EQ(image.getCoding(), CXImageCoding::fileBytes);
    image.open();
    CXRecordingDC dc;
    image.draw(dc, image.getRect());
    EXPECT_EQ(device.pixelOf(image.getImagePixmap(), 1, 1), RED);
    image.close();
    image.setGIFData(nullptr, 0);
    EXPECT_TRUE(image.getDataBlocks().empty());
    EXPECT_EQ(image.getCoding(), CXImageCoding::fileBytes);
}

// Pixmaps lent through imagePixmapId and maskPixmapId: shown, sized from,
// never freed by the image; the wrong depth or an unknown pixmap is error
// 232 and changes nothing.
TEST(ImageAnimation, LentPixmaps) {
    FrameScreen device;
    ScreenScope scope(&device);
    CXImage image;
    image.setRect(CXRect{0, 0, 4, 4});
    image.open();
    const CXPixmap picture = device.createPixmap(9, 7, 24);
    const CXPixmap mask = device.createPixmap(9, 7, 1);
    const CXPixmap shallow = device.createPixmap(9, 7, 8);
    struct Case {
        PropertyCode code;
        std::string value;
        bool accepted;
    } cases[] = {
        {P_IMAGEPIXMAPID, std::to_string(shallow), false},
        {P_IMAGEPIXMAPID, "999", false},
        {P_IMAGEPIXMAPID, "x", false},
        {P_MASKPIXMAPID, std::to_string(picture), false},
        {P_IMAGEPIXMAPID, std::to_string(picture) + " extra", true},
        {P_MASKPIXMAPID, std::to_string(mask), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(setText(image, c.code, c.value), c.accepted);
    }
    EXPECT_EQ(getText(image, P_IMAGEPIXMAPID), std::to_string(picture));
    EXPECT_EQ(getText(image, P_MASKPIXMAPID), std::to_string(mask));
    EXPECT_EQ(image.getRect().width, 9);
    EXPECT_EQ(image.getRect().height, 7);
    EXPECT_EQ(getText(image, P_FORMATTEDWIDTH), "9");
    CXRecordingDC dc;
    image.draw(dc, image.getRect());
    EXPECT_NE(dc.text().find("drawImage " + std::to_string(mask) + " " + std::to_string(picture)),
              std::string::npos)
        << dc.text();
    // Given back: the image forgets both and frees neither.
    EXPECT_TRUE(setText(image, P_IMAGEPIXMAPID, ""));
    EXPECT_EQ(getText(image, P_IMAGEPIXMAPID), "");
    EXPECT_EQ(getText(image, P_MASKPIXMAPID), "");
    image.close();
    EXPECT_EQ(device.live.count(picture), 1u);
    EXPECT_EQ(device.live.count(mask), 1u);
}

// Each new frame of a magnified animation shows in the magnifier as well;
// an animation that is not magnified tells it nothing.
TEST(ImageAnimation, AMagnifiedAnimationRefreshesTheMagnifierEachFrame) {
    const std::string gif = pilAnimation();
    if (gif.empty()) GTEST_SKIP() << needPil;
    FrameScreen device;
    ScreenScope scope(&device);
    static std::vector<CXRect> followed;
    followed.clear();
    const CXMagnifyHooks saved = magnifyHooks;
    magnifyHooks.follow = [](CXImage *, const CXRect &area) { followed.push_back(area); };
    for (const bool magnified : {false, true}) {
        SCOPED_TRACE(magnified);
        followed.clear();
        std::unique_ptr<CXImage> image = animatedImage(gif);
        image->open();
        CXRecordingDC dc;
        image->draw(dc, image->getRect());
        ASSERT_EQ(image->getFrameListSize(), 3u);
        image->setState(magnified, IS_MAGNIFIED);
        for (int step = 0; step < 4; ++step) ASSERT_TRUE(fireFrameTimer(device, *image));
        ASSERT_EQ(followed.size(), magnified ? 4u : 0u);
        for (const CXRect &r : followed) {
            EXPECT_EQ(r.x, image->getRect().x);
            EXPECT_EQ(r.y, image->getRect().y);
            EXPECT_EQ(r.width, 6);
            EXPECT_EQ(r.height, 4);
        }
        image->setState(false, IS_MAGNIFIED);
        image->close();
    }
    magnifyHooks = saved;
}
