// Core operations of the object base.
#include "CXObject.h"

CXObject::~CXObject() = default;

void CXObject::onTimer(const char *message, CXArgNode *parameters) {
    sendMessage(message, parameters);
}

ExecStatus CXObject::sendMessage(const char *, CXArgNode *) {
    // Objects without an owner (the templates) never receive messages, and
    // no handler can take one until scripts are attached.
    return ES_NOT_HANDLED;
}

std::string CXObject::getLongId() const {
    std::string out = std::string(getTypeName()) + " id " + std::to_string(id);
    if (owner && owner->getType() != CT_UNDEFINED) out += " of " + owner->getLongId();
    return out;
}
