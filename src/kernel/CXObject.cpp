// Core operations of the object base: lifetime, the owner chain and the
// script text.
#include "CXObject.h"

#include "CXGlobals.h"
#include "CXScriptCode.h"
#include "CXStack.h"

CXObject::~CXObject() {
    if (errorObject == this) errorObject = nullptr;
    if (messageTarget == this) messageTarget = nullptr;
    delete scriptCode;
}

CXStack *CXObject::getStack() {
    for (CXObject *o = owner; o; o = o->owner)
        if (o->getType() == CT_STACK) return static_cast<CXStack *>(o);
    return defaultStack;
}

void CXObject::onTimer(const char *message, CXArgNode *parameters) {
    sendMessage(message, parameters, true, true);
}

bool CXObject::setScript(std::string text) {
    if (runningCount > 0) return false;
    delete scriptCode;
    scriptCode = nullptr;
    handlerBits = 0;
    script = std::move(text);
    setFlag(!script.empty(), OF_HAS_SCRIPT);
    return true;
}

std::string CXObject::getLongId() const {
    std::string out = std::string(getTypeName()) + " id " + std::to_string(id);
    if (owner && owner->getType() != CT_UNDEFINED) out += " of " + owner->getLongId();
    return out;
}
