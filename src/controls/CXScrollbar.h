// STAND-IN: the scrollbar control.  For now the prototype that start-up makes as
// its template object; the full control replaces it.
#pragma once

#include "CXControl.h"

class CXScrollbar : public CXControl {
public:
    ChunkType getType() const override { return CT_SCROLLBAR; }
    const char *getTypeName() const override { return "scrollbar"; }
};
