// The internal clipboard.  Minimal form: an empty store that can be cleared;
// cut, copy and paste come with the full clipboard.
#pragma once

class CXClipStore {
public:
    // Deletes every clip, then empties the undo log.
    void clear();
};
