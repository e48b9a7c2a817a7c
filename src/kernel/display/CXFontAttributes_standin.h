// STAND-IN: an object's font attributes (CXObject::getFontAttributes): its
// effective text font looked up in its stack's font table, and that font's
// ascent and descent, until the object's font handling lands (it replaces
// this file).  Tests may swap single entries and put
// fontAttributesStandinDefaults back.
#pragma once

#include <cstdint>
#include <string>

class CXObject;

struct CXFontAttributesStandin {
    // The object's effective text font, size and style; false when it has
    // none (none has yet).
    bool (*effectiveFont)(CXObject *object, std::string &name, uint16_t &size, uint16_t &style);
    // The ascent and descent of the object's effective font: the default
    // 12-point font's.
    void (*fontMetrics)(CXObject *object, int16_t &ascent, int16_t &descent);
};

extern CXFontAttributesStandin fontAttributesStandin;
extern const CXFontAttributesStandin fontAttributesStandinDefaults;
