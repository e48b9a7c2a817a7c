// The front-script and back-script rings.
#include "CXObjectList.h"

#include "CXObject.h"

CXObjectList *frontScripts = nullptr;
CXObjectList *backScripts = nullptr;

void CXObjectList::insertAtHead(CXObjectList *&ring, CXObject *object) {
    if (!object) return;
    markRemoved(ring, object);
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
