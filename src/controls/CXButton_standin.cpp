// STAND-IN: the minimal forms of the button operations (see
// CXButton_standin.h).
#include "CXButton_standin.h"

#include "CXObject.h"

namespace {

uint16_t getFamily(CXObject *) { return 0; }
bool getCardHilite(CXObject *button, uint32_t) { return button->getStateBit(OS_HILITED); }
void setCardHilite(CXObject *, uint32_t, bool) {}
void setDefault(CXObject *, bool) {}

// Filled by name, so entries of the same type cannot trade places.
CXButtonStandin makeDefaults() {
    CXButtonStandin s{};
    s.getFamily = getFamily;
    s.getCardHilite = getCardHilite;
    s.setCardHilite = setCardHilite;
    s.setDefault = setDefault;
    return s;
}

}  // namespace

const CXButtonStandin buttonStandinDefaults = makeDefaults();
CXButtonStandin buttonStandin = buttonStandinDefaults;
