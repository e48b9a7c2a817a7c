// What the message path shares with the commands that send messages and
// with the stack windows: who reports an execution error, and how the
// execution-error dialog is found and shown.
#pragma once

// Set by a command right before it sends a message whose failure it hands
// on to its own handler (send, call, quit): that sendMessage then leaves the
// report of an execution error to the message that runs the command, so an
// error is reported once, and not at all when a try catches it.  sendMessage
// takes the flag as it starts, so the messages sent meanwhile report as usual.
extern bool senderReportsError;

class CXStack;
// How the "Execution Error" dialog is found from the target's stack and
// shown over it as a modal stack; the stack windows fill these in once a
// window exists (without windows no dialog is shown).
struct CXErrorDialogHooks {
    CXStack *(*find)(CXStack *from) = nullptr;
    // Returns when the dialog closes.
    void (*openModal)(CXStack *dialog, CXStack *over) = nullptr;
};
extern CXErrorDialogHooks errorDialogHooks;
