// Base64 and URL coding, path clean-up.
#include "CXTextCoding.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

namespace {

constexpr char BASE64_ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// A group is three input bytes coded as four characters, so a full line holds 18 * 3 = 54 input
// bytes.
constexpr uint32_t BASE64_GROUPS_PER_LINE = 18;  // 72 characters

// Digit value of each byte in base64, -1 for bytes outside the alphabet.
constexpr std::array<int8_t, 256> makeBase64Values() {
    std::array<int8_t, 256> values{};
    // Zero is the digit value of 'A', so bytes outside the alphabet need the separate mark -1
    // before the 64 real digits are filled in.
    for (int b = 0; b < 256; ++b) values[size_t(b)] = -1;
    for (int i = 0; i < 64; ++i) values[static_cast<unsigned char>(BASE64_ALPHABET[i])] = int8_t(i);
    return values;
}
constexpr std::array<int8_t, 256> base64Values = makeBase64Values();

// The encoded form of each byte.
struct UrlForm {
    // The text has no terminating NUL, since the longest form fills all six characters; length
    // alone tells how many count.
    uint8_t length;
    char text[6];
};

constexpr bool urlKeepsByte(int b) {
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '*' || b == '-' ||
           b == '.' || b == '@' || b == '_';
}

constexpr std::array<UrlForm, 256> makeUrlForms() {
    constexpr char hex[] = "0123456789ABCDEF";
    std::array<UrlForm, 256> forms{};
    for (int b = 0; b < 256; ++b) {
        UrlForm f{};
        if (urlKeepsByte(b)) {
            f.length = 1;
            f.text[0] = char(b);
        } else if (b == ' ') {
            f.length = 1;
            f.text[0] = '+';
        } else if (b == '\n') {
            // One LF grows to six characters, the longest form in the table. A CR byte has no case
            // of its own and becomes "%0D".
            f = UrlForm{6, {'%', '0', 'D', '%', '0', 'A'}};
        } else {
            // The high and low halves of the byte pick one digit each: '/' is 0x2F and gives
            // "%2F".
            f = UrlForm{3, {'%', hex[b >> 4], hex[b & 15], 0, 0, 0}};
        }
        forms[size_t(b)] = f;
    }
    return forms;
}
constexpr std::array<UrlForm, 256> urlForms = makeUrlForms();

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

// True when text lies inside out's buffer, so writing out would change it.
bool overlaps(CXTextSpan text, const std::string &out) {
    // std::less orders pointers into unrelated buffers too, where the plain < operator promises no
    // result.
    std::less<const char *> before;
    const char *begin = out.data();
    return !before(text.text, begin) && before(text.text, begin + out.capacity());
}

// Appends to out while still reading text, so the two must not share memory; base64Encode sees to
// that.
void base64EncodeInto(CXTextSpan text, std::string &out) {
    const auto *s = reinterpret_cast<const unsigned char *>(text.text);
    size_t n = text.length;
    size_t groups = (n + 2) / 3;
    out.clear();
    // The exact final size, so the appends need no reallocation: 54 bytes make 18 groups, 72
    // characters and one LF.
    out.reserve(groups * 4 + groups / BASE64_GROUPS_PER_LINE);
    uint32_t lineGroups = 0;
    auto endGroup = [&] {
        if (++lineGroups == BASE64_GROUPS_PER_LINE) {
            out += '\n';
            lineGroups = 0;
        }
    };
    size_t i = 0;
    for (; n - i >= 3; i += 3) {
        // Packs three bytes into 24 bits and cuts them into four 6-bit digits: "Man" gives "TWFu".
        uint32_t v = uint32_t(s[i]) << 16 | uint32_t(s[i + 1]) << 8 | s[i + 2];
        char quad[4] = {BASE64_ALPHABET[v >> 18], BASE64_ALPHABET[(v >> 12) & 63], BASE64_ALPHABET[(v >> 6) & 63],
                        BASE64_ALPHABET[v & 63]};
        out.append(quad, 4);
        endGroup();
    }
    if (i == n) return;
    // One or two bytes are left. Missing bytes count as zero bits and '=' fills the unused places:
    // "Ma" gives "TWE=" and "M" gives "TQ==".
    uint32_t v = uint32_t(s[i]) << 16 | (n - i == 2 ? uint32_t(s[i + 1]) << 8 : 0);
    char quad[4] = {BASE64_ALPHABET[v >> 18], BASE64_ALPHABET[(v >> 12) & 63],
                    n - i == 2 ? BASE64_ALPHABET[(v >> 6) & 63] : '=', '='};
    out.append(quad, 4);
    endGroup();
}

// Works in two passes, first adding up the lengths and then copying into a buffer of just that
// size. Resizing out may move or overwrite its bytes, so text must lie elsewhere.
void urlEncodeInto(CXTextSpan text, std::string &out) {
    const auto *s = reinterpret_cast<const unsigned char *>(text.text);
    size_t total = 0;
    for (uint32_t i = 0; i < text.length; ++i) total += urlForms[s[i]].length;
    out.resize(total);
    char *w = &out[0];
    for (uint32_t i = 0; i < text.length; ++i) {
        const UrlForm &f = urlForms[s[i]];
        std::memcpy(w, f.text, f.length);
        w += f.length;
    }
}

}  // namespace

void base64Encode(CXTextSpan text, std::string &out) {
    if (!overlaps(text, out)) return base64EncodeInto(text, out);
    // The text would change under the encoder, so the result is built in a separate string and
    // swapped in once text is no longer needed.
    std::string coded;
    base64EncodeInto(text, coded);
    out.swap(coded);
}

void base64Decode(std::string &text) {
    // Output never overtakes input: four characters read give three bytes.
    char *buf = &text[0];
    size_t n = text.size(), w = 0;
    uint32_t bits = 0;
    int count = 0;
    for (size_t r = 0; r < n; ++r) {
        char c = buf[r];
        if (c == '=') break;
        int8_t d = base64Values[static_cast<unsigned char>(c)];
        // Skipped characters don't count toward a group, so line breaks may fall anywhere, even
        // within four digits.
        if (d < 0) continue;
        bits = bits << 6 | uint32_t(d);
        if (++count == 4) {
            buf[w++] = char(bits >> 16);
            buf[w++] = char(bits >> 8);
            buf[w++] = char(bits);
            bits = 0;
            count = 0;
        }
    }
    // Two digits hold 12 bits: one byte and four spare bits, which the shift drops. "TQ" gives 19
    // * 64 + 16 = 1232, and 1232 >> 4 is 77, 'M'. A single leftover digit has too few bits for a
    // byte and is dropped.
    if (count == 2) {
        buf[w++] = char(bits >> 4);
    } else if (count == 3) {
        // Three digits hold 18 bits: two bytes and two spare bits.
        buf[w++] = char(bits >> 10);
        buf[w++] = char(bits >> 2);
    }
    text.resize(w);
}

void base64Decode(CXTextSpan text, std::string &out) {
    out.assign(text.text, text.length);
    base64Decode(out);
}

void urlEncode(CXTextSpan text, std::string &out) {
    if (!overlaps(text, out)) return urlEncodeInto(text, out);
    std::string coded;
    urlEncodeInto(text, coded);
    out.swap(coded);
}

// Decodes in place. Each step writes at most one byte for each byte it reads, so w stays at or
// behind r.
void urlDecode(std::string &text) {
    char *buf = &text[0];
    size_t n = text.size(), w = 0;
    for (size_t r = 0; r < n; ++r) {
        char c = buf[r];
        if (c == '%' && n - r > 2) {
            char byte = char(hexValue(buf[r + 1]) << 4 | hexValue(buf[r + 2]));
            r += 2;
            // Dropping the CR turns the encoder's "%0D%0A" back into the single LF it came from.
            if (byte != '\r') buf[w++] = byte;
        } else if (c == '+') {
            buf[w++] = ' ';
        } else if (c == '\r') {
            buf[w++] = '\n';
            // Steps over the LF of a CR LF pair, which would otherwise give a second line end.
            if (r + 1 < n && buf[r + 1] == '\n') ++r;
        } else {
            buf[w++] = c;
        }
    }
    text.resize(w);
}

void urlDecode(CXTextSpan text, std::string &out) {
    out.assign(text.text, text.length);
    urlDecode(out);
}

void pathNormalize(std::string &path) {
    if (path.empty()) return;
    const bool absolute = path[0] == '/';
    std::string_view rest(path);
    if (absolute) rest.remove_prefix(1);
    // The components kept so far; an empty one stands for a doubled or a
    // trailing slash.
    std::vector<std::string_view> kept;
    while (true) {
        size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        bool last = slash == std::string_view::npos;
        if (part == ".") {
            if (last) kept.emplace_back();
        } else if (part == "..") {
            // A ".." that was itself kept can't be cancelled by the next one: "../.." stays two
            // levels up, while "a/b/../c" becomes "a/c".
            if (!kept.empty() && kept.back() != "..") kept.pop_back();
            else if (!absolute) kept.push_back(part);
            // The empty last component leaves a trailing slash, marking the result as a directory:
            // "a/b/.." becomes "a/".
            if (last) kept.emplace_back();
        } else {
            kept.push_back(part);
        }
        if (last) break;
        rest.remove_prefix(slash + 1);
    }
    // The kept components are views into path, so the result is built apart and path is replaced
    // only after the last view is used.
    std::string out;
    out.reserve(path.size());
    if (absolute) out += '/';
    for (size_t i = 0; i < kept.size(); ++i) {
        if (i) out += '/';
        out += kept[i];
    }
    // A relative path that resolved to nothing names the directory itself.
    if (out.empty()) out = ".";
    path.swap(out);
}

void pathFromBackslashes(std::string &path) {
    for (char &c : path)
        if (c == '\\') c = '/';
}
