// Byte builders and stream helpers for the field tests: big-endian records
// as stack files store them, and the bytes an object's save writes.
#pragma once

#include "CXStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

using Bytes = std::string;

inline Bytes u8(uint8_t v) { return Bytes(1, char(v)); }
inline Bytes u16(uint16_t v) { return Bytes{char(v >> 8), char(v)}; }
inline Bytes u32(uint32_t v) { return u16(uint16_t(v >> 16)) + u16(uint16_t(v)); }
// A string with a 2-byte length counting the NUL; null is length 0.
inline Bytes str2(const char *s) {
    if (!s) return u16(0);
    const Bytes text(s);
    return u16(uint16_t(text.size() + 1)) + text + u8(0);
}
inline Bytes str2(const Bytes &text) { return u16(uint16_t(text.size() + 1)) + text + u8(0); }

// A paragraph record: tag 12 and its text.
inline Bytes paragraphRecord(const Bytes &text) { return u8(12) + str2(text); }
// A block record without attributes other than those in flags' payload.
inline Bytes blockRecord(uint32_t flags, const Bytes &payload, uint16_t index, uint16_t length) {
    return u8(13) + u32(flags) + payload + u16(index) + u16(length);
}

inline CXStream *memoryStream(const Bytes &bytes) {
    return osStreamOpenMemory(CXTextSpan(bytes.data(), uint32_t(bytes.size())));
}

// The bytes the write function puts on a stream; its status in status.
inline Bytes bytesWritten(const std::function<int(CXStream *)> &write, int *status = nullptr) {
    CXStream stream;
    stream.file = std::tmpfile();
    if (!stream.file) return "no temporary file";
    const int s = write(&stream);
    if (status) *status = s;
    std::fflush(stream.file);
    std::rewind(stream.file);
    Bytes out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, stream.file)) > 0) out.append(buffer, n);
    std::fclose(stream.file);
    return out;
}

// What remains unread on a stream.
inline Bytes restOf(CXStream *stream) {
    Bytes rest;
    uint8_t b = 0;
    while (streamReadUint8(b, stream) == IO_NORMAL) rest.push_back(char(b));
    return rest;
}
