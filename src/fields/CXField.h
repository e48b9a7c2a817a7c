// The text field control.  Minimal form: the prototype that start-up makes as
// its template object; the full control replaces it.
#pragma once

#include "CXControl.h"

class CXField : public CXControl {
public:
    ChunkType getType() const override { return CT_FIELD; }
    const char *getTypeName() const override { return "field"; }
};
