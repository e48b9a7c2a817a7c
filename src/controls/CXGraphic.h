// The graphic control.  Minimal form: the prototype that start-up makes as
// its template object; the full control replaces it.
#pragma once

#include "CXObject.h"

class CXGraphic : public CXObject {
public:
    ChunkType getType() const override { return CT_GRAPHIC; }
    const char *getTypeName() const override { return "graphic"; }
};
