// Minimal stack: opening, closing, the record entry points and the script
// file.
#include "CXStack.h"

#include "CXScriptCode.h"
#include "CXStackRing.h"
#include "CXStartup.h"

CXStack::~CXStack() {
    if (mode != 0) close();
}

int CXStack::load(CXStream *, const char *, uint8_t) { return 2; }

int CXStack::loadSubstacks(CXStream *, const char *) { return 2; }

void CXStack::open() {
    if (mode == 0) {
        mode = 1;
        if (openStacks) openStacks->add(this);
    }
}

void CXStack::close() {
    if (mode == 0) return;
    mode = 0;
    if (openStacks) openStacks->remove(this);
}

bool CXStack::loadScriptFile(std::string text) {
    setScript(std::move(text));
    compileScript(false);
    return scriptCode && scriptCode->hasMessageHandlers();
}

ExecStatus CXStack::sendMessage(CXTextSpan message, CXArgNode *parameters, bool changeDefault,
                                bool explicitSend) {
    receivedMessages.emplace_back(message.text, message.length);
    return CXObject::sendMessage(message, parameters, changeDefault, explicitSend);
}
