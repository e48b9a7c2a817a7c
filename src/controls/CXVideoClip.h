// STAND-IN: the video clip of a stack, as far as it is built: the prototype
// that start-up makes as its template object; its record and copy are in
// CXVideoClip_standin.h.  The full clip replaces it.
#pragma once

#include "CXObject.h"

class CXVideoClip : public CXObject {
public:
    ChunkType getType() const override { return CT_VIDEO_CLIP; }
    const char *getTypeName() const override { return "videoclip"; }
};
