// A group of controls (a background when placed on several cards).
// Minimal form: the prototype that start-up makes as templateGroup.
#pragma once

#include "CXControl.h"

class CXGroup : public CXControl {
public:
    ChunkType getType() const override { return CT_GROUP; }
    const char *getTypeName() const override { return "group"; }
};
