// STAND-IN: the text field control, until the fields are built: the
// prototype that start-up makes as its template object; the full control
// replaces it (its operations stand in CXField_standin.h).
#pragma once

#include "CXControl.h"

class CXField : public CXControl {
public:
    ChunkType getType() const override { return CT_FIELD; }
    const char *getTypeName() const override { return "field"; }
};
