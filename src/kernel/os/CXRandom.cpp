// The 48-bit generator: x := (0x5DEECE66D * x + 11) mod 2^48, value x / 2^48.
#include "CXRandom.h"

#include <ctime>
#include <unistd.h>

int32_t randomSeed = 0;

namespace {

constexpr uint64_t STATE_MASK = (uint64_t(1) << 48) - 1;
constexpr uint64_t MULTIPLIER = 0x5DEECE66DULL;
constexpr uint64_t INCREMENT = 11;
constexpr uint64_t LOW_WORD = 0x330E;

// Added to the process id and time so that a seed is rarely small.
constexpr uint32_t SEED_CONSTANT = 0x2F1B5A3D;

uint64_t state = 0x1234ABCD330EULL;

}  // namespace

void randomReseed() {
    state = (uint64_t(uint32_t(randomSeed)) << 16) | LOW_WORD;
}

double randomNext() {
    state = (MULTIPLIER * state + INCREMENT) & STATE_MASK;
    return double(state) / double(uint64_t(1) << 48);
}

int32_t randomInteger(int32_t limit) {
    return int32_t(double(limit) * randomNext());
}

void randomSeedAtStartup() {
    uint32_t seed = uint32_t(getpid()) + uint32_t(time(nullptr)) + SEED_CONSTANT;
    randomSeed = int32_t(seed);
    randomReseed();
}
