// The colour, pattern, pixel and ink rows of the object property table: the
// functions the rows of CXObject_props.cpp call, kept with the colour slots
// in CXObject_colors.cpp.
#pragma once

#include "CXPropertyTable.h"

class CXObject;

struct CXObjectColors {
    using Call = CXPropertyCall;

    // The slot a colour, pattern or pixel code names (penColor and
    // penPattern slot 0, brushColor and brushPattern slot 1).
    static uint16_t slotOf(PropertyCode code);

    // A slot's text; unset, the parent's answer with the effective flag,
    // else empty.  Setting redraws the object when open.
    static int getColor(CXObject &o, Call &c);
    static int setColor(CXObject &o, Call &c);
    static int getColors(CXObject &o, Call &c);
    static int setColors(CXObject &o, Call &c);
    static int getPattern(CXObject &o, Call &c);
    static int setPattern(CXObject &o, Call &c);
    static int getPatterns(CXObject &o, Call &c);
    static int setPatterns(CXObject &o, Call &c);
    static int getPixel(CXObject &o, Call &c);
    static int setPixel(CXObject &o, Call &c);
    static int getInk(CXObject &o, Call &c);
    static int setInk(CXObject &o, Call &c);
};

// The ink names by ink number 0 to CX_INK_MAX, and the number of a name
// (any case, first match), or -1.
const char *inkName(uint8_t ink);
int inkNumber(CXTextSpan name);
