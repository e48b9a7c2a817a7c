// Small value types shared by every subsystem: text spans, rectangles,
// points, window-system handles and the status and type numbers that cross
// module boundaries.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

// A borrowed, length-counted view of text; not NUL-terminated.
struct CXTextSpan {
    const char *text = "";
    uint32_t length = 0;

    constexpr CXTextSpan() = default;
    constexpr CXTextSpan(const char *t, uint32_t n) : text(t), length(n) {}
    CXTextSpan(const char *t) : text(t ? t : ""), length(t ? uint32_t(std::strlen(t)) : 0) {}
    CXTextSpan(std::string_view v) : text(v.data()), length(uint32_t(v.size())) {}

    bool empty() const { return length == 0; }
    std::string_view view() const { return std::string_view(text, length); }
};

// Object and window geometry: signed 16-bit origin, unsigned 16-bit size.
struct CXRect {
    int16_t x = 0;
    int16_t y = 0;
    uint16_t width = 0;
    uint16_t height = 0;
};

inline bool operator==(const CXRect &a, const CXRect &b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
inline bool operator!=(const CXRect &a, const CXRect &b) { return !(a == b); }

struct CXPoint {
    int16_t x = 0;
    int16_t y = 0;
};

inline bool operator==(const CXPoint &a, const CXPoint &b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(const CXPoint &a, const CXPoint &b) { return !(a == b); }

// An X11 colour cell: pixel value and 16-bit components (an 8-bit
// component c is stored as c * 257); flags 7 when all three are set.
struct CXColor {
    uint32_t pixel = 0;
    uint16_t red = 0;
    uint16_t green = 0;
    uint16_t blue = 0;
    uint8_t flags = 0;
};

// Window-system handles as the engine passes them around.  X resource ids
// fit in 32 bits; 0 always means "none".
using CXDrawable = uint32_t;
using CXPixmap = uint32_t;
using CXWindow = uint32_t;
using CXCursor = uint32_t;

// The property codes, numbered in CXCodes.h: headers that only pass a code
// along name it through this declaration and need not see the numbering.
enum PropertyCode : uint16_t;

// Result of statement execution, handler calls and message sending.
enum ExecStatus : int {
    ES_ERROR = 0,
    ES_NORMAL = 1,
    ES_NEXT_REPEAT = 2,
    ES_EXIT_REPEAT = 3,
    ES_EXIT_HANDLER = 4,
    ES_EXIT_SWITCH = 5,
    ES_EXIT_ALL = 6,
    ES_PASS = 7,
    ES_PASS_ALL = 8,
    ES_NOT_HANDLED = 9,
    ES_NOT_FOUND = 10,
};

// Result of a stream read or write.
enum StreamStatus : int {
    IO_NORMAL = 0,
    IO_NONE = 1,   // short read without error
    IO_ERROR = 2,
    IO_EOF = 3,
};

// Object, chunk and ordinal words share one number space.
enum ChunkType : int {
    CT_UNDEFINED = 0,
    CT_RECENT = 8,
    CT_THIS = 9,
    CT_FIRST = 10,
    CT_TENTH = 19,
    CT_LAST = 20,
    CT_NEXT = 21,
    CT_PREV = 22,
    CT_MIDDLE = 23,
    CT_ANY = 24,
    CT_URL = 29,
    CT_URL_HEADER = 30,
    CT_STACK = 38,
    CT_AUDIO_CLIP = 39,
    CT_VIDEO_CLIP = 40,
    CT_BACKGROUND = 41,
    CT_CARD = 42,
    CT_MARKED = 43,
    CT_GROUP = 44,
    CT_LAYER = 45,   // any control
    CT_BUTTON = 46,
    CT_MENU = 47,
    CT_SCROLLBAR = 48,
    CT_PLAYER = 49,
    CT_IMAGE = 50,
    CT_GRAPHIC = 51,
    CT_EPS = 52,
    CT_MAGNIFY = 53,
    CT_COLOR_PALETTE = 54,
    CT_FIELD = 55,
    CT_LINE = 56,
    CT_ITEM = 57,
    CT_WORD = 58,
    CT_TOKEN = 59,
    CT_CHARACTER = 60,
};
