// Functions that let a running handler look at the script engine itself.
#pragma once

#include "CXFunction.h"

// the result: the value of the result variable "CXresult".
class CXTheResult : public CXFunction {
public:
    int eval(CXEvalContext &context) override;
};
