// STAND-IN: the button control.  For now the prototype that start-up makes as
// its template object; the full control replaces it.
#pragma once

#include "CXControl.h"

class CXButton : public CXControl {
public:
    ChunkType getType() const override { return CT_BUTTON; }
    const char *getTypeName() const override { return "button"; }
};
