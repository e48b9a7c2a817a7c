// Opening, positioning, reading and writing of streams, and the big-endian
// integer and string primitives of the stored format.
#define _FILE_OFFSET_BITS 64

#include "CXStream.h"

#include "CXGlobals.h"
#include "CXOsFiles.h"
#include "CXScrambler.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <optional>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// Gives one stream interface over C library files and over blocks of memory that are mapped,
// borrowed or owned. An opening function builds the CXStream, and the absence of a FILE then marks
// it as memory in the functions that read, position and close it. Integer and string readers are
// layered on osStreamRead, which refuses to start while abortPending is set; writers go through
// osStreamWrite, which accepts FILE streams only. Sizes and positions are reported in 32 bits. The
// globals here are consulted at each open or string transfer, so changing one affects streams
// already open only in how they treat strings.
bool useMemoryMap = true;
// Null means strings are stored plainly. When set, it applies to both reading and writing, so a
// file must be read with the key it was written with.
const char *stringScrambleKey = nullptr;
// Affects reading only: streamReadString converts the characters after any descrambling, and
// streamWriteString never converts back.
bool macCharsetInput = false;

namespace {

// Mode texts are at most this long ("r+b" and the like); one more byte takes
// the close-on-exec "e" and one the NUL.
constexpr size_t MAX_MODE = 6;
// Strings from streams of unknown remaining size grow by reading at most this
// much beyond what has arrived.
constexpr uint32_t STRING_CHUNK = 65536;
// Step by which streamReadToEnd grows its text when the remaining size cannot be known in advance.
constexpr uint32_t READ_TO_END_CHUNK = 8192;

// Covers mapped, borrowed and owned blocks alike; the flags matter only when the stream is closed.
bool isMemory(const CXStream *stream) { return stream->file == nullptr; }

// Relies on the cursor staying between data and data + length. Callers subtract this from length
// without a check, and a cursor past the end would wrap that to a huge remaining count.
uint32_t memoryPosition(const CXStream *stream) { return uint32_t(stream->cursor - stream->data); }

// A negative value, such as the -1 of a failed ftello, becomes 0, and anything of 4 GiB or more
// becomes UINT32_MAX instead of wrapping to a small number.
uint32_t clampToUint32(int64_t value) {
    if (value < 0) return 0;
    return value > int64_t(UINT32_MAX) ? UINT32_MAX : uint32_t(value);
}

// The length limit protects the fixed buffer in openCloseOnExec, so a mode has to pass here before
// it is used there.
bool validMode(const char *mode) {
    return mode && (mode[0] == 'r' || mode[0] == 'w' || mode[0] == 'a') && std::strlen(mode) <= MAX_MODE;
}

// "r" is the read-only case; "r+", "w" and "a" all count as writing.
bool modeWrites(const char *mode) { return mode[0] != 'r' || std::strchr(mode, '+') != nullptr; }

// The C library stream of mode with close-on-exec added.
FILE *openCloseOnExec(const char *path, const char *mode) {
    // Six mode characters, the added "e" and the NUL fill these 8 bytes exactly.
    char withCloexec[MAX_MODE + 2];
    size_t n = std::strlen(mode);
    std::memcpy(withCloexec, mode, n);
    withCloexec[n] = 'e';
    withCloexec[n + 1] = '\0';
    return std::fopen(path, withCloexec);
}

// Gives null instead of throwing when memory runs out, so callers can release the file, mapping or
// buffer they already hold.
CXStream *newStream() { return new (std::nothrow) CXStream; }

// The mapped form of a file opened for reading from offset, or none (with
// nothing left open) when the file cannot be mapped there.
CXStream *openMapped(const char *path, uint32_t offset) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info;
    // An offset at or past the end is refused because a mapping cannot have zero length, which
    // also rules out empty files. The upper limit keeps the length within the 32-bit field.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= off_t(offset) ||
        info.st_size - off_t(offset) > off_t(UINT32_MAX)) {
        close(fd);
        return nullptr;
    }
    uint32_t length = uint32_t(info.st_size - off_t(offset));
    // The system maps only from a multiple of the page size. With any other offset this fails, and
    // osStreamOpen falls back to the C library.
    void *area = mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, off_t(offset));
    CXStream *stream = area == MAP_FAILED ? nullptr : newStream();
    if (!stream) {
        if (area != MAP_FAILED) munmap(area, length);
        close(fd);
        return nullptr;
    }
    // Byte 0 of the stream is the file's byte at offset, so positions in a mapped stream count
    // from there.
    stream->data = static_cast<const uint8_t *>(area);
    stream->cursor = stream->data;
    stream->length = length;
    stream->descriptor = fd;
    stream->flags = STREAM_MAPPED;
    return stream;
}

// Takes ownership of file: it is closed even when no stream can be made, so the caller has nothing
// to clean up.
CXStream *wrapFile(FILE *file, int descriptor) {
    CXStream *stream = newStream();
    if (!stream) {
        std::fclose(file);
        return nullptr;
    }
    stream->file = file;
    stream->descriptor = descriptor;
    return stream;
}

// On return count holds whole elements only. With 10 bytes left, a read of 3 elements of 4 bytes
// gives count 2 and IO_EOF, and the cursor moves 8 bytes, leaving the last 2 unread.
StreamStatus readMemory(uint8_t *out, uint32_t size, uint32_t &count, CXStream *stream) {
    uint32_t remaining = stream->length - memoryPosition(stream);
    // Multiplied in 64 bits, as two large 32-bit factors would wrap and slip past the comparison
    // with remaining. A size of 0 makes wanted 0, so the division below is not reached.
    uint64_t wanted = uint64_t(size) * count;
    StreamStatus status = IO_NORMAL;
    if (wanted > remaining) {
        count = remaining / size;
        wanted = uint64_t(count) * size;
        status = IO_EOF;
    }
    if (wanted == 1)
        *out = *stream->cursor;
    else if (wanted)
        std::memcpy(out, stream->cursor, size_t(wanted));
    stream->cursor += wanted;
    return status;
}

// Keeps reading until the request is filled, the input ends or an error stops it. Unlike
// readMemory, bytes of an incomplete last element have been consumed and lie in out, though count
// leaves them out.
StreamStatus readFile(uint8_t *out, uint32_t size, uint32_t &count, FILE *file) {
    uint64_t wanted = uint64_t(size) * count;
    if (wanted > SIZE_MAX) {
        count = 0;
        return IO_ERROR;
    }
    size_t done = 0;
    for (;;) {
        // Cleared first so that an old EINTR or EAGAIN is not taken for the cause of this read's
        // failure.
        errno = 0;
        done += std::fread(out + done, 1, size_t(wanted) - done, file);
        if (done == wanted) return IO_NORMAL;
        if (!std::ferror(file)) {
            count = uint32_t(done / size);
            return std::feof(file) ? IO_EOF : IO_NONE;
        }
        // Saved before clearerr, and the error mark is cleared so that the retry, or a later read
        // by the caller, is not judged by this failure.
        int error = errno;
        std::clearerr(file);
        // An interrupted read goes on, unless the interruption asked to abort.
        if (error == EINTR && !abortPending) continue;
        count = uint32_t(done / size);
        // A non-blocking pipe with nothing more yet is not an error.
        if (error == EAGAIN || error == EWOULDBLOCK) return IO_NONE;
        return IO_ERROR;
    }
}

// Reads exactly sizeof(T) bytes; memory streams take the bytes directly.
template <typename T> StreamStatus readRaw(T &raw, CXStream *stream) {
    // A short path for the common small read. A null stream, a pending abort or too few bytes goes
    // to osStreamRead, which sets the right status; a short memory read there leaves the cursor
    // where it was.
    if (stream && isMemory(stream) && !abortPending && stream->length - memoryPosition(stream) >= sizeof(T)) {
        std::memcpy(&raw, stream->cursor, sizeof(T));
        stream->cursor += sizeof(T);
        return IO_NORMAL;
    }
    uint32_t count = 1;
    return osStreamRead(&raw, sizeof(T), count, stream);
}

uint8_t swapped(uint8_t v) { return v; }
// Swapping twice restores the value, so the same function serves reading and writing: with
// byteSwap set, 0x1234 becomes 0x3412 and back again.
uint16_t swapped(uint16_t v) { return byteSwap ? __builtin_bswap16(v) : v; }
uint32_t swapped(uint32_t v) { return byteSwap ? __builtin_bswap32(v) : v; }

// U is the unsigned stored form and T the caller's type, so a stored byte 0xFF read as int8_t
// gives -1. On failure value keeps what it held.
template <typename U, typename T> StreamStatus readInteger(T &value, CXStream *stream) {
    U raw;
    StreamStatus status = readRaw(raw, stream);
    if (status == IO_NORMAL) value = T(swapped(raw));
    return status;
}

template <typename U> StreamStatus writeInteger(U value, CXStream *stream) {
    U raw = swapped(value);
    return osStreamWrite(&raw, sizeof raw, 1, stream);
}

bool validWidth(uint8_t width) { return width == 1 || width == 2 || width == 4; }

// Any width other than 1 or 2 is read as 4 bytes, so callers check validWidth first.
StreamStatus readLength(uint32_t &length, CXStream *stream, uint8_t width) {
    if (width == 1) {
        uint8_t n;
        StreamStatus status = streamReadUint8(n, stream);
        length = n;
        return status;
    }
    if (width == 2) {
        uint16_t n;
        StreamStatus status = streamReadUint16(n, stream);
        length = n;
        return status;
    }
    return streamReadUint32(length, stream);
}

// The casts drop high bits without notice; streamWriteString limits the length to the width before
// calling.
StreamStatus writeLength(uint32_t length, CXStream *stream, uint8_t width) {
    if (width == 1) return streamWriteUint8(uint8_t(length), stream);
    if (width == 2) return streamWriteUint16(uint16_t(length), stream);
    return streamWriteUint32(length, stream);
}

// Consumes what remains, as a read of more than that would.
void skipToEnd(CXStream *stream) {
    if (isMemory(stream))
        streamClampCursor(stream, stream->length);
    else
        fseeko(stream->file, 0, SEEK_END);
}

// Reads the n stored bytes of a string into a new buffer of n + 1 bytes.
// Where the remaining size is unknown (pipes) the buffer grows with the bytes
// that actually arrive, so a false length never allocates beyond them.
StreamStatus readStringBytes(char *&buffer, uint32_t n, CXStream *stream) {
    // Matters where size_t has 32 bits: adding the NUL to the largest length would wrap to 0.
    if (uint64_t(n) + 1 > SIZE_MAX) return IO_ERROR;
    size_t total = size_t(n) + 1;
    uint32_t remaining;
    bool known = osStreamRemaining(stream, remaining);
    // A length beyond the end is refused before anything is allocated, and the stream is left at
    // its end.
    if (known && n > remaining) {
        skipToEnd(stream);
        return IO_EOF;
    }
    // For a pipe and n = 100000, 65536 bytes are allocated first and 65535 read. The buffer then
    // grows to 100001, not to the doubled 131072, and the remaining 34465 bytes are read.
    size_t capacity = known ? total : std::min<size_t>(total, STRING_CHUNK);
    buffer = static_cast<char *>(std::malloc(capacity));
    if (!buffer) return IO_ERROR;
    uint32_t done = 0;
    while (done < n) {
        // One byte is held back throughout for the NUL, so the buffer counts as full at capacity -
        // 1.
        if (done == capacity - 1) {
            capacity = std::min<size_t>(total, capacity * 2);
            char *grown = static_cast<char *>(std::realloc(buffer, capacity));
            // A failed realloc leaves the old block in place. It is still in buffer, and the
            // caller frees it, as it does after any other failure here.
            if (!grown) return IO_ERROR;
            buffer = grown;
        }
        uint32_t count = uint32_t(std::min<size_t>(n - done, capacity - 1 - done));
        StreamStatus status = osStreamRead(buffer + done, 1, count, stream);
        done += count;
        if (status != IO_NORMAL) return status;
    }
    buffer[n] = '\0';
    return IO_NORMAL;
}

} // namespace

// --- Opening and closing

CXStream *osStreamOpen(const char *path, const char *mode, bool mapAllowed, bool, uint32_t offset) {
    // The unnamed fourth parameter has no effect. Failures before the file is opened set errno, so
    // callers can report them as they would a failed fopen.
    if (!path || !validMode(mode)) {
        errno = EINVAL;
        return nullptr;
    }
    std::optional<std::string> resolved = osResolvePath(path);
    if (!resolved) {
        errno = ENOENT;
        return nullptr;
    }
    // Only the exact mode "r" is mapped, since the mapping is read-only. A failed mapping is not
    // an error: the open goes on with the C library.
    if (mapAllowed && useMemoryMap && std::strcmp(mode, "r") == 0) {
        if (CXStream *mapped = openMapped(resolved->c_str(), offset)) return mapped;
    }
    FILE *file = openCloseOnExec(resolved->c_str(), mode);
    // Lets "r+" create a file that does not exist, which fopen alone would refuse. Plain "r" still
    // fails.
    if (!file && errno == ENOENT && modeWrites(mode)) file = openCloseOnExec(resolved->c_str(), "w+");
    if (!file) return nullptr;
    if (offset && fseeko(file, off_t(offset), SEEK_SET) != 0) {
        // fclose may change errno, so the reason for the failed seek is kept across it.
        int error = errno;
        std::fclose(file);
        errno = error;
        return nullptr;
    }
    return wrapFile(file, 0);
}

// The text is neither copied nor freed, so it must stay valid and unmoved until the stream is
// closed.
CXStream *osStreamOpenMemory(CXTextSpan text) {
    CXStream *stream = newStream();
    if (!stream) return nullptr;
    stream->data = reinterpret_cast<const uint8_t *>(text.text);
    stream->cursor = stream->data;
    stream->length = text.length;
    stream->flags = STREAM_BORROWED;
    return stream;
}

// Takes ownership of data at once, even on failure, and releases it with free, so it must come
// from malloc or its relatives.
CXStream *osStreamOpenOwnedMemory(uint8_t *data, uint32_t length) {
    CXStream *stream = data ? newStream() : nullptr;
    if (!stream) {
        std::free(data);
        return nullptr;
    }
    stream->data = data;
    stream->cursor = data;
    stream->length = length;
    return stream;
}

// On success the stream owns the descriptor and closing one closes the other. If fdopen fails, the
// descriptor stays open and remains the caller's.
CXStream *osStreamFromDescriptor(int descriptor, const char *mode) {
    if (descriptor < 0 || !validMode(mode)) return nullptr;
    FILE *file = fdopen(descriptor, mode);
    if (!file) return nullptr;
    // Descriptors 0 to 2 keep their flags, as standard input, output and error are normally meant
    // to pass to programs started later.
    if (descriptor > STDERR_FILENO) {
        int flags = fcntl(descriptor, F_GETFD);
        if (flags >= 0) fcntl(descriptor, F_SETFD, flags | FD_CLOEXEC);
    }
    return wrapFile(file, descriptor);
}

// Releases the storage according to its kind and sets the caller's pointer to null, so closing
// twice through the same variable is harmless. The stream is gone even when IO_ERROR is returned.
StreamStatus osStreamClose(CXStream *&stream) {
    if (!stream) return IO_NORMAL;
    StreamStatus status = IO_NORMAL;
    if (stream->file) {
        // fclose writes out what is still buffered, so a full disk may show up only here.
        if (std::fclose(stream->file) != 0) status = IO_ERROR;
    } else if (stream->flags & STREAM_MAPPED) {
        munmap(const_cast<uint8_t *>(stream->data), stream->length);
        close(stream->descriptor);
    } else if (!(stream->flags & STREAM_BORROWED)) {
        std::free(const_cast<uint8_t *>(stream->data));
    }
    delete stream;
    stream = nullptr;
    return status;
}

// --- Position and state

uint32_t osStreamSize(const CXStream *stream) {
    if (!stream) return 0;
    if (isMemory(stream)) return stream->length;
    struct stat info;
    if (fstat(fileno(stream->file), &info) != 0) return 0;
    return clampToUint32(info.st_size);
}

// A pipe has no position and reports 0.
uint32_t osStreamTell(const CXStream *stream) {
    if (!stream) return 0;
    if (isMemory(stream)) return memoryPosition(stream);
    return clampToUint32(ftello(stream->file));
}

// False means unknown, as for pipes and terminals, and is different from true with remaining at 0.
// A position past the end of a file counts as nothing remaining.
bool osStreamRemaining(const CXStream *stream, uint32_t &remaining) {
    remaining = 0;
    if (!stream) return false;
    if (isMemory(stream)) {
        remaining = stream->length - memoryPosition(stream);
        return true;
    }
    struct stat info;
    if (fstat(fileno(stream->file), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    off_t position = ftello(stream->file);
    if (position < 0) return false;
    remaining = position < info.st_size ? clampToUint32(info.st_size - position) : 0;
    return true;
}

// Takes a signed 64-bit position so that callers can add offsets freely. In a stream of 10 bytes,
// -2 becomes 0 and 12 becomes 10. This is what keeps memoryPosition valid.
void streamClampCursor(CXStream *stream, int64_t position) {
    if (!stream || !isMemory(stream)) return;
    int64_t clamped = std::min<int64_t>(std::max<int64_t>(position, 0), stream->length);
    stream->cursor = stream->data + clamped;
}

// Memory streams stop at their ends and still return IO_NORMAL, while a file may be positioned
// past its end.
StreamStatus osStreamSeek(CXStream *stream, int64_t offset) {
    if (!stream) return IO_ERROR;
    if (isMemory(stream)) {
        streamClampCursor(stream, offset);
        return IO_NORMAL;
    }
    return fseeko(stream->file, off_t(offset), SEEK_SET) == 0 ? IO_NORMAL : IO_ERROR;
}

StreamStatus osStreamSkip(CXStream *stream, int64_t delta) {
    if (!stream) return IO_ERROR;
    if (isMemory(stream)) {
        streamClampCursor(stream, int64_t(memoryPosition(stream)) + delta);
        return IO_NORMAL;
    }
    return fseeko(stream->file, off_t(delta), SEEK_CUR) == 0 ? IO_NORMAL : IO_ERROR;
}

// A negative offset goes back from the end: -10 in a stream of 100 bytes gives position 90.
StreamStatus osStreamSeekFromEnd(CXStream *stream, int64_t offset) {
    if (!stream) return IO_ERROR;
    if (isMemory(stream)) {
        streamClampCursor(stream, int64_t(stream->length) + offset);
        return IO_NORMAL;
    }
    return fseeko(stream->file, off_t(offset), SEEK_END) == 0 ? IO_NORMAL : IO_ERROR;
}

// The two kinds differ: memory is at its end as soon as the last byte is taken, a file only after
// a read has tried to go beyond it.
bool osStreamAtEnd(const CXStream *stream) {
    if (!stream) return true;
    if (isMemory(stream)) return memoryPosition(stream) >= stream->length;
    return std::feof(stream->file) != 0;
}

StreamStatus osStreamFlush(CXStream *stream) {
    if (!stream) return IO_ERROR;
    if (isMemory(stream)) return IO_NORMAL;
    return std::fflush(stream->file) == 0 ? IO_NORMAL : IO_ERROR;
}

// Seeks to where the stream already is. C requires a positioning call between reading and writing
// on one FILE, and this supplies it without moving. Pipes cannot seek, so they count as done.
StreamStatus osStreamResync(CXStream *stream) {
    if (!stream) return IO_ERROR;
    if (isMemory(stream)) return IO_NORMAL;
    off_t position = ftello(stream->file);
    if (position < 0) return errno == ESPIPE ? IO_NORMAL : IO_ERROR;
    return fseeko(stream->file, position, SEEK_SET) == 0 ? IO_NORMAL : IO_ERROR;
}

// Cuts the file at the current position: at position 40 of 100 bytes, 40 remain. The flush comes
// first so that buffered bytes are not written after the cut.
StreamStatus osStreamTruncate(CXStream *stream) {
    if (!stream || isMemory(stream)) return IO_ERROR;
    if (std::fflush(stream->file) != 0) return IO_ERROR;
    off_t position = ftello(stream->file);
    if (position < 0) return IO_ERROR;
    return ftruncate(fileno(stream->file), position) == 0 ? IO_NORMAL : IO_ERROR;
}

// --- Reading and writing

StreamStatus osStreamRead(void *destination, uint32_t size, uint32_t &count, CXStream *stream) {
    if (abortPending || !destination || !stream) {
        count = 0;
        return IO_ERROR;
    }
    uint8_t *out = static_cast<uint8_t *>(destination);
    if (isMemory(stream)) return readMemory(out, size, count, stream);
    if (size == 0 || count == 0) return IO_NORMAL;
    return readFile(out, size, count, stream->file);
}

// Unlike reading, this ignores abortPending, so a save under way is not cut short by it. A partial
// write is reported only as IO_ERROR, without how much was written.
StreamStatus osStreamWrite(const void *data, uint32_t size, uint32_t count, CXStream *stream) {
    if (!stream || isMemory(stream)) return IO_ERROR;
    if (size == 0 || count == 0) return IO_NORMAL;
    if (!data || uint64_t(size) * count > SIZE_MAX) return IO_ERROR;
    return std::fwrite(data, size, count, stream->file) == count ? IO_NORMAL : IO_ERROR;
}

StreamStatus streamReadUint8(uint8_t &value, CXStream *stream) { return readInteger<uint8_t>(value, stream); }
StreamStatus streamReadInt8(int8_t &value, CXStream *stream) { return readInteger<uint8_t>(value, stream); }
StreamStatus streamReadUint16(uint16_t &value, CXStream *stream) { return readInteger<uint16_t>(value, stream); }
StreamStatus streamReadInt16(int16_t &value, CXStream *stream) { return readInteger<uint16_t>(value, stream); }
StreamStatus streamReadUint32(uint32_t &value, CXStream *stream) { return readInteger<uint32_t>(value, stream); }
StreamStatus streamReadInt32(int32_t &value, CXStream *stream) { return readInteger<uint32_t>(value, stream); }

StreamStatus streamWriteUint8(uint8_t value, CXStream *stream) { return writeInteger<uint8_t>(value, stream); }
StreamStatus streamWriteInt8(int8_t value, CXStream *stream) { return writeInteger<uint8_t>(uint8_t(value), stream); }
StreamStatus streamWriteUint16(uint16_t value, CXStream *stream) { return writeInteger<uint16_t>(value, stream); }
StreamStatus streamWriteInt16(int16_t value, CXStream *stream) {
    return writeInteger<uint16_t>(uint16_t(value), stream);
}
StreamStatus streamWriteUint32(uint32_t value, CXStream *stream) { return writeInteger<uint32_t>(value, stream); }
StreamStatus streamWriteInt32(int32_t value, CXStream *stream) {
    return writeInteger<uint32_t>(uint32_t(value), stream);
}

// Floating-point values are copied as they lie in memory, without the byte swapping that integers
// get, and the writers below do the same.
StreamStatus streamReadDouble(double &value, CXStream *stream) {
    double raw;
    StreamStatus status = readRaw(raw, stream);
    if (status == IO_NORMAL) value = raw;
    return status;
}

StreamStatus streamReadFloat(float &value, CXStream *stream) {
    float raw;
    StreamStatus status = readRaw(raw, stream);
    if (status == IO_NORMAL) value = raw;
    return status;
}

StreamStatus streamWriteDouble(double value, CXStream *stream) { return osStreamWrite(&value, sizeof value, 1, stream); }
StreamStatus streamWriteFloat(float value, CXStream *stream) { return osStreamWrite(&value, sizeof value, 1, stream); }

// On success the caller owns the string and releases it with free. A stored length of 0 gives a
// null string with IO_NORMAL, so null has to be expected even without an error.
StreamStatus streamReadString(char *&string, CXStream *stream, uint8_t width) {
    string = nullptr;
    if (!stream || !validWidth(width)) return IO_ERROR;
    uint32_t n;
    StreamStatus status = readLength(n, stream, width);
    if (status != IO_NORMAL || n == 0) return status;
    char *buffer = nullptr;
    status = readStringBytes(buffer, n, stream);
    if (status != IO_NORMAL) {
        std::free(buffer);
        return status;
    }
    // The order matters: the character set conversion needs the plain characters, so descrambling
    // comes first.
    if (stringScrambleKey) descrambleWithKey(buffer, stringScrambleKey, n);
    if (macCharsetInput) textMacToIso(buffer, n);
    string = buffer;
    return IO_NORMAL;
}

StreamStatus streamWriteString(const char *string, CXStream *stream, uint8_t width) {
    if (!stream || !validWidth(width)) return IO_ERROR;
    uint32_t limit = width == 1 ? STREAM_STRING_MAX_1 : width == 2 ? STREAM_STRING_MAX_2 : UINT32_MAX;
    uint32_t length = 0;
    // The stored length includes the NUL: "abc" is stored as 4, an empty string as 1, and null as
    // 0 with no bytes after it. This keeps null and empty apart when read back. Text too long for
    // the width is cut without an error.
    if (string) length = uint32_t(std::min<size_t>(std::strlen(string), limit - 1)) + 1;
    StreamStatus status = writeLength(length, stream, width);
    if (status != IO_NORMAL || length == 0) return status;
    uint32_t characters = length - 1;
    if (stringScrambleKey) {
        // Works on a copy, leaving the caller's string unchanged. Length bytes are written from
        // it, one more than the characters scrambled, to match the stored length.
        char *copy = scrambleString(CXTextSpan(string, characters), stringScrambleKey);
        if (!copy) return IO_ERROR;
        status = osStreamWrite(copy, 1, length, stream);
        std::free(copy);
        return status;
    }
    // Written as characters and a NUL, so a cut string keeps its terminator.
    status = osStreamWrite(string, 1, characters, stream);
    if (status != IO_NORMAL) return status;
    return streamWriteUint8(0, stream);
}

// Reaching the end is the purpose, so IO_EOF is reported as IO_NORMAL. On other results text keeps
// what arrived before the read stopped.
StreamStatus streamReadToEnd(CXStream *stream, std::string &text) {
    text.clear();
    if (!stream) return IO_ERROR;
    uint32_t remaining;
    if (osStreamRemaining(stream, remaining)) {
        text.resize(remaining);
        uint32_t count = remaining;
        StreamStatus status = remaining ? osStreamRead(&text[0], 1, count, stream) : IO_NORMAL;
        // Cuts the text to what was really read, in case the file became shorter after its size
        // was taken.
        text.resize(count);
        return status == IO_EOF ? IO_NORMAL : status;
    }
    // The size is unknown here, so the text grows a block at a time and is trimmed after each
    // read. A non-blocking pipe that has run dry ends the loop with IO_NONE.
    for (;;) {
        size_t done = text.size();
        text.resize(done + READ_TO_END_CHUNK);
        uint32_t count = READ_TO_END_CHUNK;
        StreamStatus status = osStreamRead(&text[done], 1, count, stream);
        text.resize(done + count);
        if (status == IO_EOF) return IO_NORMAL;
        if (status != IO_NORMAL) return status;
    }
}

// Reads a whole block, finds the line in it and steps the stream back over the rest. At the end of
// input it returns IO_NORMAL with an empty buffer, so callers need another test for the end.
StreamStatus streamReadLine(char *buffer, uint32_t n, CXStream *stream) {
    if (!buffer || n == 0) return IO_ERROR;
    buffer[0] = '\0';
    uint32_t got = n;
    StreamStatus status = osStreamRead(buffer, 1, got, stream);
    if (status == IO_ERROR) return IO_ERROR;
    // A full read keeps n - 1 characters; the last byte makes room for the NUL.
    uint32_t length = got == n ? n - 1 : got;
    // Remembers the byte about to be overwritten by the NUL. After a short read nothing is
    // overwritten, and the newline stands for "nothing to give back".
    char dropped = got == n ? buffer[length] : '\n';
    buffer[length] = '\0';
    // Newlines at the start do not end the line; they are passed over here but stay in the buffer
    // before the text.
    uint32_t i = 0;
    while (i < length && buffer[i] == '\n') i++;
    while (i < length && buffer[i] != '\n') i++;
    if (i < length) {
        buffer[i] = '\0';
        // With n = 8 and "ab\ncdefg" in the stream, got is 8 and i is 2, so the stream goes back 5
        // bytes and the next read starts at "c".
        int64_t back = int64_t(got) - int64_t(i + 1);
        return back && osStreamSkip(stream, -back) != IO_NORMAL ? IO_ERROR : IO_NORMAL;
    }
    // The byte that made room for the NUL belongs to the next read, unless it
    // was the newline that ends this line.
    if (dropped != '\n' && osStreamSkip(stream, -1) != IO_NORMAL) return IO_ERROR;
    return IO_NORMAL;
}
