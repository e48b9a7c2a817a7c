// STAND-IN: the display's colours (the colour-name table and the colour
// parser of CXUIDC), until colours are built; it goes then, and its callers
// ask the display.  Tests may swap single entries and put
// uidcStandinDefaults back.
#pragma once

#include "CXTypes.h"

#include <string>

struct CXUIDCStandin {
    // Whether text is a colour: 1 yes, 0 no, -1 cannot tell.  Three
    // integers separated by commas, a palette number and the "#" forms are
    // recognised; a colour name cannot be told apart yet (-1).
    int (*colorCheck)(CXTextSpan text);
    // The built-in colour names, one a line (none yet).
    void (*colorNames)(std::string &list);
};

extern CXUIDCStandin uidcStandin;
extern const CXUIDCStandin uidcStandinDefaults;
