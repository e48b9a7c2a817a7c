// Reading an HTTP reply as it arrives: where its header block ends, its
// status and the length its Content-Length announces, and where its body is.
// Only bytes not seen before are looked at, so a reply costs time in
// proportion to its size however it is split into reads.
#pragma once

#include "CXTypes.h"

#include <cstddef>
#include <cstdint>

class CXHttpReply {
public:
    // Looks at what was added to data since the last call; data holds the
    // whole reply received so far, as one growing block (it may move).
    void scan(const char *data, size_t size);

    // The data began with "HTTP" and its header block has ended.
    bool headersDone() const { return headerEnd != 0; }
    // Offset of the body in the data: after the blank line ending the
    // headers, or 0 for a reply without the "HTTP" prefix (all of it is body).
    size_t bodyOffset() const { return headerEnd; }
    // The status line's three-digit code; 0 until read or when malformed.
    uint16_t status() const { return statusCode; }
    // The header block held exactly one well-formed Content-Length (or
    // several that agree).  A missing, negative, malformed, contradictory
    // or overflowing one leaves it false, and the body lasts until the close.
    bool lengthKnown() const { return hasLength; }
    uint64_t contentLength() const { return length; }
    // True when the announced length has arrived: nothing more to wait for.
    bool complete(size_t size) const {
        return hasLength && size >= headerEnd && size - headerEnd >= length;
    }

    // The body within data (the whole reply received): see bodyOffset; cut
    // at the announced length, and empty when an "HTTP" reply that has not
    // ended its headers ends with a line end after a header line.
    CXTextSpan body(const char *data, size_t size) const;

private:
    void readHeaderBlock(const char *data, size_t end);

    size_t scanned = 0;    // bytes looked at for the blank line
    size_t headerEnd = 0;  // 0 until the blank line is found
    uint64_t length = 0;
    uint16_t statusCode = 0;
    bool hasLength = false;
    bool prefixChecked = false;
    bool isHttp = false;
};

// status-line: "HTTP/" digits "." digits SP digit digit digit [SP reason]
// Answers the code, or 0 when the line is not of that form.
uint16_t httpParseStatusLine(CXTextSpan line);

// Content-Length value: blanks, digits, blanks; false for anything else or a
// value beyond 64 bits.
bool httpParseLength(CXTextSpan value, uint64_t &length);
