// Searching a card's fields for the find command, and the accelerators of
// a card's controls.
#include "CXCard.h"

#include "CXField_standin.h"
#include "CXControl.h"

#include <algorithm>
#include <vector>

CXObject *CXCard::findText(uint16_t mode, CXTextSpan pattern, CXObject *onlyField, CXObject *resumeField,
                          uint32_t resumeFrom, uint32_t &start, uint32_t &length) {
    if (!objects || getFlag(CF_DONT_SEARCH)) return nullptr;
    const bool closed = openCount == 0;
    uint32_t count = 0;
    countControls(CT_FIELD, CT_UNDEFINED, nullptr, count, false);
    if (closed) resolveObjects();
    // The fields in number order (the number of a field in a group counts
    // the fields of the references below it).
    std::vector<CXObject *> fields;
    for (uint32_t i = 0; i < count && objects; ++i) {
        // The walk counts index down through the references below the field.
        uint32_t index = i;
        for (CXObjptr *r : ringOf(objects)) {
            CXControl *control = asControl(r->getObject());
            if (CXObject *field = control ? control->findByNumber(CT_FIELD, index) : nullptr) {
                if (!onlyField || field == onlyField) fields.push_back(field);
                break;
            }
        }
    }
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
        if (fieldStandin.find(fields[i], id, mode, pattern, from, start, length)) foundIn = fields[i];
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
