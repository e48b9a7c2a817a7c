// Minimal form of the number formatting the display interface uses until
// the conversion module lands.
#include "CXUIDC_standins.h"

#include "CXGlobals.h"


#include <cmath>
#include <cstdio>

std::string formatDueTime(double seconds) {
    if (!std::isfinite(seconds)) return "0";
    char buffer[400]; // room for the widest double in %.6f
    int n = std::snprintf(buffer, sizeof buffer, "%.6f", seconds);
    if (n <= 0 || size_t(n) >= sizeof buffer) return "0";
    while (n > 0 && buffer[n - 1] == '0') --n;
    if (n > 0 && buffer[n - 1] == '.') --n;
    return std::string(buffer, size_t(n));
}
