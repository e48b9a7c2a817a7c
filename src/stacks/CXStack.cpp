// Minimal stack: opening, closing and the record entry points.
#include "CXStack.h"

#include "CXStackRing.h"
#include "CXStartup.h"

CXStack::~CXStack() {
    if (mode != 0) close();
}

int CXStack::load(CXStream *, const char *, uint8_t) { return 2; }

int CXStack::loadSubstacks(CXStream *, const char *) { return 2; }

bool CXStack::open() {
    if (mode == 0) {
        mode = 1;
        if (openStacks) openStacks->add(this);
    }
    return true;
}

void CXStack::close() {
    if (mode == 0) return;
    mode = 0;
    if (openStacks) openStacks->remove(this);
}

ExecStatus CXStack::sendMessage(const char *message, CXArgNode *parameters) {
    receivedMessages.emplace_back(message);
    return CXObject::sendMessage(message, parameters);
}
