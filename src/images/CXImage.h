// STAND-IN: the image control, until the images are built: the prototype
// that start-up makes as templateImage and the brush-shape set-up it asks of
// it; the full image with its pixel data and paint tools replaces it (its
// operations stand in CXImage_standin.h).
#pragma once

#include "CXControl.h"

class CXImage : public CXControl {
public:
    ChunkType getType() const override { return CT_IMAGE; }
    const char *getTypeName() const override { return "image"; }

    // Makes the brush, eraser and spray shapes once the first stack is
    // loaded.  STAND-IN: there are no paint tools yet.
    void initBrushShapes() {}
};
