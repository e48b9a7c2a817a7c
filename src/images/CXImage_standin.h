// STAND-IN: the image control's pixels and paint tools (CXImage), until the
// images are built; it goes then, and its callers call the image itself.
// Each entry is the image operation of the same name, doing the least its
// callers need; tests may swap single entries for forms of their own and
// put imageStandinDefaults back.
#pragma once

#include "CXTypes.h"

#include <vector>

class CXCard;
class CXImage;

struct CXImageStandin {
    // --- Used by the clipboard

    // The image drops its floating paint selection onto its pixels.
    void (*dropSelection)(CXImage *image);
    // Pastes the source's pixels into the target as a floating selection.
    void (*pasteImage)(CXImage *target, CXImage *source);
    // The topmost image of the card, or a new card-sized paint image when
    // it has none (CXCard::createPaintImage); null when none can be made.
    CXImage *(*cardTopImageOrNew)(CXCard *card);

    // --- Used by the pattern pixmap cache

    // Makes the pixmap that tiles the image as a pattern, with the colours
    // it allocated; false when it cannot.
    bool (*makePatternPixmap)(CXImage *image, CXPixmap &pixmap, std::vector<CXColor> &colours);
};

extern CXImageStandin imageStandin;
extern const CXImageStandin imageStandinDefaults;
