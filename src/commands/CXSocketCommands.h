// What the open, close, read, write and accept commands do with sockets:
// they find the socket by name in the open-socket list, evaluate their
// clauses, and hand the work to the socket records.
#pragma once

#include "CXTypes.h"

#include <cstdint>
#include <optional>
#include <string>

class CXObject;

// close socket: the result "Socket is not open." when no socket has that
// name; otherwise the socket closes (now, or once its writes are out) and
// the result is emptied.  Sends no message.
void socketCommandClose(CXTextSpan name);

// accept: a listening (TCP) or bound (UDP) socket on the port of every
// address, whose messages go to target.  The result is emptied, or gets the
// socket layer's failure text.
void socketCommandAccept(uint16_t port, bool datagram, CXObject *target, const std::string &message);

// The destination address of a datagram written to a socket named name:
// the part before "|" ("127.0.0.1|7" names the accepting socket 7 and the
// sender at 127.0.0.1).
std::string socketDatagramAddress(CXTextSpan name);
