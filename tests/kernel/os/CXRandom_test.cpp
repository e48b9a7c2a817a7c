// The 48-bit generator against the C library's drand48 family, and the
// integer form.
#include "CXRandom.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Takes the next n values from the one shared generator, so what it returns depends on the draws
// and reseeds before it.
std::vector<double> draw(int n) {
    std::vector<double> out;
    for (int i = 0; i < n; ++i) out.push_back(randomNext());
    return out;
}

TEST(CXRandom, SeededSequenceMatchesDrand48) {
    // The negative and extreme seeds check that widening to long gives srand48 the same 32 bits.
    // Values are compared exactly, since both sides must build the same double.
    const int32_t seeds[] = {0, 1, -1, 12345, INT32_MIN, INT32_MAX, 0x2F1B5A3D};
    for (int32_t seed : seeds) {
        randomSeed = seed;
        randomReseed();
        srand48(long(seed));
        for (int i = 0; i < 50; ++i) ASSERT_EQ(randomNext(), drand48()) << "seed " << seed << " draw " << i;
    }
}

TEST(CXRandom, SameSeedSameSequenceOtherSeedOtherSequence) {
    randomSeed = 777;
    randomReseed();
    std::vector<double> first = draw(20);
    randomSeed = 777;
    randomReseed();
    EXPECT_EQ(draw(20), first);
    randomSeed = 778;
    randomReseed();
    EXPECT_NE(draw(20), first);
}

TEST(CXRandom, IntegerStaysBelowLimit) {
    randomSeed = 42;
    randomReseed();
    const int32_t limits[] = {1, 2, 6, 1000, INT32_MAX};
    for (int32_t limit : limits) {
        // Values are counted for the limits 1, 2 and 6 only; for larger ones the vector stays
        // empty and the coverage check is skipped. At limit 6, 2000 draws give each value about
        // 333 hits.
        std::vector<int> seen(limit <= 6 ? size_t(limit) : 0);
        for (int i = 0; i < 2000; ++i) {
            int32_t v = randomInteger(limit);
            ASSERT_GE(v, 0);
            ASSERT_LT(v, limit);
            if (!seen.empty()) seen[size_t(v)]++;
        }
        for (size_t k = 0; k < seen.size(); ++k) EXPECT_GT(seen[k], 0) << "limit " << limit << " never gave " << k;
    }
    // No value lies below 0, so a limit of 0 has its own answer.
    EXPECT_EQ(randomInteger(0), 0);
}

// Reseeding from the stored randomSeed replays the first five draws, so start-up both stored its
// seed and started the sequence from it.
TEST(CXRandom, StartupSeedIsUsed) {
    randomSeedAtStartup();
    int32_t seed = randomSeed;
    std::vector<double> first = draw(5);
    randomReseed();
    EXPECT_EQ(draw(5), first);
    EXPECT_EQ(randomSeed, seed);
}

}  // namespace
