// An image drawn on a device that takes pictures by their colours (the
// printer of a run without a display): the area handed over is the one the
// pixmaps would have shown, at the source offset, scaled to a locked rect,
// through the mask as shown, and the icon's whole picture.
#include "CXImage.h"

#include "CXGlobals.h"
#include "CXUIDC.h"
#include "ImageFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Each picture handed over as "x,y rows": one letter a pixel (R, G, B by
// colour, ? another), "." where the mask hides it, rows joined by "/".
class ColourDC : public CXDC {
public:
    bool wantsPictureColours() override { return true; }
    void drawPicture(const CXPictureColours &p, int16_t x, int16_t y) override {
        std::string text = std::to_string(x) + "," + std::to_string(y) + " ";
        for (uint32_t j = 0; j < p.height; ++j) {
            if (j) text += '/';
            for (uint32_t i = 0; i < p.width; ++i) {
                const bool shown = !p.mask || ((p.mask[j * p.maskBytesPerLine + i / 8] >> (7 - i % 8)) & 1);
                const uint32_t c = p.rgb[j * p.width + i];
                text += !shown ? '.' : c == 0xff0000 ? 'R' : c == 0x00ff00 ? 'G' : c == 0x0000ff ? 'B' : '?';
            }
        }
        if (!p.mask) text += " unmasked";
        drawn += text;
    }
    void drawImage(CXPixmap, CXPixmap, int16_t, int16_t, uint16_t, uint16_t, int16_t, int16_t, CXDrawable,
                   uint16_t) override {
        drawn += "drawImage";
    }
    std::string drawn;
};

struct ScreenScope {
    CXUIDC *saved;
    explicit ScreenScope(CXUIDC *s) : saved(screen) { screen = s; }
    ~ScreenScope() { screen = saved; }
};

// 4 x 2: "RGBR" over "GGBR", the G of the top row masked out (masked),
// or every pixel shown.
std::unique_ptr<CXImage> pictureImage(bool masked, const CXRect &rect) {
    auto image = std::make_unique<CXImage>();
    image->setColorTable({rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255)});
    CXWordImage picture(4, 2);
    picture.pixels = {0, 1, 2, 0, 1, 1, 2, 0};
    CXBitmap mask(4, 2, true);
    mask.bits[0] = 0xb0;
    image->storePixels(picture, masked ? &mask : nullptr);
    image->setFlag(rect.width != 4 || rect.height != 2, OF_LOCK_LOCATION);
    image->setRect(rect);
    return image;
}

}  // namespace

TEST(ImagePrint, TheAreaShownIsHandedByItsColours) {
    // The plain device of a run without a display: its pixmaps hold nothing.
    CXUIDC device;
    ScreenScope scope(&device);
    struct Case {
        const char *what;
        bool masked;
        CXRect rect;
        CXRect dirty;  // {0,0,0,0}: drawn as an icon centred at 50,60
        const char *handed;
    } cases[] = {
        {"whole", true, {10, 20, 4, 2}, {10, 20, 4, 2}, "10,20 R.BR/GGBR"},
        {"from its second column", true, {10, 20, 4, 2}, {11, 20, 10, 10}, "11,20 .BR/GBR"},
        {"one row", true, {10, 20, 4, 2}, {10, 21, 2, 1}, "10,21 GG"},
        {"unmasked", false, {10, 20, 4, 2}, {0, 0, 100, 100}, "10,20 RGBR/GGBR unmasked"},
        {"scaled twice", true, {10, 20, 8, 4}, {10, 20, 8, 4}, "10,20 RR..BBRR/RR..BBRR/GGGGBBRR/GGGGBBRR"},
        {"scaled, part", true, {10, 20, 8, 4}, {13, 21, 3, 2}, "13,21 .BB/GBB"},
        {"scaled by 1.5", true, {10, 20, 6, 3}, {10, 20, 6, 3}, "10,20 RR.BBR/RR.BBR/GGGBBR"},
        {"icon", true, {10, 20, 4, 2}, {0, 0, 0, 0}, "48,59 R.BR/GGBR"},
        {"scaled icon", false, {10, 20, 8, 4}, {0, 0, 0, 0}, "46,58 RRGGBBRR/RRGGBBRR/GGGGBBRR/GGGGBBRR unmasked"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CXImage> image = pictureImage(c.masked, c.rect);
        image->open();
        ColourDC dc;
        if (c.dirty.width)
            image->draw(dc, c.dirty);
        else
            image->drawCentered(dc, 50, 60);
        EXPECT_EQ(dc.drawn, c.handed);
        image->close();
    }
}
