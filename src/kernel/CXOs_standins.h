// Minimal stream record used by the process and file tables until the
// stream module is in place: a C library stream over a descriptor, with the
// written/repositioned flags.  Only the calls below are used from outside.
#pragma once

#include "CXTypes.h"

#include <cstdint>
#include <cstdio>

class CXStream {
public:
    FILE *file = nullptr;
    int descriptor = 0;
    uint16_t flags = 0; // 0x1 written since opened, 0x2 repositioned since opened
};

// The process's standard input, output and error, made by osStartup.
extern CXStream *stdinStream;
extern CXStream *stdoutStream;
extern CXStream *stderrStream;

// A stream over an open descriptor (descriptors 0 to 2 use the C library's
// standard streams); none when the descriptor cannot be opened in the mode.
CXStream *osStreamFromDescriptor(int descriptor, const char *mode);
// Closes the stream and its descriptor and sets the caller's pointer to none.
void osStreamClose(CXStream *&stream);
// True when a read has met the end of the data.
bool osStreamAtEnd(const CXStream *stream);
// Cuts the file at the current position.
StreamStatus osStreamTruncate(CXStream *stream);
