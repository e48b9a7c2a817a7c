// The engine's random numbers: a 48-bit linear congruential generator with
// the constants of the drand48 family, behind the random function and the
// shuffling commands.  One process-wide state.
#pragma once

#include <cstdint>

// The randomSeed property; setting the property stores it here and calls
// randomReseed.
extern int32_t randomSeed;

// Seeds the generator from randomSeed, as srand48 does.
void randomReseed();

// The next value, uniform in [0, 1).
double randomNext();

// trunc(limit * randomNext()): 0 to limit - 1 for a positive limit.
int32_t randomInteger(int32_t limit);

// Start-up: randomSeed becomes the process id plus the current time in
// seconds plus a fixed constant, and the generator is seeded from it.
void randomSeedAtStartup();
