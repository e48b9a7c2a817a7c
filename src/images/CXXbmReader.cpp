// XBM reading: the #define lines up to the array declaration, then the
// array's numbers, each turned from XBM's bit order to ours.
#include "CXXbmReader.h"

#include "CXImageReaders.h"

#include <cctype>
#include <cstdio>

namespace {

// Turns XBM source text into a one-bit picture by moving one cursor, XbmText, forward over the
// buffer. readXBM takes lines with xbmLine and hands the #define ones to xbmDefine, which gathers
// size, hot spot and name in an XbmHeader. At the array declaration it goes over to xbmNextValue,
// which reads numbers from the same cursor without regard to lines. The size must be known by
// then, because it fixes how many numbers a row takes.
struct XbmText {
    const char *p;
    const char *end;
};

// The next line without its line end; false at the end of the text.
bool xbmLine(XbmText &t, std::string &line) {
    if (t.p >= t.end) return false;
    const char *start = t.p;
    while (t.p < t.end && *t.p != '\n') ++t.p;
    line.assign(start, size_t(t.p - start));
    if (t.p < t.end) ++t.p;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

// Swaps nibbles, then pairs, then neighbours: 0x01 becomes 0x10, then 0x40, then 0x80.
uint8_t reverseBits(uint8_t b) {
    b = uint8_t((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = uint8_t((b & 0xCC) >> 2 | (b & 0x33) << 2);
    return uint8_t((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

struct XbmHeader {
    // -1 means not given; for the hot spot readXBM then takes the middle.
    int64_t width = -1, height = -1, xHot = -1, yHot = -1;
    std::string name;
};

// define := "#define" name value, where name ends in _width, _height,
// _x_hot or _y_hot (others are passed over).
bool xbmDefine(const std::string &line, XbmHeader &h, std::string &error) {
    char name[129] = {};
    long long value = 0;
    // %128s leaves room in name for the closing NUL. A define with some other name must still have
    // a number, or the whole read fails.
    if (line.size() > 200 || std::sscanf(line.c_str(), "#define %128s %lld", name, &value) != 2) {
        error = "XBM #define line is not a name and a number";
        return false;
    }
    const std::string n = name;
    const size_t us = n.rfind('_');
    const std::string word = us == std::string::npos ? n : n.substr(us + 1);
    if (word == "width") {
        h.width = value;
        h.name = n.substr(0, us == std::string::npos ? 0 : us);
    } else if (word == "height") {
        h.height = value;
    } else if (word == "hot" && us != std::string::npos && us >= 2 && value >= 0) {
        (n[us - 1] == 'x' ? h.xHot : h.yHot) = value;
    }
    return true;
}

// value := "0x" hex-digit+ | hex-digit+, separated by commas and space.
bool xbmNextValue(XbmText &t, uint32_t &value) {
    while (t.p < t.end && (*t.p == ',' || std::isspace(uint8_t(*t.p)))) ++t.p;
    if (t.p < t.end && *t.p == '0' && t.p + 1 < t.end && (t.p[1] == 'x' || t.p[1] == 'X')) t.p += 2;
    uint32_t v = 0;
    const char *start = t.p;
    // Eight hexadecimal digits fill 32 bits, so v cannot overflow.
    while (t.p < t.end && std::isxdigit(uint8_t(*t.p)) && t.p - start < 8) {
        const char c = *t.p++;
        v = v * 16 + uint32_t(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    value = v;
    return t.p > start;
}

}  // namespace

bool readXBM(const uint8_t *data, size_t size, CXXbmPicture &out, std::string &error) {
    out = CXXbmPicture();
    error.clear();
    XbmText t{reinterpret_cast<const char *>(data), reinterpret_cast<const char *>(data) + size};
    XbmHeader h;
    std::string line;
    bool wide = false;  // the X10 form: 16-bit words
    for (;;) {
        const char *lineStart = t.p;
        if (!xbmLine(t, line)) {
            error = "XBM file ends before its bits";
            return false;
        }
        if (line.compare(0, 7, "#define") == 0) {
            if (!xbmDefine(line, h, error)) return false;
            continue;
        }
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        // The array's declaration: the bits follow its opening brace.
        if (line.find('[') != std::string::npos) {
            wide = line.find("short") != std::string::npos;
            // Goes back to the start of the line, as the brace may stand on it or on a later one.
            t.p = lineStart;
            while (t.p < t.end && *t.p != '{') ++t.p;
            if (t.p == t.end) {
                error = "XBM bits have no opening brace";
                return false;
            }
            ++t.p;
            break;
        }
        error = "XBM line is neither a #define nor the bits";
        return false;
    }
    error = readerSizeError(h.width, h.height);
    if (!error.empty()) return false;
    out.name = h.name;
    out.xHot = int32_t(h.xHot >= 0 ? h.xHot : h.width / 2);
    out.yHot = int32_t(h.yHot >= 0 ? h.yHot : h.height / 2);
    out.bits.reset(uint16_t(h.width), uint16_t(h.height), false);
    const uint32_t unit = wide ? 2 : 1;
    // The file's rows fill whole units, the picture's only whole bytes: at width 17 the X10 form
    // has rowBytes 4 and usedBytes 3, and the fourth byte is read but dropped.
    const uint32_t rowBytes = (uint32_t(h.width) + 8 * unit - 1) / (8 * unit) * unit;
    const uint32_t usedBytes = (uint32_t(h.width) + 7) / 8;
    for (uint32_t y = 0; y < uint32_t(h.height); ++y) {
        uint8_t *row = out.bits.row(y);
        for (uint32_t i = 0; i < rowBytes; i += unit) {
            uint32_t v;
            // A value too big for its unit fails, such as 0x100 in the byte form.
            if (!xbmNextValue(t, v) || v >> (8 * unit)) {
                error = "XBM bits are cut short or not bytes";
                return false;
            }
            // The low byte of a word is the left one: 0x0180 gives 0x01, then 0x80, after the bit
            // reversal.
            for (uint32_t k = 0; k < unit; ++k)
                if (i + k < usedBytes) row[i + k] = reverseBits(uint8_t(v >> (8 * k)));
        }
        // Clears the padding bits right of the picture; at width 17 the mask is 0x80, which keeps
        // one pixel.
        if (h.width % 8) row[usedBytes - 1] &= uint8_t(0xFF << (8 - h.width % 8));
    }
    return true;
}
