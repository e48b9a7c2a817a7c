// The front-script and back-script rings.
#include "CXObjectList.h"

#include "CXObject.h"
#include "CXStack.h"

#include <algorithm>

CXObjectList *frontScripts = nullptr;
CXObjectList *backScripts = nullptr;
unsigned CXObjectList::walksRunning = 0;
std::vector<CXStack *> stacksInUse;

namespace {

// Counts an offer while it walks a ring.
struct WalkGuard {
    WalkGuard() { ++CXObjectList::walksRunning; }
    ~WalkGuard() { --CXObjectList::walksRunning; }
    WalkGuard(const WalkGuard &) = delete;
    WalkGuard &operator=(const WalkGuard &) = delete;
};

// Changes of stacksInUse, so that a walk over its copy knows when it must
// check that a stack is still in use.
uint64_t stacksInUseChanges = 0;

}  // namespace

void CXObjectList::insertAtHead(CXObjectList *&ring, CXObject *object) {
    if (!object) return;
    markRemoved(ring, object);
    // A run without the main loop (a script run headless) never reaches its
    // purge: without this one, every insert would leave an entry behind and
    // each later insert and message would walk them all.
    if (walksRunning == 0) purgeRemoved(ring);
    listPrepend(ring, new CXObjectList(object));
}

bool CXObjectList::markRemoved(CXObjectList *ring, const CXObject *object) {
    if (!ring || !object) return false;
    bool found = false;
    for (CXObjectList *entry : ringOf(ring)) {
        if (entry->object == object) {
            entry->removed = true;
            entry->object = nullptr;
            found = true;
        }
    }
    return found;
}

void CXObjectList::purgeRemoved(CXObjectList *&ring) {
    unsigned remaining = listCount(ring);
    CXObjectList *entry = ring;
    while (remaining-- > 0) {
        CXObjectList *following = listNext(entry);
        if (entry->removed || !entry->object) delete listRemove(ring, entry);
        entry = following;
    }
}

ExecStatus CXObjectList::offer(CXObjectList *ring, uint16_t kind, CXTextSpan message, CXArgNode *parameters) {
    ExecStatus status = ES_NOT_HANDLED;
    if (!ring) return status;
    // The head is kept: an entry inserted meanwhile goes in before it, at
    // the end of the walk, and a removed one is only marked.
    const WalkGuard walking;
    CXObjectList *const head = ring;
    for (CXObjectList *entry : ringOf(head)) {
        if (!entry->removed && entry->object) {
            status = entry->object->handleMessage(kind, message, parameters, false, false);
            if (status != ES_NOT_HANDLED && status != ES_PASS) return status;
        }
    }
    return status;
}

void CXObjectList::listLongIds(const CXObjectList *ring, std::string &out) {
    out.clear();
    if (!ring) return;
    for (const CXObjectList *entry : ringOf<const CXObjectList>(ring)) {
        if (!entry->removed && entry->object) {
            if (!out.empty()) out += '\n';
            out += entry->object->getLongId();
        }
    }
}

void stacksInUseAdd(CXStack *stack) {
    if (!stack) return;
    stacksInUseRemove(stack);
    stacksInUse.push_back(stack);
    ++stacksInUseChanges;
}

bool stacksInUseRemove(const CXStack *stack) {
    const auto found = std::find(stacksInUse.begin(), stacksInUse.end(), stack);
    if (found == stacksInUse.end()) return false;
    stacksInUse.erase(found);
    ++stacksInUseChanges;
    return true;
}

void stacksInUseReplace(const CXStack *old, CXStack *with) {
    if (!with || old == with) return;
    const auto found = std::find(stacksInUse.begin(), stacksInUse.end(), old);
    if (found == stacksInUse.end()) return;
    stacksInUseRemove(with);
    *std::find(stacksInUse.begin(), stacksInUse.end(), old) = with;
    ++stacksInUseChanges;
}

ExecStatus offerToStacksInUse(uint16_t kind, CXTextSpan message, CXArgNode *parameters) {
    ExecStatus status = ES_NOT_HANDLED;
    if (stacksInUse.empty()) return status;
    const std::vector<CXStack *> copy(stacksInUse);
    const uint64_t changes = stacksInUseChanges;
    for (auto at = copy.rbegin(); at != copy.rend(); ++at) {
        // A handler may have stopped using a stack, or deleted it.
        if (changes != stacksInUseChanges &&
            std::find(stacksInUse.begin(), stacksInUse.end(), *at) == stacksInUse.end())
            continue;
        const ExecStatus answer = (*at)->handleMessage(kind, message, parameters, false, false);
        if (answer != ES_NOT_HANDLED && answer != ES_PASS) return answer;
        if (answer == ES_PASS) status = ES_PASS;
    }
    return status;
}
