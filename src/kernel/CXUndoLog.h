// The undo log of the last editing step.  Minimal form: an empty log that
// can be cleared; recording and undoing come with the full log.
#pragma once

class CXUndoLog {
public:
    void clear() {}
};
