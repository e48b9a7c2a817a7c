// A group of controls (a background when placed on several cards).
// Minimal form: the prototype that start-up makes as templateGroup.
#pragma once

#include "CXObject.h"

class CXGroup : public CXObject {
public:
    ChunkType getType() const override { return CT_GROUP; }
    const char *getTypeName() const override { return "group"; }

    // The child control by mode, id, number or name.  Minimal form: groups
    // hold no controls yet (CXStack_standin_objchunks.cpp), so none.
    CXObject *findControl(int32_t mode, CXTextSpan text, ChunkType type);
};
