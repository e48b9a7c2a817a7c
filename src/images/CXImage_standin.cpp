// STAND-IN: the image operations (see CXImage_standin.h).  Images hold no
// pixels yet: pastes change nothing, and a pattern is a blank pixmap of the
// image's size.
#include "CXImage_standin.h"

#include "CXGlobals.h"
#include "CXImage.h"
#include "CXUIDC.h"

namespace {

void dropSelection(CXImage *) {}
void pasteImage(CXImage *, CXImage *) {}
CXImage *cardTopImageOrNew(CXCard *) { return nullptr; }

bool makePatternPixmap(CXImage *image, CXPixmap &pixmap, std::vector<CXColor> &colours) {
    colours.clear();
    if (!screen || !image) return false;
    const CXRect &rect = image->getRect();
    pixmap = screen->createPixmap(rect.width ? rect.width : 1, rect.height ? rect.height : 1, screen->getDepth());
    return pixmap != 0;
}

// Filled by name, so entries of the same type cannot trade places.
CXImageStandin makeDefaults() {
    CXImageStandin s{};
    s.dropSelection = dropSelection;
    s.pasteImage = pasteImage;
    s.cardTopImageOrNew = cardTopImageOrNew;
    s.makePatternPixmap = makePatternPixmap;
    return s;
}

}  // namespace

const CXImageStandin imageStandinDefaults = makeDefaults();
CXImageStandin imageStandin = imageStandinDefaults;
