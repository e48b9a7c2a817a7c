// Bounded reads over HyperCard blocks and the import log.
#include "CXHcBytes.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

std::string CXHcBytes::cString(size_t offset, size_t *next) const {
    if (offset >= size) {
        if (next)
            *next = size;
        return std::string();
    }
    const uint8_t *start = data + offset;
    const void *nul = memchr(start, 0, size - offset);
    // Without a NUL the text runs to the end of the view and next becomes size, so a caller
    // reading text after text stops there.
    size_t length = nul ? size_t(static_cast<const uint8_t *>(nul) - start) : size - offset;
    if (next)
        *next = nul ? offset + length + 1 : size;
    return std::string(reinterpret_cast<const char *>(start), length);
}

CXHcBytes CXHcBytes::slice(size_t offset, size_t count) const {
    // Must come first, since size - offset would wrap around for a larger offset. The returned
    // view starts with its own ok set.
    if (offset > size)
        return CXHcBytes(data + size, 0);
    if (count > size - offset)
        count = size - offset;
    return CXHcBytes(data + offset, count);
}

void CXHcContext::logLine(const char *format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    // Bounded by the buffer: longer messages are cut to 255 characters.
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    log += line;
    log += '\n';
}
