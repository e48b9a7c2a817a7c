// STAND-IN: the player control.  For now the prototype that start-up makes as
// its template object; the full control replaces it.
#pragma once

#include "CXControl.h"

class CXPlayer : public CXControl {
public:
    ChunkType getType() const override { return CT_PLAYER; }
    const char *getTypeName() const override { return "player"; }
};
