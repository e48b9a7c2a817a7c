// Minimal forms of the button, font and stack services the group calls (see
// CXGroup_standin_group.h).
#include "CXGroup_standin_group.h"

#include "CXControl.h"
#include "CXGroup.h"

namespace {

// Without buttons nothing is hilited.
bool getCardHilite(CXControl *, uint32_t) { return false; }
void setCardHilite(CXControl *, uint32_t, bool) {}
// Without a font table: the metrics of the default 12-point font.
void fontMetrics(CXObject *, int16_t &ascent, int16_t &descent) {
    ascent = 12;
    descent = 3;
}
// Without the stack's card list the stack has no cards to count.
std::vector<CXCard *> stackCards(CXStack *) { return {}; }
// Without the pointer tool's editing a press selects nothing.
void beginSelect(CXControl *) {}

}  // namespace

const CXGroupStandins groupStandinDefaults = {getCardHilite, setCardHilite, fontMetrics, stackCards, beginSelect};
CXGroupStandins groupStandins = groupStandinDefaults;
