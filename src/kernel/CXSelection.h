// The objects selected for editing.  Minimal form: an empty selection that
// can be cleared; selecting, dragging and grouping come with the full one.
#pragma once

class CXSelection {
public:
    // Deselects everything; with the flag, tells the stack by a message.
    void clear(bool sendMessage) { (void)sendMessage; }
};
