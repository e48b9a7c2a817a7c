// STAND-IN: the HyperCard import (see CXHCImport_standin.h): every file is
// refused.
#include "CXHCImport_standin.h"

namespace {

int importStack(CXStream *, const char *, CXStack *&stack) {
    stack = nullptr;
    return 2;
}

// Filled by name, so entries of the same type cannot trade places.
CXHCImportStandin makeDefaults() {
    CXHCImportStandin s{};
    s.importStack = importStack;
    return s;
}

}  // namespace

const CXHCImportStandin hcImportStandinDefaults = makeDefaults();
CXHCImportStandin hcImportStandin = hcImportStandinDefaults;
