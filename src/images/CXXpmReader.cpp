// XPM reading: the file's string literals in order (comments skipped), the
// first holding the sizes, then one per colour, then the pixel codes.
#include "CXXpmReader.h"

#include "CXImageReaders.h"

#include <cctype>
#include <cstdio>
#include <unordered_map>
#include <vector>

namespace {

// Every string literal of the C text, or false when one is not closed.
bool xpmStrings(std::string_view text, std::vector<std::string_view> &out) {
    size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, 2, "/*") == 0) {
            const size_t end = text.find("*/", i + 2);
            if (end == std::string_view::npos) return false;
            i = end + 2;
        } else if (text[i] == '"') {
            const size_t end = text.find('"', i + 1);
            if (end == std::string_view::npos) return false;
            out.push_back(text.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            ++i;
        }
    }
    return true;
}

std::vector<std::string_view> xpmWords(std::string_view s) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        const size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
        if (i > start) words.push_back(s.substr(start, i - start));
    }
    return words;
}

bool sameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(uint8_t(a[i])) != std::tolower(uint8_t(b[i]))) return false;
    return true;
}

// Keys of a colour definition, from the most to the least wanted; "s"
// (a symbolic name) gives no colour.
constexpr const char *XPM_KEYS[] = {"c", "g", "g4", "m", "s"};
constexpr int XPM_KEY_COUNT = 5, XPM_SYMBOLIC = 4;

int xpmKey(std::string_view word) {
    for (int k = 0; k < XPM_KEY_COUNT; ++k)
        if (word == XPM_KEYS[k]) return k;
    return -1;
}

// definition := key value-word+ (key value-word+)*; the value of the most
// wanted key present.  A word right after a key is always a value word.
bool xpmBestValue(std::string_view rest, std::string &value, std::string &error) {
    std::string values[XPM_KEY_COUNT];
    int key = -1;
    bool afterKey = false;
    for (std::string_view w : xpmWords(rest)) {
        const int k = afterKey ? -1 : xpmKey(w);
        if (k >= 0) {
            key = k;
            values[k].clear();
            afterKey = true;
            continue;
        }
        if (key < 0) {
            error = "XPM colour has a value before any key";
            return false;
        }
        if (!values[key].empty()) values[key] += ' ';
        values[key].append(w.data(), w.size());
        afterKey = false;
    }
    for (int k = 0; k < XPM_SYMBOLIC; ++k)
        if (!values[k].empty()) {
            value = values[k];
            return true;
        }
    error = "XPM colour has no c, g, g4 or m value";
    return false;
}

struct XpmName {
    const char *name;
    uint32_t rgb;
};
// The X colour database's values for the names every XPM writer uses.
constexpr XpmName XPM_NAMES[] = {
    {"black", 0x000000}, {"white", 0xFFFFFF}, {"red", 0xFF0000},     {"green", 0x00FF00},
    {"blue", 0x0000FF},  {"yellow", 0xFFFF00}, {"cyan", 0x00FFFF},   {"magenta", 0xFF00FF},
    {"gray", 0xBEBEBE},  {"grey", 0xBEBEBE},   {"orange", 0xFFA500}, {"purple", 0xA020F0},
};

}  // namespace

bool xpmParseColor(std::string_view text, uint32_t &rgb) {
    if (!text.empty() && text[0] == '#') {
        const std::string_view digits = text.substr(1);
        const size_t n = digits.size() / 3;
        if (digits.size() % 3 || n < 1 || n > 4) return false;
        for (char c : digits)
            if (!std::isxdigit(uint8_t(c))) return false;
        auto hex = [](char c) { return uint32_t(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10); };
        rgb = 0;
        for (size_t i = 0; i < 3; ++i) {
            // The top 8 bits of each component; one digit d stands for dd.
            const uint32_t hi = hex(digits[i * n]), lo = n > 1 ? hex(digits[i * n + 1]) : hi;
            rgb = rgb << 8 | hi << 4 | lo;
        }
        return true;
    }
    for (const XpmName &n : XPM_NAMES)
        if (sameText(text, n.name)) {
            rgb = n.rgb;
            return true;
        }
    return false;
}

// file := "/* XPM */" ... "w h colours chars" colour-string{colours} pixel-string+
bool readXPM(const uint8_t *data, size_t size, CXXpmPicture &out, std::string &error) {
    out = CXXpmPicture();
    error.clear();
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos || text.compare(start, 9, "/* XPM */") != 0) {
        error = "not an XPM file";
        return false;
    }
    std::vector<std::string_view> strings;
    if (!xpmStrings(text, strings) || strings.empty()) {
        error = "XPM text has an unclosed comment or string, or none";
        return false;
    }
    long long width = 0, height = 0, colours = 0, chars = 0;
    const std::string sizes(strings[0].substr(0, 200));
    if (std::sscanf(sizes.c_str(), "%lld %lld %lld %lld", &width, &height, &colours, &chars) != 4 || colours < 1 ||
        chars < 1 || chars > 8 || uint64_t(colours) >= strings.size()) {
        error = "XPM sizes are not four numbers that fit the file";
        return false;
    }
    error = readerSizeError(width, height);
    if (!error.empty()) return false;
    const size_t cpp = size_t(chars);
    // Each code maps to its colour, or to TRANSPARENT for None.
    constexpr uint32_t TRANSPARENT = 0xFFFFFFFFu;
    std::unordered_map<std::string_view, uint32_t> codes;
    for (long long i = 1; i <= colours; ++i) {
        const std::string_view def = strings[size_t(i)];
        std::string value;
        if (def.size() < cpp || !xpmBestValue(def.substr(cpp), value, error)) {
            if (error.empty()) error = "XPM colour is shorter than its code";
            return false;
        }
        uint32_t rgb;
        if (sameText(value, "none")) {
            rgb = TRANSPARENT;
        } else if (!xpmParseColor(value, rgb)) {
            error = "XPM colour value not known: " + value.substr(0, 40);
            return false;
        }
        codes.emplace(def.substr(0, cpp), rgb);  // the first definition of a code holds
    }
    out.colours = CXWordImage(uint16_t(width), uint16_t(height));
    out.mask.reset(uint16_t(width), uint16_t(height), true);
    // The pixel strings as one run of codes; rows need not match strings.
    size_t s = size_t(colours) + 1, at = 0;
    for (size_t n = 0; n < out.colours.pixels.size(); ++n) {
        while (s < strings.size() && strings[s].size() - at < cpp) {
            ++s;
            at = 0;
        }
        if (s >= strings.size()) {
            error = "XPM pixels are cut short";
            return false;
        }
        const auto found = codes.find(strings[s].substr(at, cpp));
        at += cpp;
        const uint32_t rgb = found == codes.end() ? 0 : found->second;
        if (rgb == TRANSPARENT) {
            out.hasMask = true;
            const uint32_t x = uint32_t(n % out.colours.width), y = uint32_t(n / out.colours.width);
            out.mask.row(y)[x / 8] &= uint8_t(~(0x80u >> (x % 8)));
        } else {
            out.colours.pixels[n] = rgb;
        }
    }
    return true;
}
