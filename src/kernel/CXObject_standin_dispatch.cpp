// Minimal form of the object base's event, focus and property operations
// that the dispatcher routes to and ends: the base ignores events, and its
// properties answer only the short name and hand the inherited colours,
// patterns and text attributes to the owner.  The object base's own bodies
// replace this file.
#include "CXObject.h"

#include "CXDispatch.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"

#include <string>

void CXObject::close() {}
void CXObject::takeKeyFocus() {}
void CXObject::dropKeyFocus() {}
bool CXObject::onKeyDown(CXTextSpan, uint32_t) { return false; }
bool CXObject::onKeyUp(CXTextSpan, uint32_t) { return false; }
bool CXObject::onMouseMove(int16_t, int16_t) { return false; }
void CXObject::onMouseLeave() {}
bool CXObject::onMouseDown(uint16_t) { return false; }
bool CXObject::onMouseUp(uint16_t) { return false; }
bool CXObject::onDoubleDown(uint16_t) { return false; }
bool CXObject::onDoubleUp(uint16_t) { return false; }

void CXObject::closePopupMenu(bool) {
    if (dispatcher && dispatcher->getMenuOwner() == this) dispatcher->clearMenuOwner();
}

namespace {

// Pixels, colours, patterns and text attributes come from the owners when
// the object sets none itself.
bool isInherited(PropertyCode code) {
    return (code >= P_FOREPIXEL && code <= P_FOCUSPIXEL) || (code >= P_FORECOLOR && code <= P_FOCUSCOLOR) ||
           (code >= P_FOREPATTERN && code <= P_FOCUSPATTERN) || (code >= P_TEXTFONT && code <= P_TEXTSTYLE);
}

}  // namespace

int CXObject::getProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan index,
                          bool effective) {
    if (code == P_SHORT_NAME) {
        if (!name.empty()) {
            context.copyText(name.data(), uint32_t(name.size()));
        } else {
            const std::string abbreviated = std::string(getTypeName()) + " id " + std::to_string(id);
            context.copyText(abbreviated.data(), uint32_t(abbreviated.size()));
        }
        return 1;
    }
    if (isInherited(code)) {
        if (effective && owner) return owner->getProperty(cardId, code, context, index, effective);
        context.setText(CXTextSpan());
        return 1;
    }
    if (execErrors) execErrors->add(314, 0, 0);
    return 0;
}

int CXObject::setProperty(uint32_t, PropertyCode, CXEvalContext &, CXTextSpan, CXTextSpan) {
    if (execErrors) execErrors->add(328, 0, 0);
    return 0;
}
