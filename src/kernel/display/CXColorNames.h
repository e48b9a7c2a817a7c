// The engine's built-in colour names: a fixed table of 555 names with 8-bit
// components, and the lookup that finds a name whatever its case and blanks.
#pragma once

#include "CXTypes.h"

#include <cstddef>
#include <cstdint>

struct CXColorName {
    const char *name;
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

// The table is sorted by name without regard to case (byte order of the
// lower-cased names).  AntiqueWhite4, Beige and Gray0 occur twice with
// different values; the lookup finds the one its binary search meets first.
constexpr size_t COLOR_NAME_COUNT = 555;
extern const CXColorName colorNameTable[COLOR_NAME_COUNT];

// Orders text against a table name: both lower-cased, white space in the
// text skipped, the end of either counting as the lowest character.
// Negative, 0 or positive as text sorts before, equal to or after name.
int compareColorName(CXTextSpan text, const char *name);

// The entry text names, or null.  Binary search over the table; allocates
// nothing.
const CXColorName *findColorName(CXTextSpan text);
