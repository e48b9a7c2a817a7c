// The magnifier control: it holds no picture of its own and hands its
// pointer, presses and drawing to the image being magnified.
#include "CXMagnifier.h"

#include "CXGeometry.h"
#include "CXImage.h"
#include "CXStack.h"
#include "CXStream.h"

namespace {

constexpr uint8_t MAGNIFIER_TAG = 16;

}  // namespace

CXImage *magnifiedImage = nullptr;
CXMagnify *magnifierControl = nullptr;
// A zero here is read as 8 by the image's code, which divides by it.
uint16_t magnifyFactor = 8;
CXRect magnifyArea;
const char magnifyStackName[] = "Magnify";

CXMagnify::~CXMagnify() {
    // Another magnifier may have registered since; its pointer must survive this one's end.
    if (magnifierControl == this) magnifierControl = nullptr;
}

void CXMagnify::open() {
    CXControl::open();
    magnifierControl = this;
    cursorSet = false;
}

void CXMagnify::close() {
    if (magnifierControl == this) {
        // False, because the stack is already closing: true would have the image close it again.
        // The call also sets magnifiedImage to null.
        if (magnifiedImage) magnifiedImage->stopMagnify(false);
        magnifierControl = nullptr;
    }
    CXControl::close();
}

bool CXMagnify::onMouseMove(int16_t x, int16_t y) {
    if (!magnifiedImage) return false;
    lastMouseX = x;
    lastMouseY = y;
    if (!cursorSet) {
        // The paint tools work here: the cursor is the painted image's.
        CXStack *own = getStack();
        CXStack *painted = magnifiedImage->getStack();
        if (own && painted) own->setCursor(painted->getToolCursor(), true);
        // Set even when a stack was not found, so the lookup runs once per visit of the pointer,
        // not at each move.
        cursorSet = true;
    }
    // Offsets from the control's corner: at factor 8, an x of 20 falls on the third pixel column
    // of magnifyArea (20 / 8 = 2).
    return magnifiedImage->magnifierMouseMove(int16_t(x - rect.x), int16_t(y - rect.y));
}

void CXMagnify::onMouseLeave() {
    cursorSet = false;
    CXControl::onMouseLeave();
}

bool CXMagnify::onMouseDown(uint16_t button) {
    // No position goes along: the image uses the one stored by its last magnifierMouseMove, so a
    // move has to come before the press.
    return magnifiedImage ? magnifiedImage->magnifierMouseDown(button) : false;
}

bool CXMagnify::onMouseUp(uint16_t button) {
    return magnifiedImage ? magnifiedImage->magnifierMouseUp(button) : false;
}

bool CXMagnify::onDoubleDown(uint16_t button) {
    return magnifiedImage ? magnifiedImage->magnifierDoubleDown(button) : false;
}

bool CXMagnify::onDoubleUp(uint16_t button) {
    return magnifiedImage ? magnifiedImage->magnifierDoubleUp(button) : false;
}

void CXMagnify::draw(CXDC &, const CXRect &dirty) {
    if (!magnifiedImage) return;
    const CXRect area = rectIntersect(dirty, rect);
    if (!area.width || !area.height) return;
    // The image adds the control's corner back when it places the enlarged rows.
    magnifiedImage->drawMagnified(CXRect{int16_t(area.x - rect.x), int16_t(area.y - rect.y), area.width, area.height});
}

int CXMagnify::save(CXStream *stream) {
    if (streamWriteUint8(MAGNIFIER_TAG, stream) != IO_NORMAL) return 2;
    return CXControl::save(stream);
}

CXControl *CXMagnify::clone(bool attachIt, uint16_t placement) {
    // The copy starts with cursorSet false and is not magnifierControl until it is opened.
    CXMagnify *copy = new CXMagnify(*this);
    if (attachIt) copy->attach(placement);
    return copy;
}

int CXMagnify::load(CXStream *stream, const char *version) { return loadObjectRecord(stream, version); }
