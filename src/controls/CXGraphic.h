// STAND-IN: the graphic control.  For now the prototype that start-up makes as
// its template object; the full control replaces it.
#pragma once

#include "CXControl.h"

class CXGraphic : public CXControl {
public:
    ChunkType getType() const override { return CT_GRAPHIC; }
    const char *getTypeName() const override { return "graphic"; }
};
