// Minimal form of the HyperCard import hand-off, until the importer is
// built: every file is refused, so the reader reports "file is not a stack".
#include "CXDispatch_files.h"

int importHyperCardStack(CXStream *, const char *, CXStack *&stack) {
    stack = nullptr;
    return 2;
}
