// A screen snapshot as an image's picture: the display grabs the area and
// the image builds its colour table from the pixels.
#include "CXImage.h"

#include "CXGlobals.h"
#include "CXImageBuffers.h"
#include "CXUIDC.h"

bool CXImage::importSnapshot(const CXRect &area, CXWindow window, const char *displayName) {
    if (!screen) return false;
    CXDeviceImage *picture = screen->snapshot(area, window, displayName, this);
    if (!picture) return false;
    // The picture replaces any file data; building the colour table also
    // sets the natural size and the rect.
    flags &= ~(IF_FORMAT_FIELD | IF_OLD_COLORS | IF_FILE_REFERENCE);
    const CXWordImage pixels = buildColorTable(*screen, *picture, nullptr);
    screen->destroyImage(picture);
    storePixels(pixels, nullptr);
    return true;
}
