// The internal clipboard.  Minimal form: a store of objects (cards) that
// can be cleared and pasted; pictures, styled text and the X selection
// come with the full clipboard.
#pragma once

#include "CXDC.h"

#include <cstdint>

class CXObject;

class CXClipStore {
public:
    CXClipStore() = default;
    CXClipStore(const CXClipStore &) = delete;
    CXClipStore &operator=(const CXClipStore &) = delete;
    ~CXClipStore();

    // Deletes every clip, then empties the undo log.
    void clear();
    // Appends an object clip; the clipboard owns the object from now on,
    // and the object's owner becomes its stack.  Minimal form: the window
    // is not used (the X selection is not claimed).
    void copyObject(CXObject *object, CXWindow window);
    // Pastes every object clip (each object's paste); the last object
    // pasted comes back in pasted.  False when nothing could be pasted.
    // Runs scripts (the new objects' messages).
    bool paste(CXObject *&pasted);
    // 0 empty, 2 objects.
    int getKind() const { return objects ? 2 : 0; }

private:
    CXObject *objects = nullptr; // ring of the objects on the clipboard
    uint32_t clears = 0;         // how often the clips were deleted
};
