// Printing cards of a stack: each card chosen becomes current and draws
// itself on the PostScript printer, which lays the cards out on pages.
#include "CXStack.h"

#include "CXCard.h"
#include "CXDLlist.h"
#include "CXGlobals.h"
#include "CXPrinterDC.h"
#include "CXStartup.h"

#include <vector>

namespace {

// Puts lockMessages back however printing ends.
class MessagesLocked {
public:
    MessagesLocked() : saved(lockMessages) { lockMessages = true; }
    ~MessagesLocked() { lockMessages = saved; }
    MessagesLocked(const MessagesLocked &) = delete;
    MessagesLocked &operator=(const MessagesLocked &) = delete;

private:
    bool saved;
};

// The cards in printing order, each once.
std::vector<CXCard *> cardsToPrint(CXStack::PrintKind kind, uint32_t count, CXCard *card,
                                          CXCard *first, CXCard *current) {
    std::vector<CXCard *> chosen;
    switch (kind) {
    case CXStack::PRINT_ONE:
        if (card || current) chosen.push_back(card ? card : current);
        break;
    case CXStack::PRINT_ALL:
    case CXStack::PRINT_MARKED:
        for (CXCard *c : ringOf(first))
            if (kind == CXStack::PRINT_ALL || c->isMarked()) chosen.push_back(c);
        break;
    case CXStack::PRINT_COUNT:
        for (CXCard *c : ringOf(current)) {
            if (chosen.size() >= count) break;
            chosen.push_back(c);
        }
        break;
    }
    return chosen;
}

} // namespace

int CXStack::printCards(uint16_t kind, uint32_t count, CXCard *card, const CXRect *area,
                        const CXRect *page) {
    if (kind != PRINT_ALL && kind != PRINT_ONE && kind != PRINT_MARKED && kind != PRINT_COUNT) return -1;
    if (!printer || printer->jobFailed()) return -1;
    MessagesLocked locked;
    CXCard *const before = currentCard;
    const std::vector<CXCard *> chosen = cardsToPrint(PrintKind(kind), count, card, cards, currentCard);
    const uint32_t removals = cardRemovals;
    // A placement into the page rectangle sets the scale; the scale the
    // script set comes back after each card.
    const double scale = printer->getSettings().scale;
    int status = 0;
    for (CXCard *c : chosen) {
        // Changing cards may have taken one out of the stack.
        if (cardRemovals != removals && cardNumber(c) == 0) continue;
        if (c != currentCard) setCurrentCard(c, false, false);
        if (c != currentCard) continue;
        const CXRect &cardRect = c->getRect();
        const CXRect whole{0, 0, cardRect.width, cardRect.height};
        const CXRect &drawn = area ? *area : whole;
        if (area) printer->setCardArea(*area);
        if (page) printer->setCardPlacement(drawn, *page);
        c->draw(*printer, drawn);
        printer->clearCardArea();
        if (page) {
            printer->clearCardPlacement();
            printer->setScale(scale);
        }
        if (printer->jobFailed()) {
            status = -1;
            break;
        }
    }
    if (before && currentCard != before && (cardRemovals == removals || cardNumber(before) != 0))
        setCurrentCard(before, false, false);
    return status;
}
