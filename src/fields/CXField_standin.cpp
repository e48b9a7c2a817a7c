// STAND-IN: the minimal forms of the field operations (see CXField_standin.h).
#include "CXField_standin.h"

#include "CXCard.h"
#include "CXField.h"

namespace {

// --- Used by the card and card navigation

bool find(CXObject *field, uint32_t cardId, uint16_t mode, CXTextSpan pattern, uint32_t from, uint32_t &start,
          uint32_t &length) {
    CXField *text = dynamic_cast<CXField *>(field);
    return text && text->find(cardId, mode, pattern, false, from, start, length);
}

bool cardHoldsText(CXCard *card, uint16_t mode, CXTextSpan piece, CXObject *field) {
    uint32_t start = 0, length = 0;
    return card->findText(mode, piece, field, nullptr, 0, start, length) != nullptr;
}

// The card whose text was found last; only compared, never followed, so a
// card that went away does no harm.
const CXCard *foundCard = nullptr;
void clearFound() {
    foundCard = nullptr;
    CXField::forgetFound();
}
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
