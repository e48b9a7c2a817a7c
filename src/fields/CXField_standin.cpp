// STAND-IN: the minimal forms of the field operations (see CXField_standin.h).
#include "CXField_standin.h"

#include "CXGlobals.h"

namespace {

// --- Used by the card and card navigation

bool find(CXObject *, uint32_t) { return false; }
bool cardHoldsText(CXCard *, uint16_t, CXTextSpan, CXObject *) { return false; }

// The card whose text was found last (fields show nothing yet); only
// compared, never followed, so a card that went away does no harm.
const CXCard *foundCard = nullptr;
void clearFound() { foundCard = nullptr; }
void showFound(CXCard *card, CXObject *) { foundCard = card; }
bool hasFound() { return foundCard != nullptr; }

// Filled by name, so entries of the same type cannot trade places.
CXFieldStandin makeDefaults() {
    CXFieldStandin s{};
    // --- Used by the card and card navigation
    s.find = find;
    s.cardHoldsText = cardHoldsText;
    s.clearFound = clearFound;
    s.showFound = showFound;
    s.hasFound = hasFound;
    return s;
}

}  // namespace

const CXFieldStandin fieldStandinDefaults = makeDefaults();
CXFieldStandin fieldStandin = fieldStandinDefaults;
