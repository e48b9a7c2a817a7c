// The built-in name table: the engine's fixed words, indexed by entry
// number.  Messages and words the engine compares are passed as these
// entries, so two uses of one entry are the same pointer.
#pragma once

#include "CXTypes.h"

#include <cstdint>

// Entry numbers; the table in CXNames.cpp follows this numbering.
enum NameEntry : uint16_t {
    NE_UNDEFINED = 0,
    // 1 to 25: the tool names, in tool-number order.
    NE_BROWSE = 1,
    NE_TEXT_TOOL = 25,
    NE_STANDALONE_MARKER = 26,
    NE_VERSION = 27,
    NE_TRUE = 61,
    NE_FALSE = 62,
    NE_EMPTY = 116,
    // Messages the message path recognises by identity.
    NE_MOUSE_DOWN = 117,
    NE_IDLE = 118,
    NE_TABLE_SIZE = 119,  // entries the table holds so far
};

// The text of an entry; null for an entry not filled in yet or out of range.
const char *nameText(uint16_t entry);

// The standalone marker (entry 26): "ZYZYZYZY" and seven characters, an "X"
// first in a development engine, else the decimal file offset of the stack
// appended to the executable.  Writable data, so that a packaging tool can
// patch it in the executable and the compiler cannot fold its value.
constexpr uint32_t standaloneMarkerLength = 15;
extern char standaloneMarker[standaloneMarkerLength + 1];

// True when the marker's ninth character is not "X".
bool isStandalone();

// "mouseDown" as the controls send it (entry 117): with a "mouseStillDown"
// handler in the target it starts the "idle" timer that repeats while the
// button is held.  A script sending "mouseDown" passes another pointer, so
// it starts nothing.
extern const char mouseDownMessage[];
// "idle" (entry 118): the timer message of objects with an idle handler and
// of the mouseStillDown repetition.  Timers are matched by this pointer.
extern const char idleMessage[];

// "true", "false" and "" from the table; empty spans until the initialiser
// points them at the table.
extern CXTextSpan trueSpan;
extern CXTextSpan falseSpan;
extern CXTextSpan emptySpan;
