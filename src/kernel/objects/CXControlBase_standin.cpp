// STAND-IN: the minimal forms of the object and control base operations
// cards and groups call (see CXControlBase_standin.h).
#include "CXControlBase_standin.h"

namespace {

bool effectiveFont(CXObject *, std::string &, uint16_t &, uint16_t &) { return false; }
void fontMetrics(CXObject *, int16_t &ascent, int16_t &descent) {
    ascent = 12;
    descent = 3;
}
void beginSelect(CXControl *) {}

// Filled by name, so entries of the same type cannot trade places.
CXControlBaseStandin makeDefaults() {
    CXControlBaseStandin s{};
    s.effectiveFont = effectiveFont;
    s.fontMetrics = fontMetrics;
    s.beginSelect = beginSelect;
    return s;
}

}  // namespace

const CXControlBaseStandin controlBaseStandinDefaults = makeDefaults();
CXControlBaseStandin controlBaseStandin = controlBaseStandinDefaults;
