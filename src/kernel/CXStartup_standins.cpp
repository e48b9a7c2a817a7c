// Minimal forms of the services of modules still being written (see the
// header); each does only what start-up and the main loop need of it.
#include "CXStartup_standins.h"

#include "CXGlobals.h"

#include <clocale>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool macCharsetInput = false;
int32_t randomSeed = 0;
CXObjectList *frontScripts = nullptr;
CXObjectList *backScripts = nullptr;

CXStream *osStreamOpen(const char *path, const char *mode, bool, int, uint32_t offset) {
    std::FILE *file = std::fopen(path, mode);
    if (!file) return nullptr;
    if (offset != 0 && std::fseek(file, long(offset), SEEK_SET) != 0) {
        std::fclose(file);
        return nullptr;
    }
    CXStream *stream = new CXStream;
    stream->file = file;
    return stream;
}

void osStreamClose(CXStream *&stream) {
    if (!stream) return;
    if (stream->file) std::fclose(stream->file);
    delete stream;
    stream = nullptr;
}

namespace {

StreamStatus readBytes(void *destination, size_t count, CXStream *stream) {
    if (abortPending || !stream || !stream->file) return IO_ERROR;
    size_t got = std::fread(destination, 1, count, stream->file);
    if (got == count) return IO_NORMAL;
    if (std::ferror(stream->file)) {
        std::clearerr(stream->file);
        return IO_ERROR;
    }
    return std::feof(stream->file) ? IO_EOF : IO_NONE;
}

// Bytes left between the position and the end of a regular file; the
// largest value for anything else, which then reads until it runs dry.
uint64_t bytesRemaining(CXStream *stream) {
    struct stat info;
    long position = std::ftell(stream->file);
    if (position < 0 || fstat(fileno(stream->file), &info) != 0 || !S_ISREG(info.st_mode)) return UINT64_MAX;
    return uint64_t(info.st_size) > uint64_t(position) ? uint64_t(info.st_size) - uint64_t(position) : 0;
}

}  // namespace

StreamStatus streamReadUint8(uint8_t &value, CXStream *stream) { return readBytes(&value, 1, stream); }

StreamStatus streamReadString(char *&text, CXStream *stream, uint8_t width) {
    text = nullptr;
    if (width != 1 && width != 2 && width != 4) return IO_ERROR;
    uint8_t bytes[4] = {0, 0, 0, 0};
    StreamStatus status = readBytes(bytes, width, stream);
    if (status != IO_NORMAL) return status;
    uint32_t length = 0;
    for (uint8_t i = 0; i < width; ++i) length = (length << 8) | bytes[i];
    if (length == 0) return IO_NORMAL;
    // A length that claims more than the file holds is refused unread.
    if (length > bytesRemaining(stream)) return IO_EOF;
    char *buffer = new char[length];
    status = readBytes(buffer, length, stream);
    if (status != IO_NORMAL) {
        delete[] buffer;
        return status;
    }
    buffer[length - 1] = '\0';
    text = buffer;
    return IO_NORMAL;
}

void quarterCircleInit() {}

void randomReseed() {}

void osStartup() {
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_COLLATE, "");
}

void osSetTimer(double) {}
void osKillChildProcesses() {}
void osRestoreSignals() {}

int osOpenDescriptor(const char *path, int flags) { return open(path, flags); }

void osGetCurrentDirectory(char *&directory) {
    directory = new char[4097];
    if (!getcwd(directory, 4095)) directory[0] = '\0';
}

void openSocketsUpdate() {}
