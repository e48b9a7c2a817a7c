// Externals: helper programs a stack starts, which register commands and
// functions and call back into the engine, all over STRING properties of the
// stack window.  The per-stack state and the property format.
#pragma once

#include "CXTypes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What a stack keeps of its externals.
struct CXExternalState {
    enum Kind : uint16_t { COMMAND = 1, FUNCTION = 2 };
    struct Registration {
        std::string name;
        uint16_t kind = COMMAND;
        unsigned long idAtom = 0;   // the external's own atom, its id
        std::string idAtomName;
        unsigned long callAtom = 0; // the name as an atom: the property of its calls
    };
    // The engine's own writes of a property of a window, not yet seen come
    // back as property changes.  Kept per window and atom: two externals of
    // one name share the call atom, and the count of one must not take the
    // change of the other's call for an answer.
    struct OwnWrites {
        unsigned long window = 0;
        unsigned long atom = 0;
        uint32_t count = 0;
    };
    // One call waiting for its answer; a call made while another waits
    // (from a request served in its wait) has its own.
    struct PendingCall {
        unsigned long window = 0;
        unsigned long atom = 0;
        bool answered = false;
        ExecStatus status = ES_ERROR;
        std::string text;
    };

    std::vector<Registration> registrations;
    std::vector<OwnWrites> ownWrites;
    std::vector<PendingCall *> pending; // innermost last
    std::vector<int32_t> pids;          // the externals this stack started and still runs
    bool startedAny = false;            // whether the pids tell that none is left
    uint16_t unregistered = 0;          // started, not registered yet
    ExecStatus lastStatus = ES_NORMAL;
};

// A property value split into its NUL-terminated fields.  A last field
// without its NUL ends at the end of the value.
struct CXExternalFields {
    std::vector<std::string_view> fields;
    // The field as a decimal number; false when it is none (or missing).
    bool number(size_t index, unsigned long &value) const;
    std::string_view text(size_t index) const { return index < fields.size() ? fields[index] : std::string_view(); }
};
void externalsSplitFields(std::string_view value, CXExternalFields &out);

// The value written for numbers and texts: each as a NUL-terminated field.
std::string externalsJoinFields(const std::vector<std::string> &fields);

// Result codes sent to externals for an engine status.
uint16_t externalsResultCode(ExecStatus status);
