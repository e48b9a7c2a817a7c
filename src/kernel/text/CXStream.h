// Binary streams: the one record every stack file, object record, imported
// file and script file command reads and writes through, and the primitives
// that fix the stored byte format (big-endian integers, strings whose length
// counts their terminating NUL).  A stream is a C library stream, a read-only
// mapping of a file, or read-only memory.
#pragma once

#include "CXTypes.h"

#include <cstdint>
#include <cstdio>
#include <string>

// Stream flags.  WRITTEN and POSITIONED are kept by the file commands (the
// primitives never set them) and read when an open file is closed.
enum : uint16_t {
    STREAM_WRITTEN = 0x1,    // written since opened
    STREAM_POSITIONED = 0x2, // repositioned since opened
    STREAM_MAPPED = 0x4,     // data is a mapping of the file held in descriptor
    STREAM_BORROWED = 0x8,   // the memory is not freed on close
};

struct CXStream {
    FILE *file = nullptr;            // the C stream; none for mapped or memory data
    const uint8_t *data = nullptr;   // start of the mapping or the memory
    uint32_t length = 0;             // bytes of data
    const uint8_t *cursor = nullptr; // current position within data
    int descriptor = 0;              // mapped file, or the descriptor a stream was made from
    uint16_t flags = 0;
};

// Option -m clears it: files opened for reading are then never mapped.
extern bool useMemoryMap;
// While set, strings read and written pass through the keyed scrambler with
// this 8-byte key (the password digest of the stack being read or written).
extern const char *stringScrambleKey;
// While set, strings read are converted from the Macintosh character set.
extern bool macCharsetInput;

// Largest string lengths a width stores (the count includes the NUL).
constexpr uint32_t STREAM_STRING_MAX_1 = 255;
constexpr uint32_t STREAM_STRING_MAX_2 = 65535;

// --- Opening and closing

// Opens a file.  With mapAllowed, useMemoryMap set and mode "r", a file whose
// data from offset on can be mapped (the offset must be a multiple of the page
// size) becomes a mapped stream; otherwise a C stream opened in mode (a
// writing mode that needs an existing file creates a missing one) and
// positioned at offset.  Every descriptor is close-on-exec.  The fourth
// argument is not used.  Returns none on failure, errno telling why.
CXStream *osStreamOpen(const char *path, const char *mode, bool mapAllowed = false, bool unused = false,
                       uint32_t offset = 0);

// A read stream over borrowed bytes; the bytes must outlive the stream.
CXStream *osStreamOpenMemory(CXTextSpan text);

// A read stream that owns data (from malloc) and frees it on close; on
// failure data is freed at once.
CXStream *osStreamOpenOwnedMemory(uint8_t *data, uint32_t length);

// A C stream over an open descriptor (fdopen), which the stream then owns.
// Descriptors above 2 become close-on-exec; the standard ones are left as
// they are, since child processes inherit them.
CXStream *osStreamFromDescriptor(int descriptor, const char *mode);

// Closes and frees the stream and sets the caller's pointer to none.
// Returns 2 when closing a C stream failed (buffered data could not be
// written), else 0.
StreamStatus osStreamClose(CXStream *&stream);

// --- Position and state

// The file's size (fstat) or the data length; 0 when fstat fails.  Sizes and
// positions beyond 4 GiB read as 4294967295.
uint32_t osStreamSize(const CXStream *stream);
uint32_t osStreamTell(const CXStream *stream);
// Bytes from the position to the end: true with the count when that is known
// (memory, mapped and regular files), false for pipes and terminals.
bool osStreamRemaining(const CXStream *stream, uint32_t &remaining);

// Repositioning returns 0 or 2.  Mapped and memory positions are clamped to
// the data; osStreamSkip(stream, -1) pushes back the byte just read.
StreamStatus osStreamSeek(CXStream *stream, int64_t offset);
StreamStatus osStreamSkip(CXStream *stream, int64_t delta);
StreamStatus osStreamSeekFromEnd(CXStream *stream, int64_t offset);
void streamClampCursor(CXStream *stream, int64_t position);

bool osStreamAtEnd(const CXStream *stream);
StreamStatus osStreamFlush(CXStream *stream);
// Re-seeks a C stream to its own position so that reading may follow
// writing; 0 for other streams and for streams that cannot seek.
StreamStatus osStreamResync(CXStream *stream);
// Cuts the file at the current position; 2 for mapped and memory streams.
StreamStatus osStreamTruncate(CXStream *stream);

// --- Reading and writing

// Reads count items of size bytes; count becomes the whole items read.
// 0 all read; 1 fewer without error and without the end (a pipe with no more
// yet); 2 error (also while abortPending is set); 3 the end was reached.
// Reads interrupted by a signal resume unless abortPending was set.
StreamStatus osStreamRead(void *destination, uint32_t size, uint32_t &count, CXStream *stream);
// Writes count items of size bytes; 0 when all were written, else 2.  Only
// C streams can be written.
StreamStatus osStreamWrite(const void *data, uint32_t size, uint32_t count, CXStream *stream);

inline StreamStatus streamRead(void *destination, uint32_t size, uint32_t &count, CXStream *stream) {
    return osStreamRead(destination, size, count, stream);
}
inline StreamStatus streamWrite(const void *data, uint32_t size, uint32_t count, CXStream *stream) {
    return osStreamWrite(data, size, count, stream);
}

// Big-endian integers (byte-reversed while byteSwap is set).  The value is
// stored only when the read succeeded (status 0).
StreamStatus streamReadUint8(uint8_t &value, CXStream *stream);
StreamStatus streamReadInt8(int8_t &value, CXStream *stream);
StreamStatus streamReadUint16(uint16_t &value, CXStream *stream);
StreamStatus streamReadInt16(int16_t &value, CXStream *stream);
StreamStatus streamReadUint32(uint32_t &value, CXStream *stream);
StreamStatus streamReadInt32(int32_t &value, CXStream *stream);
StreamStatus streamWriteUint8(uint8_t value, CXStream *stream);
StreamStatus streamWriteInt8(int8_t value, CXStream *stream);
StreamStatus streamWriteUint16(uint16_t value, CXStream *stream);
StreamStatus streamWriteInt16(int16_t value, CXStream *stream);
StreamStatus streamWriteUint32(uint32_t value, CXStream *stream);
StreamStatus streamWriteInt32(int32_t value, CXStream *stream);

// Doubles and floats in the host's own byte order.
StreamStatus streamReadDouble(double &value, CXStream *stream);
StreamStatus streamReadFloat(float &value, CXStream *stream);
StreamStatus streamWriteDouble(double value, CXStream *stream);
StreamStatus streamWriteFloat(float value, CXStream *stream);

// Reads a string with a 1-, 2- or 4-byte length.  Length 0 gives none and 0;
// otherwise string is a new NUL-terminated buffer the caller frees with
// free(), descrambled while stringScrambleKey is set and converted while
// macCharsetInput is set.  The buffer always ends with a NUL, also when the
// stored bytes lack one.  A length beyond what remains gives 3 before
// anything is allocated.  On failure string is none.
StreamStatus streamReadString(char *&string, CXStream *stream, uint8_t width);
// Writes a string (or none, stored as length 0) with a 1-, 2- or 4-byte
// length counting the NUL; the empty string is length 1 and one NUL.  A
// string too long for its width is stored cut to 254 or 65534 characters and
// the NUL.  Scrambled while stringScrambleKey is set.
StreamStatus streamWriteString(const char *string, CXStream *stream, uint8_t width);

// Reads from the position to the end into text (replacing it).  0 when the
// end was reached, 1 when a pipe had no more yet, 2 on an error; text holds
// what was read in every case.  The evaluation context's own form reads
// through this into its buffer.
StreamStatus streamReadToEnd(CXStream *stream, std::string &text);

// Reads one line for the image header readers into buffer (n bytes): at most
// n - 1 characters, cut at the first newline that follows a non-newline
// character (leading newlines stay), NUL-terminated, with the stream left
// just after that newline.  0, or 2 when the read or the move back failed.
StreamStatus streamReadLine(char *buffer, uint32_t n, CXStream *stream);

// Converts in place between the Macintosh character set and ISO 8859-1.
void textMacToIso(char *buffer, uint32_t length);
void textIsoToMac(char *buffer, uint32_t length);
