// What the menu tests on a real X server ask of it: the menu windows
// shown, whether they have gone, and whether another client can take the pointer (no
// grab outlived the menu).  Every wait is bounded.
#pragma once

#include "CXWindowTestSupport.h"

#include <X11/Xlib.h>

#include <string>
#include <vector>

// The xwininfo reports of the shown windows titled "Menu" (an old menu's
// window may stay unmapped under the same title, so every one is looked at).
inline std::vector<std::string> shownMenuWindows(const std::string &display) {
    std::vector<std::string> shown;
    const std::string ids = capture("env DISPLAY=" + display + " xdotool search --onlyvisible --name '^Menu$'");
    for (size_t at = 0; at < ids.size();) {
        size_t end = ids.find('\n', at);
        if (end == std::string::npos) end = ids.size();
        const std::string id = ids.substr(at, end - at);
        at = end + 1;
        if (id.empty()) continue;
        const std::string info = capture("xwininfo -display " + display + " -id " + id);
        if (info.find("IsViewable") != std::string::npos) shown.push_back(info);
    }
    return shown;
}

// Whether every window titled "Menu" is gone within 10 s.
inline bool menuWindowGone(const std::string &display) {
    const double deadline = xvfbSecondsNow() + 10.0;
    while (xvfbSecondsNow() < deadline) {
        if (shownMenuWindows(display).empty()) return true;
        usleep(50000);
    }
    return false;
}

// Whether another client can grab the pointer within 5 s.
inline bool pointerFree(const std::string &display) {
    Display *x = XOpenDisplay(display.c_str());
    if (!x) return false;
    const double deadline = xvfbSecondsNow() + 5.0;
    bool free = false;
    while (!free && xvfbSecondsNow() < deadline) {
        free = XGrabPointer(x, DefaultRootWindow(x), False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None,
                            CurrentTime) == GrabSuccess;
        if (!free) usleep(50000);
    }
    XUngrabPointer(x, CurrentTime);
    XCloseDisplay(x);
    return free;
}
