// A video clip of a stack.  Minimal form: the prototype that start-up makes as
// its template object; the full control replaces it.
#pragma once

#include "CXObject.h"

class CXVideoClip : public CXObject {
public:
    ChunkType getType() const override { return CT_VIDEO_CLIP; }
    const char *getTypeName() const override { return "videoclip"; }
};
