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
// Served so far: the X connection, the signal wake descriptor, the open
// sockets and the URL transfers.  A blocking process read and the
// script-input descriptor join them with their modules.
int pollIO(double seconds, int displayFd);
