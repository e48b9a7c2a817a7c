// Message names the message path recognises by identity (the same pointer,
// not merely the same text), so that a script sending a message of that name
// does not start what the engine's own message starts.
// STAND-IN: the built-in name table's message entries, which replace these when the table
// holds the message names.
#pragma once

// "mouseDown" as the controls send it: with a "mouseStillDown" handler in
// the target it starts the "idle" timer that repeats while the button is held.
extern const char mouseDownMessage[];
// "idle": the timer message of objects with an idle handler (and of the
// mouseStillDown repetition).  Timers are matched by this pointer.
extern const char idleMessage[];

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
