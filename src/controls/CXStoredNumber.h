// Numbers the records keep as 32-bit integers (fixed point, scaled rates).
// Converting the double read back does not always give the integer it came
// from, so a value left unchanged is written as it was read: records
// round-trip byte for byte.
#pragma once

#include <cstdint>

struct CXStoredNumber {
    int32_t stored = 0;
    bool known = false;

    // What the record holds for value, given how the record's integer reads.
    int32_t storeFor(double value, double (*decode)(int32_t), int32_t (*encode)(double)) const {
        return known && decode(stored) == value ? stored : encode(value);
    }
    void read(int32_t value) {
        stored = value;
        known = true;
    }
};
