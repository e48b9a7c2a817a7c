// For the X11 display's tests: a private Xvfb server with the engine's
// display open on it, closed and ended with the test.
#pragma once

#include "CXScreenDC.h"

#include "CXGlobals.h"
#include "CXStartup.h"
#include "CXXvfb.h"

#include <string>
#include <vector>

// Screen is CXScreenDC or a test's subclass of it.  host goes before the
// display number (a TCP address, say).
template <typename Screen = CXScreenDC> struct CXOpenScreen {
    explicit CXOpenScreen(const std::string &screenSpec, const std::vector<std::string> &extra = {},
                          const std::string &host = "")
        : server(screenSpec, extra) {
        if (!server.running()) return;
        name = host + server.display;
        programPath = "cx";
        displayName = name.c_str();
        opened = dc.openDisplay();
    }
    ~CXOpenScreen() {
        dc.closeDisplay(true);
        displayName = nullptr;
    }
    CXXvfb server;
    std::string name;
    Screen dc;
    bool opened = false;
};

#define NEED_SCREEN(s)                                          \
    if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb not installed"; \
    ASSERT_TRUE((s).opened)
