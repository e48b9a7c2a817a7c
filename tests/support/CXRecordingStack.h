// A stack that notes the name of every message sent to it (not those passed
// up from its cards and controls), for tests that check what a stack hears.
#pragma once

#include "CXStack.h"

#include <string>
#include <vector>

struct RecordingStack : CXStack {
    ExecStatus handleMessage(uint16_t kind, CXTextSpan name, CXArgNode *parameters, bool passing,
                             bool includeBackgrounds) override {
        if (messageTarget == this) received.emplace_back(name.view());
        return CXStack::handleMessage(kind, name, parameters, passing, includeBackgrounds);
    }
    std::vector<std::string> received;
};
