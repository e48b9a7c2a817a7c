// STAND-IN: the display's colours (see CXUIDC_standin.h): the numeric and
// "#" forms only, and no colour names.
#include "CXUIDC_standin.h"

#include "CXTextConv.h"

namespace {

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// "#" and 1 to 4 hexadecimal digits for each of three components.
bool isHashColor(CXTextSpan text) {
    if (text.length != 4 && text.length != 7 && text.length != 10 && text.length != 13)
        return false;
    for (uint32_t i = 1; i < text.length; ++i)
        if (!isHexDigit(text.text[i])) return false;
    return true;
}

int colorCheck(CXTextSpan text) {
    if (text.length && text.text[0] == '#') return isHashColor(text) ? 1 : 0;
    const char *cursor = text.text;
    uint32_t remaining = text.length;
    bool ok;
    textParseInteger(cursor, remaining, ',', ok);
    if (!ok) {
        // Names begin with a letter; anything else cannot be one.
        const char c = text.length ? char(text.text[0] | 0x20) : '\0';
        return (c >= 'a' && c <= 'z') ? -1 : 0;
    }
    textParseInteger(cursor, remaining, ',', ok);
    if (!ok) return 1;  // a palette number
    textParseInteger(cursor, remaining, ',', ok);
    return ok ? 1 : 0;
}

void colorNames(std::string &list) { list.clear(); }

// Filled by name, so entries of the same type cannot trade places.
CXUIDCStandin makeDefaults() {
    CXUIDCStandin s{};
    s.colorCheck = colorCheck;
    s.colorNames = colorNames;
    return s;
}

}  // namespace

const CXUIDCStandin uidcStandinDefaults = makeDefaults();
CXUIDCStandin uidcStandin = uidcStandinDefaults;
