// Searching a card's fields for the find command, and the accelerators of
// a card's controls.
#include "CXCard.h"

#include "CXControl.h"
#include "CXField.h"
#include "CXGroup.h"

#include <algorithm>
#include <vector>

namespace {

// The fields below a control in number order (a group's children in layer
// order, nested groups inside them), as findByNumber counts them; fields in
// a group with dontSearch are left out, whatever the depth.
void collectFields(CXControl *control, std::vector<CXField *> &fields) {
    if (control->getType() == CT_FIELD) {
        fields.push_back(static_cast<CXField *>(control));
        return;
    }
    if (control->getType() != CT_GROUP || control->getFlag(GF_DONT_SEARCH)) return;
    for (CXControl *child : ringOf(static_cast<CXGroup *>(control)->getControls())) collectFields(child, fields);
}

}  // namespace

CXObject *CXCard::findText(uint16_t mode, CXTextSpan pattern, bool caseSensitive, CXObject *onlyField,
                          CXObject *resumeField, uint32_t resumeFrom, uint32_t &start, uint32_t &length) {
    if (!objects || getFlag(CF_DONT_SEARCH)) return nullptr;
    const bool closed = openCount == 0;
    if (closed) resolveObjects();
    // One walk over the references gives the fields in number order.
    std::vector<CXField *> fields;
    for (CXObjptr *r : ringOf(objects))
        if (CXControl *control = asControl(r->getObject())) collectFields(control, fields);
    if (onlyField) fields.erase(std::remove_if(fields.begin(), fields.end(),
                                               [onlyField](CXField *f) { return f != onlyField; }),
                                fields.end());
    // Resuming, the fields before the last found one are passed over and
    // the search goes on in that field itself; a last field that is not on
    // this card starts the search from the first.
    size_t first = 0;
    uint32_t from = 0;
    if (resumeField) {
        auto at = std::find(fields.begin(), fields.end(), resumeField);
        if (at != fields.end()) {
            first = size_t(at - fields.begin());
            from = resumeFrom;
        }
    }
    CXObject *foundIn = nullptr;
    for (size_t i = first; i < fields.size() && !foundIn; ++i, from = 0)
        if (fields[i]->find(id, mode, pattern, caseSensitive, from, start, length)) foundIn = fields[i];
    if (closed) forgetObjects();
    return foundIn;
}

void CXCard::installAccelerators(CXStack *stack) {
    if (!objects) return;
    const bool closed = openCount == 0;
    if (closed) resolveObjects();
    for (CXObjptr *r : ringOf(objects))
        if (CXControl *control = asControl(r->getObject())) control->installAccelerators(stack);
    if (closed) forgetObjects();
}

void CXCard::removeAccelerators(CXStack *stack) {
    if (!objects) return;
    const bool closed = openCount == 0;
    if (closed) resolveObjects();
    for (CXObjptr *r : ringOf(objects))
        if (CXControl *control = asControl(r->getObject())) control->removeAccelerators(stack);
    if (closed) forgetObjects();
}
