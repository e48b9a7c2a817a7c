// STAND-IN: the parts of the object and control base not built yet that
// cards and groups call: the effective font of an object and its metrics
// (the object's fonts) and the pointer tool's selecting and dragging of a
// control.  Each entry is named after the operation that replaces it;
// tests may swap entries and put controlBaseStandinDefaults back.  Delete
// an entry when its operation lands.
#pragma once

#include <cstdint>
#include <string>

class CXControl;
class CXObject;

struct CXControlBaseStandin {
    // The object's effective text font, size and style, looked up in its
    // stack's font table; false when it has none (none has yet).
    bool (*effectiveFont)(CXObject *object, std::string &name, uint16_t &size, uint16_t &style);
    // The ascent and descent of the object's effective font
    // (CXObject::getFontAttributes): the default 12-point font's.
    void (*fontMetrics)(CXObject *object, int16_t &ascent, int16_t &descent);
    // CXControl::beginSelect: a press of the pointer tool starts selecting
    // or dragging the control (nothing yet).
    void (*beginSelect)(CXControl *control);
};

extern CXControlBaseStandin controlBaseStandin;
extern const CXControlBaseStandin controlBaseStandinDefaults;
