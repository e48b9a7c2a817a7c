// STAND-IN: the minimal forms of the field operations (see CXField_standin.h).
#include "CXField_standin.h"

namespace {

// --- Used by the card and card navigation

// --- Used by the selection, the clipboard and the other editing lists

// Filled by name, so entries of the same type cannot trade places.
CXFieldStandin makeDefaults() {
    CXFieldStandin s{};
    // --- Used by the card and card navigation

    // --- Used by the selection, the clipboard and the other editing lists

    return s;
}

}  // namespace

const CXFieldStandin fieldStandinDefaults = makeDefaults();
CXFieldStandin fieldStandin = fieldStandinDefaults;
