// Cursors made from images: the picture's dark pixels under its mask show
// in black, the rest of the mask in white, with the image's hot spot.
#include "CXImage.h"

#include "CXGlobals.h"
#include "CXUIDC.h"

namespace {

// Red + green + blue of 8-bit components below this is a dark pixel (half
// of full white, as the 16-bit sums of the colour table count it).
constexpr uint32_t darkSum = 382;

bool isDark(uint32_t rgb) {
    return ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF) < darkSum;
}

// A 1-bit pixmap of the bitmap's pixels on the screen (0: none).
CXPixmap bitmapPixmap(const CXBitmap &bitmap) {
    CXDeviceImage *image = CXImage::buildMaskImage(*screen, bitmap);
    if (!image) return 0;
    CXPixmap pixmap = screen->createPixmap(bitmap.width, bitmap.height, 1);
    if (pixmap && screen->setDrawable(pixmap, 1))
        screen->putImage(image, 0, 0, 0, 0, bitmap.width, bitmap.height);
    screen->destroyImage(image);
    screen->endDrawing();
    return pixmap;
}

}  // namespace

CXCursor CXImage::makeCursor() {
    if (!screen) return 0;
    if (state & IS_EDITED) {
        storeEdits();
        state |= IS_EDITED;
        editedImage = this;
    }
    CXWordImage words;
    CXBitmap mask;
    bool rgb = false;
    if (!decodePicture(words, mask, rgb) || words.width == 0 || words.height == 0) return 0;
    const uint16_t w = words.width;
    const uint16_t h = words.height;
    if (mask.width != w || mask.height != h) mask.reset(w, h, true);
    CXBitmap shape(w, h, false);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t v = words.pixels[size_t(y) * w + x];
            if (mask.get(x, y) && isDark(rgb ? v : tableRGB(v))) shape.set(x, y);
        }
    const CXPixmap source = bitmapPixmap(shape);
    const CXPixmap maskPixmap = bitmapPixmap(mask);
    const CXColor colours[2] = {CXColor{0, 0, 0, 0, 7}, CXColor{0, 65535, 65535, 65535, 7}};
    const auto hot = [](int16_t v) { return uint16_t(v < 0 ? 0 : v); };
    return screen->createCursor(maskPixmap, source, w, h, hot(xHot), hot(yHot), colours, 2);
}

CXCursor CXImage::setAsCursor() {
    const CXCursor cursor = makeCursor();
    if (!cursor) return 0;
    if (customCursor && screen) screen->freeCursor(customCursor);
    customCursor = cursor;
    return cursor;
}
