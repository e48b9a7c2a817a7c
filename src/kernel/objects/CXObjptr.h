// A card's (or group's) reference to a control or group by id.  The pointer
// is looked up in the stack on first use; the reference owns nothing, since
// the stack owns its controls.
#pragma once

#include "CXDLlist.h"

#include <cstdint>

class CXObject;
struct CXStream;

// Record tag of an object reference in stack files.
constexpr uint8_t TAG_OBJECT_REFERENCE = 7;

class CXObjptr : public CXDLlist {
public:
    CXObjptr() = default;

    // The card or group whose stack resolves the id.
    void setParent(CXObject *holder) { parent = holder; }
    CXObject *getParent() const { return parent; }
    // The control: the cached one, else the control of the id among all
    // controls of the parent's stack, then cached.  Null when there is none
    // (nothing is cached, so the next call looks again).
    CXObject *getObject();
    // Caches the control and takes its id.
    void setObject(CXObject *control);
    // Forgets the cached pointer; the next getObject looks the id up again.
    void clearObject() { object = nullptr; }
    uint32_t getId() const { return id; }
    // Sets the id and forgets the cached pointer, even for the same id.
    void setId(uint32_t newId) {
        id = newId;
        object = nullptr;
    }

    // Reads the id of a record whose tag byte 7 the caller has read.  0, or
    // the failing status (the reference is then unchanged).
    int load(CXStream *stream);
    // Writes the tag byte 7 and the id.  0 or the failing status.
    int save(CXStream *stream) const;

private:
    uint32_t id = 0;
    CXObject *object = nullptr;
    CXObject *parent = nullptr;
};
