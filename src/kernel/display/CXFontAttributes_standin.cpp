// STAND-IN: an object's font attributes (see CXFontAttributes_standin.h):
// no object has a font of its own yet, and every font measures as the
// default one.
#include "CXFontAttributes_standin.h"

namespace {

bool effectiveFont(CXObject *, std::string &, uint16_t &, uint16_t &) { return false; }
void fontMetrics(CXObject *, int16_t &ascent, int16_t &descent) {
    ascent = 12;
    descent = 3;
}

// Filled by name, so entries of the same type cannot trade places.
CXFontAttributesStandin makeDefaults() {
    CXFontAttributesStandin s{};
    s.effectiveFont = effectiveFont;
    s.fontMetrics = fontMetrics;
    return s;
}

}  // namespace

const CXFontAttributesStandin fontAttributesStandinDefaults = makeDefaults();
CXFontAttributesStandin fontAttributesStandin = fontAttributesStandinDefaults;
