// STAND-IN: the encapsulated PostScript object.  For now the prototype that
// start-up makes as its template object; the full control replaces it.
#pragma once

#include "CXControl.h"

class CXEPS : public CXControl {
public:
    ChunkType getType() const override { return CT_EPS; }
    const char *getTypeName() const override { return "EPS"; }
};
