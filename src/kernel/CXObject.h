// The base of every object of the engine (stacks, cards, groups, controls,
// clips and the dispatcher).  This is the core the start-up and the timers
// need: identity, ownership, type and message entry points.  The full object
// record, properties and message path grow on top of it.
#pragma once

#include "CXDLlist.h"
#include "CXTypes.h"

#include <cstdint>
#include <string>

class CXArgNode;

class CXObject : public CXDLlist {
public:
    CXObject() = default;
    ~CXObject() override;

    virtual ChunkType getType() const { return CT_UNDEFINED; }
    virtual const char *getTypeName() const { return "object"; }

    // Called by the display's wait when a pending message of this object is
    // due.  Sends the message along the message path, so it may run a script.
    virtual void onTimer(const char *message, CXArgNode *parameters);

    // Sends a message along the message path and answers how it was taken;
    // may run scripts.  Without a script engine nothing handles it.
    ExecStatus sendMessage(const char *message, CXArgNode *parameters = nullptr);

    // "<type> id <n>" followed by the owner's long id where there is one.
    virtual std::string getLongId() const;

    uint32_t getId() const { return id; }
    void setId(uint32_t newId) { id = newId; }
    const std::string &getName() const { return name; }
    void setName(const std::string &newName) { name = newName; }
    CXObject *getOwner() const { return owner; }
    void setOwner(CXObject *newOwner) { owner = newOwner; }

protected:
    uint32_t id = 0;
    std::string name;
    CXObject *owner = nullptr;
};
