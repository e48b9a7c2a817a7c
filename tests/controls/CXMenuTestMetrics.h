// The menu metrics the menu tests build with: a 12-pixel line, margins of 4
// and 5, a border of 2 and every character 6 pixels wide, so that widths
// and places can be worked out by hand.
#pragma once

#include "CXMenu.h"

#include <string_view>

namespace menutest {

constexpr int32_t CHAR_WIDTH = 6;

inline CXMenuMetrics metrics() {
    CXMenuMetrics m;
    m.lineHeight = 12;
    m.leftMargin = 4;
    m.rightMargin = 5;
    m.border = 2;
    m.textWidth = [](std::string_view text) { return int32_t(text.size()) * CHAR_WIDTH; };
    return m;
}

}  // namespace menutest
