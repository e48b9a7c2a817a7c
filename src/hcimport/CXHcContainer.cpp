// Unwrapping MacBinary and BinHex 4.0 files into their data and resource
// forks; a raw HyperCard file is its data fork alone.
#include "CXHcContainer.h"

#include <cstring>

namespace {

uint32_t be32(const uint8_t *p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

bool startsWithStak(const uint8_t *data, size_t size) {
    return size >= 8 && memcmp(data + 4, "STAK", 4) == 0;
}

// MacBinary I-III: a zero version byte and zero filler bytes at 74 and 82.
bool looksLikeMacBinary(const uint8_t *data, size_t size) {
    return size >= 128 && data[0] == 0 && data[74] == 0 && data[82] == 0;
}

bool unwrapMacBinary(const uint8_t *data, size_t size, CXHcForks &forks, std::string &error) {
    if (memcmp(data + 65, "STAK", 4) != 0) {
        error = "MacBinary file is not a HyperCard stack (type " + std::string(reinterpret_cast<const char *>(data + 65), 4) + ")";
        return false;
    }
    size_t nameLength = data[1] > 63 ? 63 : data[1];
    forks.macName.assign(reinterpret_cast<const char *>(data + 2), nameLength);
    size_t dataLength = be32(data + 83);
    size_t resourceLength = be32(data + 87);
    size_t resourceStart = 128 + (dataLength + 127) / 128 * 128;
    if (dataLength > size - 128 || (resourceLength > 0 && (resourceStart > size || resourceLength > size - resourceStart))) {
        error = "MacBinary file is shorter than its header says";
        return false;
    }
    forks.dataFork.assign(data + 128, data + 128 + dataLength);
    if (resourceLength > 0)
        forks.resourceFork.assign(data + resourceStart, data + resourceStart + resourceLength);
    forks.wrapping = CXHcWrapping::macBinary;
    return true;
}

// The offset of the first ":" that begins a line within the text part of a
// file (before any NUL byte), or size when there is none.  BinHex writers
// differ in the comment line they put first, so only the ":" is looked for.
size_t binHexStart(const uint8_t *data, size_t size) {
    for (size_t i = 0; i < size && data[i] != 0; i++)
        if (data[i] == ':' && (i == 0 || data[i - 1] == '\n' || data[i - 1] == '\r'))
            return i;
    return size;
}

// The 6-bit value of a BinHex 4.0 character, -1 for characters outside the
// alphabet.
int binHexValue(uint8_t c) {
    static const char alphabet[] = "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr";
    static int8_t table[256];
    static bool built = false;
    if (!built) {
        memset(table, -1, sizeof table);
        for (int i = 0; i < 64; i++)
            table[uint8_t(alphabet[i])] = int8_t(i);
        built = true;
    }
    return table[c];
}

// characters := { alphabet char | CR | LF | space | tab } ":"
// Decodes the characters after the opening ":" into packed bytes (before the
// run-length expansion); stops at the closing ":" or the end of the text.
bool unpackBinHex(const uint8_t *text, size_t size, std::vector<uint8_t> &packed, std::string &error) {
    packed.reserve(size / 4 * 3 + 3);
    uint32_t bits = 0;
    int bitCount = 0;
    for (size_t i = 0; i < size && text[i] != ':'; i++) {
        uint8_t c = text[i];
        if (c == '\r' || c == '\n' || c == ' ' || c == '\t')
            continue;
        int value = binHexValue(c);
        if (value < 0) {
            error = "BinHex text holds a character outside its alphabet";
            return false;
        }
        bits = (bits << 6 | uint32_t(value)) & 0xFFFFFF;
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            packed.push_back(uint8_t(bits >> bitCount));
        }
    }
    return true;
}

// The run-length expansion: a byte, 0x90 and a count n stand for n copies of
// the byte; 0x90 0x00 is a literal 0x90.  Stops once out holds limit bytes.
struct RunExpander {
    const std::vector<uint8_t> &in;
    size_t position = 0;
    uint8_t last = 0;
    explicit RunExpander(const std::vector<uint8_t> &packed) : in(packed) {}

    void expand(std::vector<uint8_t> &out, size_t limit) {
        while (out.size() < limit && position < in.size()) {
            uint8_t byte = in[position++];
            if (byte != 0x90) {
                out.push_back(last = byte);
                continue;
            }
            if (position >= in.size())
                return;
            uint8_t count = in[position++];
            if (count == 0) {
                out.push_back(last = 0x90);
                continue;
            }
            // The byte before the marker was the first of the count copies.
            for (size_t n = 1; n < count && out.size() < limit; n++)
                out.push_back(last);
        }
    }
};

}  // namespace

bool hcDecodeBinHex(const uint8_t *data, size_t size, CXHcForks &forks, std::string &error) {
    size_t start = binHexStart(data, size);
    if (start == size) {
        error = "file is not a HyperCard stack";
        return false;
    }
    std::vector<uint8_t> packed;
    if (!unpackBinHex(data + start + 1, size - start - 1, packed, error))
        return false;
    RunExpander expander(packed);
    std::vector<uint8_t> out;
    expander.expand(out, 1);
    size_t headerLength = out.empty() ? 0 : size_t(out[0]) + 22;
    expander.expand(out, headerLength);
    if (out.empty() || out.size() < headerLength) {
        error = "BinHex header is incomplete";
        return false;
    }
    size_t n = out[0];
    size_t dataLength = be32(&out[n + 12]);
    size_t resourceLength = be32(&out[n + 16]);
    // Each fork is followed by its two-byte checksum.
    size_t total = headerLength + dataLength + 2 + resourceLength + 2;
    expander.expand(out, total);
    size_t needed = headerLength + dataLength + (resourceLength ? 2 + resourceLength : 0);
    if (out.size() < needed) {
        error = "BinHex data is shorter than its header says";
        return false;
    }
    forks.macName.assign(reinterpret_cast<const char *>(&out[1]), n);
    forks.dataFork.assign(out.begin() + long(headerLength), out.begin() + long(headerLength + dataLength));
    size_t resourceStart = headerLength + dataLength + 2;
    if (resourceLength)
        forks.resourceFork.assign(out.begin() + long(resourceStart), out.begin() + long(resourceStart + resourceLength));
    forks.wrapping = CXHcWrapping::binHex;
    return true;
}

bool hcUnwrap(const uint8_t *data, size_t size, CXHcForks &forks, std::string &error) {
    forks = CXHcForks();
    if (startsWithStak(data, size)) {
        forks.dataFork.assign(data, data + size);
        return true;
    }
    if (looksLikeMacBinary(data, size))
        return unwrapMacBinary(data, size, forks, error);
    return hcDecodeBinHex(data, size, forks, error);
}
