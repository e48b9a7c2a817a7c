// The image's display form on the screen and its drawing: the image pixmap
// and mask pixmap made from the stored form when the image is first drawn
// (or opened with alwaysBuffer), drawn through the mask, hit-tested through
// the mask image, and freed at the last close.
#include "CXImage.h"

#include "CXDC.h"
#include "CXGeometry.h"
#include "CXGlobals.h"
#include "CXUIDC.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// (a - b) / 2 rounded toward minus infinity.
int32_t halfDifference(int32_t a, int32_t b) {
    const int32_t d = a - b;
    return d >= 0 ? d / 2 : -((-d + 1) / 2);
}

}  // namespace

void CXImage::open() {
    const bool first = openCount == 0;
    // An image coming back (an undone delete on the card) is found again.
    if (first) ++imageGeneration;
    CXControl::open();
    if (first && (flags & IF_ALWAYS_BUFFER)) openData();
}

bool CXImage::remove() {
    // Before and after: the deletion message may draw meanwhile.
    ++imageGeneration;
    const bool removed = CXControl::remove();
    ++imageGeneration;
    return removed;
}

void CXImage::close() {
    if (state & IS_MAGNIFIED) stopMagnify(true);
    if (openCount == 1) closeData();
    CXControl::close();
}

void CXImage::openData() {
    if (!screen || imagePixmap) return;
    // A referenced file is read each time the display form is built.
    if (flags & IF_FILE_REFERENCE) loadReferencedFile();
    // A locked rect shows the picture scaled to it; otherwise the rect
    // takes the picture's size.
    const bool scale = showsScaled();
    // An animation gets every frame's pixmaps from one decode.
    const bool animated = !scale && (flags & IF_FORMAT_FIELD) == IF_FORMAT_GIF && openFrames();
    if (!animated && !openPicture(scale)) return;
    screen->endDrawing();
    const uint16_t w = pixmapWidth;
    const uint16_t h = pixmapHeight;
    if (!scale && (rect.width != w || rect.height != h)) {
        rect.x = offsetCoordinate(rect.x, halfDifference(rect.width, w));
        rect.y = offsetCoordinate(rect.y, halfDifference(rect.height, h));
        rect.width = w;
        rect.height = h;
    }
}

bool CXImage::openPicture(bool scale) {
    const uint16_t depth = screen->getDepth();
    CXBitmap mask;
    CXDeviceImage *picture =
        buildDisplayImage(*screen, depth, scale ? rect.width : 0, scale ? rect.height : 0, &mask);
    if (!picture) return false;
    const uint16_t w = picture->width;
    const uint16_t h = picture->height;
    imagePixmap = screen->createPixmap(w, h, depth);
    if (imagePixmap && screen->setDrawable(imagePixmap, depth)) screen->putImage(picture, 0, 0, 0, 0, w, h);
    screen->destroyImage(picture);
    pixmapWidth = w;
    pixmapHeight = h;
    if (!maskData.empty() || (getCoding() == CXImageCoding::fileBytes && decodedMask)) {
        shownMask = mask;
        CXDeviceImage *maskImage = buildMaskImage(*screen, shownMask);
        maskPixmap = maskImage ? screen->createPixmap(w, h, 1) : 0;
        if (maskPixmap && screen->setDrawable(maskPixmap, 1)) screen->putImage(maskImage, 0, 0, 0, 0, w, h);
        screen->destroyImage(maskImage);
    }
    return true;
}

void CXImage::closeData() {
    // A floating selection lands where it lies before the picture is stored.
    if (selectionImage == this) landSelection();
    storeEdits();
    if (!frames.empty()) {
        freeFrames();
    } else if (screen) {
        // Pixmaps a script gave are the script's to free.
        if (!(state & IS_BORROWED_IMAGE)) screen->freePixmap(imagePixmap);
        if (!(state & IS_BORROWED_MASK)) screen->freePixmap(maskPixmap);
    }
    imagePixmap = maskPixmap = 0;
    state &= ~(IS_BORROWED_IMAGE | IS_BORROWED_MASK);
    pixmapWidth = pixmapHeight = 0;
    shownMask = CXBitmap();
    paintPixels = CXWordImage();
    paintMask = CXBitmap();
    if (editedImage == this) editedImage = nullptr;
    releaseColorCube();
}

void CXImage::ensureDisplayForm() {
    if (imagePixmap || !screen) return;
    const CXDrawable drawable = screen->getDrawable();
    openData();
    screen->setDrawable(drawable, 0);
}

void CXImage::drawCentered(CXDC &dc, int16_t x, int16_t y) {
    ensureDisplayForm();
    if (!imagePixmap) return;
    drawShown(dc, 0, 0, pixmapWidth, pixmapHeight, int16_t(x - pixmapWidth / 2), int16_t(y - pixmapHeight / 2));
}

void CXImage::drawShown(CXDC &dc, int16_t sx, int16_t sy, uint16_t width, uint16_t height, int16_t dx, int16_t dy) {
    if (dc.wantsPictureColours())
        drawShownColours(dc, sx, sy, width, height, dx, dy);
    else
        dc.drawImage(maskPixmap, imagePixmap, sx, sy, width, height, dx, dy, screen ? screen->getDrawable() : 0, ink);
}

void CXImage::drawShownColours(CXDC &dc, int16_t sx, int16_t sy, uint16_t width, uint16_t height, int16_t dx,
                               int16_t dy) {
    // Only what lies on the pixmaps, as a pixmap copy would clip.
    const int32_t w = std::min<int32_t>(width, int32_t(pixmapWidth) - sx);
    const int32_t h = std::min<int32_t>(height, int32_t(pixmapHeight) - sy);
    if (sx < 0 || sy < 0 || w <= 0 || h <= 0) return;
    const std::shared_ptr<const DecodedPicture> picture = pictureForDisplay();
    if (!picture || picture->words.width == 0 || picture->words.height == 0) return;
    const CXWordImage &words = picture->words;
    // The pixmaps may show the picture scaled (a locked rect): each of
    // their pixels is the nearest picture pixel, as when they were made.
    std::vector<uint32_t> columns(static_cast<size_t>(w));
    for (int32_t i = 0; i < w; ++i) columns[size_t(i)] = uint32_t(uint64_t(sx + i) * words.width / pixmapWidth);
    std::vector<uint32_t> rgb(size_t(w) * size_t(h));
    for (int32_t j = 0; j < h; ++j) {
        const uint32_t *in = &words.pixels[size_t(uint64_t(sy + j) * words.height / pixmapHeight) * words.width];
        uint32_t *out = &rgb[size_t(j) * size_t(w)];
        for (int32_t i = 0; i < w; ++i) {
            const uint32_t v = in[columns[size_t(i)]];
            out[i] = picture->rgb ? v & 0xffffff : tableRGB(v);
        }
    }
    // The mask as the mask pixmap shows it, at the pixmaps' size.
    CXBitmap mask;
    const bool masked = maskPixmap && shownMask.width == pixmapWidth && shownMask.height == pixmapHeight;
    if (masked) {
        mask.reset(uint16_t(w), uint16_t(h), false);
        for (int32_t j = 0; j < h; ++j)
            for (int32_t i = 0; i < w; ++i)
                if (shownMask.get(uint32_t(sx + i), uint32_t(sy + j))) mask.set(uint32_t(i), uint32_t(j));
    }
    CXPictureColours colours;
    colours.rgb = rgb.data();
    colours.mask = masked ? mask.bits.data() : nullptr;
    colours.maskBytesPerLine = mask.bytesPerLine;
    colours.width = uint16_t(w);
    colours.height = uint16_t(h);
    dc.drawPicture(colours, dx, dy);
}

void CXImage::draw(CXDC &dc, const CXRect &dirty) {
    ensureDisplayForm();
    const CXRect area = rectIntersect(dirty, rect);
    if (imagePixmap && area.width && area.height) {
        // Where the pixmaps' picture lies in the rect: at its corner, or,
        // while a handle crops it, where the crop will put it.
        CXRect placed{0, 0, std::min(rect.width, pixmapWidth), std::min(rect.height, pixmapHeight)};
        int16_t skipX = 0, skipY = 0;
        if (croppingByHandle() && (rect.width != naturalWidth || rect.height != naturalHeight)) {
            computeCropOffsets(placed, skipX, skipY);
            placed.width = uint16_t(std::max(0, std::min<int32_t>(placed.width, pixmapWidth - skipX)));
            placed.height = uint16_t(std::max(0, std::min<int32_t>(placed.height, pixmapHeight - skipY)));
        }
        placed.x = offsetCoordinate(rect.x, placed.x);
        placed.y = offsetCoordinate(rect.y, placed.y);
        // Nothing past the pixmaps (the rect may have changed since).
        const CXRect shown = rectIntersect(area, placed);
        if (shown.width && shown.height)
            drawShown(dc, int16_t(shown.x - placed.x + skipX), int16_t(shown.y - placed.y + skipY), shown.width,
                      shown.height, shown.x, shown.y);
    } else if ((state & IS_MISSING_FILE) && area.width && area.height) {
        drawMissingFile(dc, area);
    }
    if (state & IS_SELECTION) drawMarquee(dc);
    if (state & IS_START_FRAME_TIMER) startFrameTimer();
    if (state & IS_MAGNIFIED) drawMagnifyFrame(dc);
    if (state & CS_KEY_FOCUS) drawFocusBorder(dc, rect, borderWidth);
    if (flags & OF_SHOW_BORDER) {
        if (flags & OF_3D) draw3dBorder(dc, rect, 0, borderWidth);
        else drawBorder(dc, rect, borderWidth);
    }
}

bool CXImage::intersects(const CXRect &probe) {
    if (!CXControl::intersects(probe)) return false;
    if (probe.width > 1 || probe.height > 1 || shownMask.width == 0) return true;
    const int32_t x = probe.x - rect.x;
    const int32_t y = probe.y - rect.y;
    return x >= 0 && y >= 0 && x < shownMask.width && y < shownMask.height && shownMask.get(uint32_t(x), uint32_t(y));
}

void CXImage::storeEdits() {
    if (!(state & IS_EDITED) || !imagePixmap || !screen) return;
    state &= ~IS_EDITED;
    if (editedImage == this) editedImage = nullptr;
    // What the pixmaps show, at their size: a scaled image keeps its
    // painted pixels at the size it was painted at.
    const uint16_t w = pixmapWidth;
    const uint16_t h = pixmapHeight;
    CXBitmap mask;
    CXDeviceImage *picture = nullptr;
    if (paintPixels.width) {
        // The painted picture is at hand in memory: no round trip.
        mask = paintMask;
        picture = screen->createImage(screen->getDepth(), paintPixels.width, paintPixels.height, false, 0, false, true);
        if (picture)
            for (uint32_t y = 0; y < paintPixels.height; ++y)
                packImageRow(*picture, y, &paintPixels.pixels[size_t(y) * paintPixels.width]);
    } else {
        if (maskPixmap) {
            CXDeviceImage *shown = screen->getImage(maskPixmap, 0, 0, w, h);
            if (shown) mask = bitmapOf(*shown);
            screen->destroyImage(shown);
        }
        picture = screen->getImage(imagePixmap, 0, 0, w, h);
    }
    if (!picture) return;
    // The new table's colours are taken before the old ones are given back,
    // so the display cannot hand a freed cell to the new table.
    const std::vector<CXColor> oldColors = colors;
    flags &= ~IF_OLD_COLORS;
    const CXWordImage indices = buildColorTable(*screen, *picture, mask.width ? &mask : nullptr);
    screen->destroyImage(picture);
    storePixels(indices, mask.width ? &mask : nullptr);
    if (mask.width) shownMask = mask;
    if (openCount != 0) {
        for (CXColor &c : colors) screen->allocColor(c);
        for (CXColor c : oldColors) screen->freeColor(c);
    }
}
