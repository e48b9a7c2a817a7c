// Minimal forms of the clock, signal, lock-state and number-formatting
// services the display interface uses until their own modules land.  Only
// the globals are saved and reset: the cursor and screen redraws that go
// with them belong to the stack windows.
#include "CXUIDC_standins.h"

#include "CXGlobals.h"

#include <sys/time.h>

#include <cmath>
#include <cstdio>

double osTimeNow() {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return double(tv.tv_sec) + double(tv.tv_usec) / 1e6;
}

volatile sig_atomic_t signalCounts[2] = {0, 0};

int osSignalWakeFd() { return -1; }

void lockStateSave(CXLockState &out) {
    out.lockScreen = lockScreenCount;
    out.errorSuppression = errorSuppressCount;
    out.busy = cursorBusy;
    out.lockErrorDialogs = lockErrorDialogs;
    out.lockMessages = lockMessages;
    out.lockMoves = lockMoves;
    out.lockRecent = lockRecent;
    out.interruptSeen = interruptPending;
    out.dragSpeed = dragSpeed;
    out.dynamicPathCard = dynamicPathCard;
    out.exitToTop = exitToTop;
}

void lockStateRestore(const CXLockState &state) {
    cursorBusy = state.busy;
    lockScreenCount = state.lockScreen;
    errorSuppressCount = state.errorSuppression;
    lockErrorDialogs = state.lockErrorDialogs;
    lockMessages = state.lockMessages;
    lockMoves = state.lockMoves;
    lockRecent = state.lockRecent;
    interruptPending = state.interruptSeen;
    dragSpeed = state.dragSpeed;
    dynamicPathCard = state.dynamicPathCard;
    exitToTop = state.exitToTop;
}

void lockStateReset() {
    cursorBusy = false;
    lockScreenCount = 0;
    errorSuppressCount = 0;
    lockRecent = false;
    lockMoves = false;
    lockMessages = false;
    lockErrorDialogs = false;
    interruptPending = false;
    dragSpeed = 0;
    dynamicPathCard = nullptr;
    exitToTop = false;
}

std::string formatDueTime(double seconds) {
    if (!std::isfinite(seconds)) return "0";
    char buffer[400]; // room for the widest double in %.6f
    int n = std::snprintf(buffer, sizeof buffer, "%.6f", seconds);
    if (n <= 0 || size_t(n) >= sizeof buffer) return "0";
    while (n > 0 && buffer[n - 1] == '0') --n;
    if (n > 0 && buffer[n - 1] == '.') --n;
    return std::string(buffer, size_t(n));
}
