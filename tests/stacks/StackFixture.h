// Builds stack file records byte by byte for the stack tests, one stored
// field per call, in the order the records store them (big-endian; strings
// with a 2-byte length counting their NUL, 0 for none).  Strings may be
// scrambled with a key, as a password-protected stack stores them.
#pragma once

#include "CXScrambler.h"
#include "CXStream.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

class StackFixture {
public:
    std::vector<uint8_t> bytes;
    // While set, strings are written scrambled with this key.
    const char *key = nullptr;

    StackFixture &u8(uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    StackFixture &u16(uint16_t v) { return u8(uint8_t(v >> 8)).u8(uint8_t(v)); }
    StackFixture &u32(uint32_t v) { return u16(uint16_t(v >> 16)).u16(uint16_t(v)); }
    // A string of n raw bytes (which may hold NULs) and its NUL.
    StackFixture &raw(const char *text, size_t n) {
        u16(uint16_t(n + 1));
        if (key) {
            char *s = scrambleString(CXTextSpan(text, uint32_t(n)), key);
            bytes.insert(bytes.end(), s, s + n + 1);
            std::free(s);
        } else {
            bytes.insert(bytes.end(), text, text + n);
            u8(0);
        }
        return *this;
    }
    StackFixture &str(const std::string &text) { return raw(text.data(), text.size()); }
    StackFixture &none() { return u16(0); }

    // The common object record: id, name, flags, [0x10] script, colour and
    // pattern mask 0, no colours, extras 0, rect.
    StackFixture &object(uint32_t id, const char *name, uint32_t flags, const char *script = nullptr,
                         int16_t x = 0, int16_t y = 0, uint16_t w = 0, uint16_t h = 0) {
        u32(id);
        if (name) str(name); else none();
        u32(script ? flags | 0x10 : flags);
        if (script) str(script);
        u16(0).u16(0).u16(0);
        return u16(uint16_t(x)).u16(uint16_t(y)).u16(w).u16(h);
    }

    // Card: tag 4, object record, no custom property sets, references.
    StackFixture &card(uint32_t id, const char *name, std::vector<uint32_t> refs = {}, uint32_t flags = 0) {
        u8(4).object(id, name, flags);
        for (uint32_t r : refs) u8(7).u32(r);
        return *this;
    }
    // Group without label, margins or children: tag 5 ... end tag 6.
    StackFixture &group(uint32_t id, const char *name) { return u8(5).object(id, name, 0x800).u8(6); }
    // Audio clip: tag 20, object record, samples, format, channels, width,
    // rate (flags without playLoudness).
    StackFixture &audioClip(uint32_t id, const char *name, const std::string &samples) {
        u8(20).object(id, name, 0).u32(uint32_t(samples.size()));
        bytes.insert(bytes.end(), samples.begin(), samples.end());
        return u16(0).u16(1).u16(1).u16(8000);
    }
    // Video clip: tag 21, object record, movie bytes (no frameRate, scale).
    StackFixture &videoClip(uint32_t id, const char *name, const std::string &movie) {
        u8(21).object(id, name, 0).u32(uint32_t(movie.size()));
        bytes.insert(bytes.end(), movie.begin(), movie.end());
        return *this;
    }

    // The tables of a plain stack whose flags are visible and resizable:
    // icon, size limits, externals, an empty font table.
    StackFixture &plainTables(uint16_t maxW = 65535, uint16_t maxH = 65535) {
        return u32(0).u16(32).u16(32).u16(maxW).u16(maxH).none().u16(0);
    }
    // A tag 3 stack with those tables and no objects.
    StackFixture &plainStack(uint32_t idCounter, const char *name) {
        return u8(3).object(idCounter, name, 0x01000800, nullptr, 100, 100, 256, 256).none().none().plainTables();
    }

    size_t size() const { return bytes.size(); }
};

// A read stream over the first n bytes of the fixture (all by default).
inline CXStream *fixtureStream(const StackFixture &f, size_t n = SIZE_MAX) {
    if (n > f.size()) n = f.size();
    return osStreamOpenMemory(CXTextSpan(reinterpret_cast<const char *>(f.bytes.data()), uint32_t(n)));
}

// A writable stream over a temporary file, and the bytes written to it.
struct WrittenBytes {
    CXStream stream;
    WrittenBytes() { stream.file = std::tmpfile(); }
    ~WrittenBytes() {
        if (stream.file) std::fclose(stream.file);
    }
    WrittenBytes(const WrittenBytes &) = delete;
    WrittenBytes &operator=(const WrittenBytes &) = delete;
    std::vector<uint8_t> bytes() {
        std::fflush(stream.file);
        long n = std::ftell(stream.file);
        std::vector<uint8_t> out(size_t(n > 0 ? n : 0));
        std::rewind(stream.file);
        if (!out.empty() && std::fread(out.data(), 1, out.size(), stream.file) != out.size()) out.clear();
        std::fseek(stream.file, 0, SEEK_END);
        return out;
    }
};
