// The chain of global variables.
#include "CXVarCell.h"

CXVarCell *globalVariables = nullptr;
