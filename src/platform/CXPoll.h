// The one blocking point of the engine: every wait ends up here between its
// passes, in a poll() over the descriptors the engine serves.
#pragma once

// Blocks for at most seconds (negative or NaN counts as 0) until a served
// descriptor is ready, and services what became ready.  displayFd is the X
// connection (-1 when none; ignored without user interface).  Answers the
// number of ready descriptors: 0 on time-out, error or nothing ready.  A
// wake-up by a signal is consumed here and not counted: the wait's next pass
// turns the signal into a message.  Open sockets are tidied first
// (openSocketsUpdate) and served when ready; that queues their messages but
// runs no script.
//
// Served: the X connection, the signal wake descriptor, the script input of
// -i (its complete lines run as statements on the current card of the
// default stack; it leaves the set at its end), the open sockets and the URL
// transfers.  A blocking process read joins them with its module.
int pollIO(double seconds, int displayFd);
