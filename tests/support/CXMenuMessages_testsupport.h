// What the menu tests log of a message a menu button hears: its name and
// its parameters, numbers as whole numbers ("mouseDown 1", "menuPick Cut").
#pragma once

#include "CXArgNode.h"
#include "CXTypes.h"

#include <string>

inline std::string menuMessageLine(CXTextSpan message, CXArgNode *parameters) {
    std::string line(message.view());
    for (CXArgNode *p = parameters; p; p = p->getNext())
        line += " " + (p->getCachedKind() == VK_NUMBER ? std::to_string(int(p->getCachedNumber()))
                                                       : std::string(p->getText().view()));
    return line;
}
