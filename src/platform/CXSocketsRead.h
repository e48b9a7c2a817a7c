// Deciding when a queued socket read is complete, and what it delivers:
// a count of bytes, everything buffered, or up to the Nth terminator.
#pragma once

#include "CXTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>

// One read's wanted amount and how far its terminator search has come.  A
// search resumes where the last one stopped, so a line trickling in byte by
// byte costs in proportion to its length.
struct CXReadWant {
    uint64_t count = 0;       // bytes wanted without terminator; 0: whatever is buffered
    bool hasTerminator = false;
    std::string terminator;
    uint64_t repeat = 1;      // deliver up to the repeat-th terminator (for N lines)
    // for N words: through the blank after the repeat-th word, leading and
    // repeated blanks (space, tab, CR, LF, VT, FF) kept, as a file read does
    bool words = false;
    bool inWord = false;      // the last byte searched was inside a word

    size_t scanned = 0;       // buffered bytes already searched
    uint64_t found = 0;       // terminators found in them
    size_t foundEnd = 0;      // just past the last one found
};

struct CXReadCheck {
    bool complete = false;
    size_t length = 0;  // bytes taken from the front of the buffer
    bool eof = false;   // complete because the data ended: the result "eof"
};

// Checks the read against the buffered bytes.  closed: the descriptor is
// closed (no more data will come); failed: the socket has an error text.
// The buffer may only have grown at its end since the last check.  A
// terminator read that finds SOCKET_READ_MAX bytes without its terminator
// completes with them.
CXReadCheck socketCheckRead(CXReadWant &want, CXTextSpan buffered, bool closed, bool failed);

// A read up to exactly one LF delivers CR LF line ends as LF; text is
// changed in place.
void socketDeliverLines(const CXReadWant &want, std::string &text);
