// The plain display interface: without a window system its drawing draws
// nothing and its window operations do nothing or answer fixed values, so a
// run without user interface goes through the same calls as one with.
#include "CXUIDC.h"

// The menu bar globals (set by the menubar and defaultMenubar properties).
CXGroup *menubar = nullptr;
// Fallback group for updateMenubar, which fills it from menubar when it is still null.
CXGroup *defaultMenubar = nullptr;

CXUIDC::CXUIDC() = default;

CXUIDC::~CXUIDC() {
    // The list of moving objects belongs to this interface and is destroyed with it.
    destroyList(movingObjects);
}

// Drawing.

bool CXUIDC::wantsCardBorders() { return true; }
void CXUIDC::beginCard(const CXRect &) {}
void CXUIDC::endCard() {}
void CXUIDC::setClip(const CXRect &) {}
void CXUIDC::clearClip() {}
// One bit deep, although getPixmapGeometry reports 8 for a pixmap; the two fixed answers are
// independent.
uint16_t CXUIDC::getDepth() { return 1; }
// The same width for any text, even an empty one, so layouts computed from it do not depend on the
// font or on the text's length.
uint16_t CXUIDC::textWidth(CXFont *, const char *, uint32_t) { return 1; }
void CXUIDC::setFont(CXTextSpan, uint16_t, uint16_t, CXFont *) {}
void CXUIDC::setForeground(const CXColor &) {}
void CXUIDC::setBackground(const CXColor &) {}
void CXUIDC::setDashes(uint16_t, const uint8_t *, uint16_t) {}
void CXUIDC::setFillStyle(uint16_t, CXPixmap, int16_t, int16_t) {}
void CXUIDC::setLineAttributes(uint16_t, uint16_t, uint16_t, uint16_t) {}
void CXUIDC::drawLine(int16_t, int16_t, int16_t, int16_t) {}
void CXUIDC::drawLines(const CXPoint *, uint16_t) {}
void CXUIDC::drawSegments(const CXSegment *, uint16_t) {}
void CXUIDC::drawText(int16_t, int16_t, const char *, uint32_t, CXFont *, bool) {}
void CXUIDC::drawRect(const CXRect &) {}
void CXUIDC::fillRect(const CXRect &) {}
void CXUIDC::fillRects(const CXRect *, uint16_t) {}
void CXUIDC::fillPolygon(const CXPoint *, uint16_t) {}
void CXUIDC::drawRoundRect(const CXRect &, uint16_t) {}
void CXUIDC::fillRoundRect(const CXRect &, uint16_t) {}
void CXUIDC::drawArc(const CXRect &, int16_t, int16_t) {}
void CXUIDC::fillArc(const CXRect &, int16_t, int16_t) {}
void CXUIDC::drawImage(CXPixmap, CXPixmap, int16_t, int16_t, uint16_t, uint16_t, int16_t, int16_t,
                       CXDrawable, uint16_t) {}
void CXUIDC::drawEps(double, double, double, double, double, int16_t, int16_t, CXTextSpan,
                     const char *, uint32_t, const char *, uint32_t, CXTextSpan, uint16_t,
                     uint16_t, CXFont *, const CXRect &) {}
void CXUIDC::drawPict(const uint8_t *, const CXRect &, const CXRect &) {}

// Display, windows and cursors.

CXCursor cursorTable[CURSOR_COUNT] = {};
// The cursor handles start at 0, and resetCursors in this class leaves them so; a display with
// real cursors has to fill them.
CXCursor customCursor = 0;

void CXUIDC::setStatus(const char *) {}
// Success is reported for any drawable, so callers carry on into drawing calls that do nothing.
bool CXUIDC::setDrawable(CXDrawable, uint16_t) { return true; }
void CXUIDC::endDrawing() {}
CXDrawable CXUIDC::getDrawable() { return 1; }
bool CXUIDC::openDisplay() { return true; }
bool CXUIDC::closeDisplay(bool) { return true; }
// An empty text, not null, so callers can read it as a string without a test.
const char *CXUIDC::getDisplayName() { return ""; }
void CXUIDC::resetCursors() {}
void CXUIDC::setCursor(CXWindow, CXCursor) {}
void CXUIDC::grabPointer(CXWindow) {}
void CXUIDC::ungrabPointer() {}
// Sizes are 1 rather than 0, which keeps divisions by a screen dimension defined.
uint16_t CXUIDC::getWidth() { return 1; }
uint16_t CXUIDC::getHeight() { return 1; }
uint16_t CXUIDC::getWidthMM() { return 1; }
uint16_t CXUIDC::getHeightMM() { return 1; }
uint16_t CXUIDC::getMaxPoints() { return 1; }
uint16_t CXUIDC::getVisualClass() { return 1; }
uint16_t CXUIDC::getColormapSize() { return 1; }
void CXUIDC::openWindow(CXWindow) {}
void CXUIDC::closeWindow(CXWindow) {}
// The handle is passed by reference but stays as it was; a caller cannot expect it to be emptied
// here.
void CXUIDC::destroyWindow(CXWindow &) {}
void CXUIDC::raiseWindow(CXWindow) {}
void CXUIDC::iconifyWindow(CXWindow) {}
void CXUIDC::uniconifyWindow(CXWindow) {}
void CXUIDC::setWindowName(CXWindow, const char *) {}
void CXUIDC::setColormap(CXStack *) {}
void CXUIDC::sync() {}
void CXUIDC::flush() {}
void CXUIDC::beep() {}
void CXUIDC::setInputFocus(CXWindow) {}

// Pixmaps and geometry.

void CXUIDC::freePixmap(CXPixmap &) {}
// Not 0, because the pattern cache takes a 0 pixmap for one that could not be made. Stipples get
// the same 1, so handles do not tell pixmaps apart here.
CXPixmap CXUIDC::createPixmap(uint16_t, uint16_t, uint16_t) { return 1; }
CXPixmap CXUIDC::createStipple(uint16_t, uint16_t, const uint32_t *) { return 1; }
// None of the reference parameters is written: the caller's target pixmaps and device image keep
// the values they had before the call.
void CXUIDC::scalePixmaps(CXPixmap &, CXPixmap &, uint16_t, uint16_t, CXPixmap &, CXPixmap &,
                          uint16_t, uint16_t, CXDeviceImage *&) {}

bool CXUIDC::getWindowGeometry(CXWindow, CXRect &rect) {
    // All four fields are overwritten whatever the window, so a size the caller had stored in rect
    // is replaced by 32 by 32 at the origin.
    rect.x = 0;
    rect.y = 0;
    rect.width = 32;
    rect.height = 32;
    return true;
}

bool CXUIDC::getPixmapGeometry(CXPixmap, uint16_t &width, uint16_t &height, uint16_t &depth) {
    width = 32;
    height = 32;
    depth = 8;
    return true;
}

int CXUIDC::spareOperationA() { return 3; }

// Selections.

std::unique_ptr<char[]> CXUIDC::getSelection(CXWindow, bool) {
    // An empty selection is an array holding just the terminator, not a null pointer. The caller
    // owns it and can read it as a string at once.
    std::unique_ptr<char[]> empty(new char[1]);
    empty[0] = '\0';
    return empty;
}

int CXUIDC::spareOperationB() { return 0; }
bool CXUIDC::ownsSelection() { return false; }
// The text is taken over by value, so it is freed on return even though the answer is false; the
// caller no longer has it. This agrees with ownsSelection, which denies owning any selection.
bool CXUIDC::setSelection(CXWindow, bool, std::unique_ptr<char[]>) { return false; }
void CXUIDC::clearSelection(bool) {}

void CXUIDC::setGraphicsExposures(bool) {}
void CXUIDC::copyArea(CXDrawable, CXDrawable, uint16_t, int16_t, int16_t, uint16_t, uint16_t,
                      int16_t, int16_t, uint16_t) {}
void CXUIDC::copyPlane(CXDrawable, CXDrawable, int16_t, int16_t, uint16_t, uint16_t, int16_t,
                       int16_t, uint16_t, uint32_t) {}

// Cursors, regions and raster state.

CXCursor CXUIDC::createCursor(CXPixmap, CXPixmap, uint16_t, uint16_t, uint16_t, uint16_t,
                              const CXColor *, uint16_t) {
    return 1;
}
void CXUIDC::freeCursor(CXCursor) {}
// The same handle each time; the region operations below neither store nor combine anything.
CXRegion CXUIDC::createRegion() { return 1; }
void CXUIDC::destroyRegion(CXRegion) {}
void CXUIDC::unionRectWithRegion(const CXRect &, CXRegion, CXRegion) {}
void CXUIDC::subtractRegion(CXRegion, CXRegion, CXRegion) {}
void CXUIDC::setClipOrigin(int16_t, int16_t) {}
void CXUIDC::setClipRegion(CXRegion) {}
void CXUIDC::setFunction(uint16_t) {}

uint32_t CXUIDC::drawableToId(CXDrawable) { return 1; }

bool CXUIDC::idToPixmap(uint32_t, CXPixmap &pixmap) {
    // Any id is accepted and gives handle 1, matching drawableToId, which answers 1 for any
    // drawable. An id therefore survives the round trip only in this fixed form.
    pixmap = 1;
    return true;
}

bool CXUIDC::idToWindow(uint32_t, CXWindow &window) {
    window = 1;
    return true;
}

// Keyboard bell and server description.

void CXUIDC::getBeep(uint16_t, std::string &out) { out.clear(); }
void CXUIDC::setBeep(uint16_t, int32_t) {}
// The text is cleared so that nothing from an earlier use of the caller's string passes for an
// answer.
void CXUIDC::getVendorString(std::string &out) { out.clear(); }
uint16_t CXUIDC::getBitmapPad() { return 32; }
CXWindow CXUIDC::getRootWindow() { return 1; }

CXDeviceImage *CXUIDC::snapshot(const CXRect &, CXWindow, const char *, CXImage *) {
    // Null means no picture was taken; callers have to test for it before using the result.
    return nullptr;
}

void CXUIDC::setBackdrop(const char *) {}
void CXUIDC::clearBackdrop() {}
void CXUIDC::hideMenubar() {}
void CXUIDC::showMenubar() {}
void CXUIDC::applyColormapLock() {}

// Colours.

bool CXUIDC::allocColormapCell(CXColor &) { return true; }
void CXUIDC::freeColormapCell(CXColor &) {}
// The caller's colour entries are not filled in, so they must hold usable values beforehand.
void CXUIDC::queryColormap(CXColor *, uint16_t) {}
void CXUIDC::queryColormapCell(CXColor &) {}
void CXUIDC::makePrivateColormap() {}
void CXUIDC::storeColors() {}
void CXUIDC::getPaletteColor(uint16_t, CXColor &) {}
// Reports success without setting a pixel, unlike allocColor, which stores 1 in the colour and
// also returns it.
bool CXUIDC::allocNearestColor(CXColor &, bool) { return true; }

uint32_t CXUIDC::allocColor(CXColor &colour) {
    colour.pixel = 1;
    return 1;
}

void CXUIDC::freeColor(CXColor &) {}
void CXUIDC::queryColor(CXColor &) {}
// There is no table to point to, so callers need a null test before indexing.
const CXColor *CXUIDC::getSystemColors() { return nullptr; }

// Window placement, events and input.

void CXUIDC::boundRect(CXRect &, bool) {}
void CXUIDC::handleExposures() {}
bool CXUIDC::checkAbortKey() { return false; }
// Returns at once: no window system exists whose event could end the wait.
void CXUIDC::waitConfigure(CXWindow) {}
void CXUIDC::waitReparent(CXWindow) {}
void CXUIDC::handleFocusOut() {}
// Both coordinates keep what the caller put in them, so they need a value before the call.
void CXUIDC::queryMouse(int16_t &, int16_t &) {}
uint16_t CXUIDC::queryModifiers() { return 0; }
void CXUIDC::setMouse(int16_t, int16_t) {}
// No button is ever down, so a loop that runs while one is held ends at its first test.
bool CXUIDC::getMouseButton(uint16_t, bool) { return false; }
void CXUIDC::flushEvents(uint16_t) {}

// Hook that builds the menus for a group. It starts out null, and updateMenubar then skips the
// rebuild.
void (*rebuildMenubarMenus)(CXGroup *group) = nullptr;

void CXUIDC::updateMenubar() {
    // The first menu bar seen becomes the default and stays it: later changes of menubar do not
    // replace it here, because the pointer is no longer null. If group A is current at the first
    // call and menubar is later set to null, the next line falls back to A.
    if (!defaultMenubar) defaultMenubar = menubar;
    CXGroup *group = menubar ? menubar : defaultMenubar;
    // With neither a current nor a default group there is nothing to build, and the hook is not
    // called, so it can rely on a group that is not null.
    if (group && rebuildMenubarMenus) rebuildMenubarMenus(group);
}
