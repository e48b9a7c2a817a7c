// A group of controls (a background when placed on several cards).
// Minimal form: the prototype that start-up makes as templateGroup.
#pragma once

#include "CXObject.h"

class CXGroup : public CXObject {
public:
    ChunkType getType() const override { return CT_GROUP; }
    const char *getTypeName() const override { return "group"; }
};
