// Playing the queued visual effects of a change of what a card shows.
#include "CXStack.h"

std::vector<CXQueuedEffect> queuedEffects;

// Each transition ends at once with the final picture, so nothing is left
// for the abort key to stop.
bool CXStack::runEffects(const CXRect &area) {
    queuedEffects.clear();
    updateRect(area);
    return true;
}
