// Bounded big-endian reads over one block of a HyperCard file, and the state
// the block parsers of one import share (its log, id counter and layout).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A view of a block.  A read that would reach past the end returns 0 and
// clears ok, so a parser reads field after field and checks ok once where a
// record is complete; nothing is ever read outside the view.
struct CXHcBytes {
    const uint8_t *data = nullptr;
    size_t size = 0;
    bool ok = true;

    CXHcBytes() = default;
    CXHcBytes(const uint8_t *d, size_t n) : data(d), size(n) {}

    bool has(size_t offset, size_t count) const { return offset <= size && count <= size - offset; }
    uint8_t u8(size_t offset) {
        if (!has(offset, 1))
            return fail();
        return data[offset];
    }
    uint16_t u16(size_t offset) {
        if (!has(offset, 2))
            return fail();
        return uint16_t(data[offset] << 8 | data[offset + 1]);
    }
    int16_t i16(size_t offset) { return int16_t(u16(offset)); }
    uint32_t u32(size_t offset) {
        if (!has(offset, 4))
            return fail();
        return uint32_t(data[offset]) << 24 | uint32_t(data[offset + 1]) << 16 |
               uint32_t(data[offset + 2]) << 8 | data[offset + 3];
    }
    // The bytes from offset up to the next NUL, or to the end of the view when
    // the NUL is missing (outside data need not carry one); next receives the
    // offset after the NUL.  An offset past the end gives an empty text.
    std::string cString(size_t offset, size_t *next = nullptr) const;
    // A sub-view of count bytes from offset, cut to what the view holds.
    CXHcBytes slice(size_t offset, size_t count) const;

private:
    uint8_t fail() {
        ok = false;
        return 0;
    }
};

// What the parsers of one import share.  Every id a parser reads raises
// maxId, above which the conversion numbers the objects it adds.
struct CXHcContext {
    int version = 2;      // record layout: 1 for HyperCard 1.x, 2 for 2.x
    uint32_t maxId = 0;
    std::string log;      // one problem per line

    void noteId(uint32_t id) {
        if (id > maxId)
            maxId = id;
    }
    // Appends one line, formatted as printf does.
    void logLine(const char *format, ...) __attribute__((format(printf, 2, 3)));
};
