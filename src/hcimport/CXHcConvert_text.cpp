// The character, style, font and icon conversions of the HyperCard import.
#include "CXHcConvert.h"

#include "CXHcImporter.h"
#include "CXStream.h"
#include "CXTextStyle.h"

#include <cstring>
#include <unordered_map>

namespace {

// Macintosh characters converted one for one; line ends become line feeds.
std::string convertOneForOne(const std::string &mac) {
    std::string out(mac);
    for (char &c : out)
        if (c == '\r') c = '\n';
    if (!out.empty()) textMacToIso(out.data(), uint32_t(out.size()));
    return out;
}

// HyperCard's built-in icons and the engine's built-in icons that look most
// like them.
const std::unordered_map<int32_t, uint32_t> &builtInIcons() {
    static const std::unordered_map<int32_t, uint32_t> table = {
        {24694, 330}, {2002, 361}, {1000, 344}, {1001, 344}, {1002, 379}, {1003, 379}, {1004, 342},
    };
    return table;
}

}  // namespace

std::string hcConvertText(const std::string &mac) { return convertOneForOne(mac); }

// Four Macintosh symbols become ASCII operators or a backslash, and the text between them is
// converted as in hcConvertText. The bytes a, 0xB2, b come out as a<=b.
std::string hcConvertScript(const std::string &mac) {
    std::string out;
    out.reserve(mac.size());
    std::string run;  // characters converted one for one, flushed at each symbol
    auto flush = [&]() {
        out += convertOneForOne(run);
        run.clear();
    };
    for (char c : mac) {
        const char *symbol = nullptr;
        // The cast matters where char is signed: 0xAD would otherwise be negative and match no
        // case.
        switch (uint8_t(c)) {
        case 0xAD: symbol = "<>"; break;
        case 0xB2: symbol = "<="; break;
        case 0xB3: symbol = ">="; break;
        case 0xC2: symbol = "\\"; break;
        // This continue belongs to the for loop, so only a symbol gets as far as the flush, and
        // symbol is never null there.
        default: run.push_back(c); continue;
        }
        flush();
        out += symbol;
    }
    flush();
    return out;
}

uint16_t hcTextStyle(uint16_t hcStyle) {
    // 0xFFFF has every style bit set, so it must be caught before the bit tests, which would read
    // it as bold, italic, underlined and grouped.
    if (hcStyle == 0xFFFF) return TS_PLAIN;
    uint16_t style = TS_PLAIN;
    // Weight is a masked field rather than a single flag, so it is cleared before bold goes in.
    if (hcStyle & 0x100) style = uint16_t((style & ~TS_WEIGHT_MASK) | TS_WEIGHT_BOLD);
    if (hcStyle & 0x200) style |= TS_ITALIC;
    if (hcStyle & 0x400) style |= TS_UNDERLINE;
    if (hcStyle & 0x8000) style |= TS_GROUP;
    return style;
}

const char *hcFontName(const char *macName) {
    if (!macName) return "helvetica";
    static const struct {
        const char *mac, *engine;
    } names[] = {
        {"Courier", "courier"},     {"Monaco", "courier"}, {"Chicago", "helvetica"}, {"Geneva", "helvetica"},
        {"Helvetica", "helvetica"}, {"New York", "times"}, {"Times", "times"},       {"Palatino", "times"},
    };
    for (const auto &n : names)
        if (std::strcmp(macName, n.mac) == 0) return n.engine;
    return "helvetica";
}

uint32_t hcMapIconId(const std::unordered_set<int32_t> &stackIcons, int32_t iconId) {
    if (iconId == 0) return 0;
    // The stack's own icon wins over a built-in one with the same number and keeps its id.
    if (stackIcons.count(iconId)) return uint32_t(iconId);
    const auto &table = builtInIcons();
    auto found = table.find(iconId);
    // An id found in neither place gets 330, the same icon as 24694.
    return found == table.end() ? 330 : found->second;
}
