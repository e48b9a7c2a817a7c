// Object references: lazy lookup of the control by id, and the tag-7 record.
#include "CXObjptr.h"

#include "CXObject.h"
#include "CXStack.h"
#include "CXStream.h"

CXObject *CXObjptr::getObject() {
    if (object) return object;
    // Id 0 is the id of a control that has not been given one yet.
    if (id == 0 || !parent) return nullptr;
    CXStack *stack = parent->getStack();
    if (!stack) return nullptr;
    object = stack->getControlById(CT_LAYER, id);
    return object;
}

void CXObjptr::setObject(CXObject *control) {
    object = control;
    if (control) id = control->getId();
}

int CXObjptr::load(CXStream *stream) {
    uint32_t readId = 0;
    if (StreamStatus s = streamReadUint32(readId, stream)) return s;
    setId(readId);
    return IO_NORMAL;
}

int CXObjptr::save(CXStream *stream) const {
    if (StreamStatus s = streamWriteUint8(TAG_OBJECT_REFERENCE, stream)) return s;
    return streamWriteUint32(id, stream);
}
