// The key symbols (X keysym values) that buttons and their open menus answer.
#pragma once

#include <cstdint>

constexpr uint32_t KEY_TAB = 0xff09;
constexpr uint32_t KEY_RETURN = 0xff0d;
constexpr uint32_t KEY_ESCAPE = 0xff1b;
constexpr uint32_t KEY_LEFT = 0xff51;
constexpr uint32_t KEY_UP = 0xff52;
constexpr uint32_t KEY_RIGHT = 0xff53;
constexpr uint32_t KEY_DOWN = 0xff54;
constexpr uint32_t KEY_KP_ENTER = 0xff8d;
