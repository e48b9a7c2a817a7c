// The properties a button answers itself.
#include "CXButton.h"

int CXButton::getProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan index,
                          bool effective) {
    return CXControl::getProperty(cardId, code, context, index, effective);
}

int CXButton::setProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan name,
                          CXTextSpan index) {
    return CXControl::setProperty(cardId, code, context, name, index);
}
