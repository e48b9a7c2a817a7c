// Minimal forms of the clock, signal and number-formatting services the
// display interface uses until their own modules land.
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

std::string formatDueTime(double seconds) {
    if (!std::isfinite(seconds)) return "0";
    char buffer[400]; // room for the widest double in %.6f
    int n = std::snprintf(buffer, sizeof buffer, "%.6f", seconds);
    if (n <= 0 || size_t(n) >= sizeof buffer) return "0";
    while (n > 0 && buffer[n - 1] == '0') --n;
    if (n > 0 && buffer[n - 1] == '.') --n;
    return std::string(buffer, size_t(n));
}
