// A fixture for tests whose sockets and transfers are served by the
// display's wait: a display without window system stands in as the screen,
// and waits are bounded.
#pragma once

#include "CXGlobals.h"
#include "CXLockState.h"
#include "CXSockets.h"
#include "CXUIDC.h"
#include "CXVarCell.h"

#include <gtest/gtest.h>

#include <functional>

class LoopbackDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!resultVariable) createSpecialVariables();
        lockStateReset();
        noUiMode = true;
        quitRequested = false;
        saved = screen;
        screen = &display;
        socketTimeoutInterval = 10000;
    }
    void TearDown() override {
        screen = saved;
        socketTimeoutInterval = 10000;
    }
    // Waits with dispatch on until done() holds or five seconds pass.
    bool waitFor(const std::function<bool()> &done) {
        const double end = socketClock() + 5.0;
        while (!done() && socketClock() < end) display.wait(0.02, true, false);
        return done();
    }

    CXUIDC display;
    CXUIDC *saved = nullptr;
};
