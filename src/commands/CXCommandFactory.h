// The commands' side of the statement factory: the classes of the put, get,
// set, convert and arithmetic commands by command code.
#pragma once

#include <cstdint>

class CXStatement;

// A new, unparsed statement for the command code, or null for codes whose
// class is made elsewhere.
CXStatement *newCommandStatement(int16_t code);
