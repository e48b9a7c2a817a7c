// Minimal stream record for the process and file tables (see the header).
#include "CXOs_standins.h"

#include <unistd.h>

// Wraps descriptors in stream records for the C library, and closes, tests and truncates them.
CXStream *stdinStream = nullptr;
CXStream *stdoutStream = nullptr;
CXStream *stderrStream = nullptr;

CXStream *osStreamFromDescriptor(int descriptor, const char *mode) {
    FILE *file = nullptr;
    if (descriptor == 0)
        file = stdin;
    else if (descriptor == 1)
        file = stdout;
    else if (descriptor == 2)
        file = stderr;
    else
        file = fdopen(descriptor, mode);
    // When fdopen fails the descriptor is still open and remains the caller's to close.
    if (!file)
        return nullptr;
    auto *stream = new CXStream;
    stream->file = file;
    stream->descriptor = descriptor;
    return stream;
}

void osStreamClose(CXStream *&stream) {
    if (!stream)
        return;
    // Descriptors 0 to 2 borrow the process's standard streams, so only their record is freed; for
    // others fclose also closes the descriptor.
    if (stream->file && stream->descriptor > 2)
        fclose(stream->file);
    delete stream;
    stream = nullptr;
}

bool osStreamAtEnd(const CXStream *stream) {
    return stream && stream->file && feof(stream->file);
}

StreamStatus osStreamTruncate(CXStream *stream) {
    // Flushing first puts buffered writes in the file before its length is set.
    if (!stream || !stream->file || fflush(stream->file) != 0)
        return IO_ERROR;
    long position = ftell(stream->file);
    // The current position becomes the length: at position 10, a 50-byte file keeps its first 10
    // bytes.
    if (position < 0 || ftruncate(fileno(stream->file), position) != 0)
        return IO_ERROR;
    return IO_NORMAL;
}
