// A script variable.  Minimal form: a name, a text value and the link of
// the chain it belongs to, enough for the globals start-up makes ("CXresult",
// "CXdialogdata", "msg", "each", the argument and environment globals); the
// full cell with numbers, arrays and the side effects of assignment replaces
// it.
#pragma once

#include "CXTypes.h"

#include <string>

class CXVarCell {
public:
    // The cell keeps its own copy of the name.
    explicit CXVarCell(CXTextSpan name) : ownedName(name.text, name.length) {}
    CXVarCell(const CXVarCell &) = delete;
    CXVarCell &operator=(const CXVarCell &) = delete;

    CXTextSpan getName() const { return CXTextSpan(ownedName.data(), uint32_t(ownedName.size())); }
    void setText(CXTextSpan text) { value.assign(text.text, text.length); }
    CXTextSpan getText() const { return CXTextSpan(value.data(), uint32_t(value.size())); }

    // Next cell of the chain (global chain, locals); not owned.
    CXVarCell *next = nullptr;

private:
    std::string ownedName;
    std::string value;
};

// Head of the chain of global variables.
extern CXVarCell *globalVariables;
