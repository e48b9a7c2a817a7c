// Minimal form of the object operations the control base builds on, until
// the object base carries them: the base behaviours that controls keep or
// call (no popup menus, no colours, only the visibility properties), and the
// pointer and display globals the object operations share.
#include "CXObject.h"

#include "CXArgNode.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"

#include <cstdio>
#include <string>

int16_t mouseX = 0;
int16_t mouseY = 0;
bool showInvisibles = false;

namespace {

// Impossible requests that reach the base: "Object: ERROR tried to <verb>
// <name>" on standard error.
void reportBaseRequest(const char *verb, const CXObject &object) {
    std::fprintf(stderr, "Object: ERROR tried to %s %s\n", verb, object.getName().c_str());
}

}  // namespace

void CXObject::takeKeyFocus() {}
void CXObject::dropKeyFocus() {}

// The key messages without the special keys and menus: "rawKeyDown" with
// the keysym, then "keyDown" with the text.  Runs scripts.
bool CXObject::onKeyDown(CXTextSpan keyText, uint32_t keysym) {
    if (sendMessageWithNumber("rawKeyDown", int32_t(keysym)) == ES_NORMAL) return true;
    if (keyText.empty()) return false;
    return sendMessageWithText("keyDown", keyText) == ES_NORMAL;
}

bool CXObject::onMouseMove(int16_t, int16_t) { return false; }
void CXObject::onMouseLeave() {}
bool CXObject::onDoubleDown(uint16_t) { return false; }
bool CXObject::onDoubleUp(uint16_t) { return false; }

bool CXObject::isUncovered(CXObject *child, const CXRect &rect) {
    return owner ? owner->isUncovered(child, rect) : true;
}

void CXObject::redrawRect(const CXRect &, bool) { reportBaseRequest("redraw object", *this); }

// Timer messages are sent explicitly; one no handler takes is not run as
// statements in this minimal form.  Runs scripts.
ExecStatus CXObject::onTimer(CXTextSpan message, CXArgNode *parameters) {
    return sendMessage(message, parameters, true, true);
}

void CXObject::setRect(const CXRect &) {}

int CXObject::getProperty(uint32_t, PropertyCode code, CXEvalContext &context, CXTextSpan, bool) {
    if (code != P_VISIBLE && code != P_INVISIBLE) return 0;
    const bool visible = (flags & 0x800) != 0;
    context.setText((code == P_VISIBLE) == visible ? CXTextSpan("true") : CXTextSpan("false"));
    return 1;
}

int CXObject::setProperty(uint32_t, PropertyCode code, CXEvalContext &context, CXTextSpan, CXTextSpan) {
    if (code != P_VISIBLE && code != P_INVISIBLE) return 0;
    bool value = false;
    if (!context.getBoolean(value, 0, 0, 0)) return 0;
    setFlag(code == P_VISIBLE ? value : !value, 0x800);
    return 1;
}

void CXObject::select() { setState(true, 0x8); }
void CXObject::deselect() {}

bool CXObject::cut(bool) {
    reportBaseRequest("cut", *this);
    return false;
}

bool CXObject::copy(bool) {
    reportBaseRequest("copy", *this);
    return false;
}

bool CXObject::remove() {
    reportBaseRequest("delete", *this);
    return false;
}

CXObject *CXObject::paste() {
    reportBaseRequest("paste", *this);
    return nullptr;
}

void CXObject::undo(CXUndoRecord *) { reportBaseRequest("undo", *this); }
void CXObject::freeUndo(CXUndoRecord *) {}
