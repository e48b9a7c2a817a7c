// The one blocking point of the engine: every wait ends up here between its
// passes, in a select() over the descriptors the engine serves.
#pragma once

// Blocks for at most seconds (negative or NaN counts as 0) until a served
// descriptor is ready, and services what became ready.  displayFd is the X
// connection (-1 when none; ignored without user interface).  Answers the
// number of ready descriptors: 0 on time-out, error or nothing ready.  A
// wake-up by a signal is consumed here and not counted: the wait's next pass
// turns the signal into a message.
//
// Served so far: the X connection, the signal wake descriptor and the
// script input of -i (its complete lines run as statements on the current
// card of the default stack; it leaves the set at its end).  Sockets, URL
// transfers and a blocking process read join them with their modules.
int pollIO(double seconds, int displayFd);
