// Images as the source of other things: the brush, eraser and spray shapes
// and their cursors, the pixmaps that tile an image as a pattern, and a
// screen snapshot taken into an image.
#include "CXImage_paint.h"

#include "CXDispatch.h"
#include "CXGlobalProperties.h"
#include "CXGlobals.h"
#include "CXPropertyCodes.h"
#include "CXUIDC.h"

#include <algorithm>

namespace {

// Cursor slots the tool shapes replace.
constexpr uint32_t BRUSH_CURSOR = 2;
constexpr uint32_t SPRAY_CURSOR = 3;
constexpr uint32_t ERASER_CURSOR = 4;

// Keeps bufferHiddenImages-style building on for one pattern: a closed
// image is opened for the copy and closed again after it.
struct OpenForPattern {
    CXImage &image;
    bool opened;
    explicit OpenForPattern(CXImage &i) : image(i), opened(i.getOpenCount() == 0) {
        if (opened) image.open();
    }
    ~OpenForPattern() {
        if (opened) image.close();
    }
};

}  // namespace

void CXImage::initBrushShapes() {
    struct Slot {
        uint32_t id;
        PropertyCode which;
    };
    for (const Slot &slot : {Slot{brushShapeId, P_BRUSH}, Slot{eraserShapeId, P_ERASER}, Slot{sprayShapeId, P_SPRAY}}) {
        CXObject *found = dispatcher ? dispatcher->findObjectById(CT_IMAGE, slot.id) : nullptr;
        CXImage *image = found && found->getType() == CT_IMAGE ? static_cast<CXImage *>(found) : this;
        image->setBrushShape(slot.which);
    }
}

CXToolShape CXImage::toolShape() {
    CXToolShape shape;
    CXWordImage words;
    CXBitmap mask;
    bool rgb = false;
    if (state & IS_EDITED) storeEdits();
    if (!decodePicture(words, mask, rgb) || !words.width || !words.height) return shape;
    // The shape is the mask: an image without one stamps its whole rect.
    if (mask.width != words.width || mask.height != words.height) mask.reset(words.width, words.height, true);
    shape.bits = mask;
    shape.hotX = std::clamp<int16_t>(xHot, 1, int16_t(words.width));
    shape.hotY = std::clamp<int16_t>(yHot, 1, int16_t(words.height));
    return shape;
}

bool CXImage::setBrushShape(PropertyCode which) {
    CXToolShape *target = which == P_BRUSH ? &brushShape : which == P_ERASER ? &eraserShape
                          : which == P_SPRAY ? &sprayShape : nullptr;
    if (!target) return false;
    CXToolShape shape = toolShape();
    if (!shape.bits.width) return false;
    *target = std::move(shape);
    const uint32_t slot = which == P_BRUSH ? BRUSH_CURSOR : which == P_ERASER ? ERASER_CURSOR : SPRAY_CURSOR;
    if (const CXCursor cursor = makeCursor()) {
        if (cursorTable[slot] && screen) screen->freeCursor(cursorTable[slot]);
        cursorTable[slot] = cursor;
    }
    return true;
}

bool CXImage::makePatternPixmap(CXPixmap &pixmap, std::vector<CXColor> &colours) {
    colours.clear();
    pixmap = 0;
    if (!screen) return false;
    OpenForPattern scope(*this);
    const CXDrawable drawable = screen->getDrawable();
    ensureDisplayForm();
    if (!imagePixmap || !pixmapWidth || !pixmapHeight) {
        screen->setDrawable(drawable, 0);
        return false;
    }
    const uint16_t depth = screen->getDepth();
    pixmap = screen->createPixmap(pixmapWidth, pixmapHeight, depth);
    if (pixmap)
        screen->copyArea(imagePixmap, pixmap, depth, 0, 0, pixmapWidth, pixmapHeight, 0, 0, 3);
    // The pattern holds references of its own to every colour, so it
    // outlives the image's table.
    colours = colors;
    for (CXColor &c : colours) screen->allocColor(c);
    screen->setDrawable(drawable, 0);
    return pixmap != 0;
}

bool CXImage::importSnapshot(const CXRect &area, CXWindow window, const char *displayName) {
    if (!screen) return false;
    CXDeviceImage *shot = screen->snapshot(area, window, displayName, this);
    if (!shot) return false;
    closeData();
    flags &= ~(IF_FORMAT_FIELD | IF_FILE_REFERENCE);
    const CXWordImage indices = buildColorTable(*screen, *shot, nullptr);
    screen->destroyImage(shot);
    storePixels(indices, nullptr);
    if (openCount) {
        for (CXColor &c : colors) screen->allocColor(c);
        redrawRect(rect, false);
    }
    return true;
}
