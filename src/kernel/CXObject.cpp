// Core operations of the object base: lifetime, the owner chain and the
// script text.
#include "CXObject.h"

#include "CXGlobals.h"
#include "CXScriptCode.h"
#include "CXStack.h"
#include "CXStartup_standins.h"

namespace {

// Marks the entries of a front- or back-script ring that name the object as
// removed (the main loop purges them), so that no message reaches it.
void forgetInScriptList(CXObjectList *ring, const CXObject *object) {
    if (!ring) return;
    CXObjectList *entry = ring;
    do {
        if (entry->object == object) {
            entry->removed = true;
            entry->object = nullptr;
        }
        entry = listNext(entry);
    } while (entry != ring);
}

}  // namespace

CXObject::~CXObject() {
    if (errorObject == this) errorObject = nullptr;
    if (messageTarget == this) messageTarget = nullptr;
    forgetInScriptList(frontScripts, this);
    forgetInScriptList(backScripts, this);
    delete scriptCode;
}

CXStack *CXObject::getStack() {
    for (CXObject *o = owner; o; o = o->owner)
        if (o->getType() == CT_STACK) return static_cast<CXStack *>(o);
    return defaultStack;
}

ExecStatus CXObject::onTimer(CXTextSpan message, CXArgNode *parameters) {
    return sendMessage(message, parameters, true, true);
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
