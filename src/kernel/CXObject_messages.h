// Message names the message path recognises by identity (the same pointer,
// not merely the same text), so that a script sending a message of that name
// does not start what the engine's own message starts.  Minimal form of the
// built-in name table's message entries, which replace these when the table
// holds the message names.
#pragma once

// "mouseDown" as the controls send it: with a "mouseStillDown" handler in
// the target it starts the "idle" timer that repeats while the button is held.
extern const char mouseDownMessage[];
// "idle": the timer message of objects with an idle handler (and of the
// mouseStillDown repetition).  Timers are matched by this pointer.
extern const char idleMessage[];
