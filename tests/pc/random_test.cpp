#include "pc/random.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace fl {
namespace {

// Chi-square statistic of observed counts against a flat expectation.
double ChiSquare(const std::vector<int64_t>& counts, double expected) {
  double chi = 0.0;
  for (int64_t c : counts) chi += (c - expected) * (c - expected) / expected;
  return chi;
}

TEST(RandomTest, SameSeedGivesTheSameMixedSequence) {
  auto draw = [](uint32_t seed) {
    RandomGenerator random;
    SeedRandom(random, seed);
    std::vector<double> out;
    for (int i = 0; i < 1000; ++i) {
      out.push_back(RandomBelow(random, 255));
      out.push_back(RandomReal(random));
    }
    return out;
  };
  const auto first = draw(0x12345678u);
  EXPECT_EQ(draw(0x12345678u), first);
  EXPECT_NE(draw(0x12345679u), first);
}

// Each run draws from its own generator: draws from another in between
// change nothing.
TEST(RandomTest, GeneratorsDrawIndependently) {
  RandomGenerator alone, first, second;
  SeedRandom(alone, 77);
  SeedRandom(first, 77);
  SeedRandom(second, 77);
  for (int i = 0; i < 100; ++i) {
    const uint32_t expected = RandomBelow(alone, 255);
    EXPECT_EQ(RandomBelow(first, 255), expected) << "draw " << i;
    RandomReal(second);
    RandomReal(second);
  }
  EXPECT_EQ(first.state, alone.state);
  EXPECT_NE(second.state, alone.state);
}

TEST(RandomTest, StateFollowsTheDocumentedRecurrence) {
  RandomGenerator random;
  SeedRandom(random, 1234);
  EXPECT_EQ(random.state, 1234u);
  RandomReal(random);
  EXPECT_EQ(random.state, 1234u * 134775813u + 1u);
  RandomBelow(random, 255);  // one step unless it had to reject
  EXPECT_EQ(random.state, (1234u * 134775813u + 1u) * 134775813u + 1u);
}

TEST(RandomTest, RealStaysBelowOneEvenAtTheLargestState) {
  RandomGenerator random;
  // The seed whose next state is 2^32 - 1: invert the multiplier mod 2^32.
  uint32_t inverse = 134775813u;
  for (int i = 0; i < 5; ++i) inverse *= 2u - 134775813u * inverse;
  ASSERT_EQ(inverse * 134775813u, 1u);
  SeedRandom(random, (0xFFFFFFFFu - 1u) * inverse);
  const double top = RandomReal(random);
  EXPECT_LT(top, 1.0);
  EXPECT_GT(top, 0.999999999);

  SeedRandom(random, 7);
  for (int i = 0; i < 200000; ++i) {
    const double u = RandomReal(random);
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
  }
}

TEST(RandomTest, BelowStaysInRange) {
  RandomGenerator random;
  SeedRandom(random, 99);
  for (uint32_t n : {1u, 2u, 3u, 7u, 255u, 1000u, 0x80000001u, 0xFFFFFFFFu}) {
    for (int i = 0; i < 20000; ++i) {
      const uint32_t v = RandomBelow(random, n);
      ASSERT_LT(v, n) << "n = " << n;
    }
  }
}

TEST(RandomTest, BelowOneIsAlwaysZero) {
  RandomGenerator random;
  SeedRandom(random, 0);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(RandomBelow(random, 1), 0u);
}

TEST(RandomTest, BelowAndRealAreRoughlyUniform) {
  RandomGenerator random;
  SeedRandom(random, 2024);
  std::vector<int64_t> below(255, 0);
  const int perBucket = 2000;
  for (int i = 0; i < 255 * perBucket; ++i) ++below[RandomBelow(random, 255)];
  // 254 degrees of freedom: mean 254, deviation about 22.5.
  EXPECT_LT(ChiSquare(below, perBucket), 380.0);

  std::vector<int64_t> real(100, 0);
  for (int i = 0; i < 100 * perBucket; ++i) ++real[static_cast<size_t>(RandomReal(random) * 100.0)];
  EXPECT_LT(ChiSquare(real, perBucket), 180.0);
}

TEST(RandomTest, SuccessiveSmallDrawsAreUncorrelated) {
  RandomGenerator random;
  // The low bits of this generator cycle with a short period; a draw that
  // used them would repeat a fixed pattern of pairs.
  SeedRandom(random, 31337);
  std::vector<int64_t> pairs(16, 0);
  uint32_t previous = RandomBelow(random, 4);
  const int draws = 160000;
  for (int i = 0; i < draws; ++i) {
    const uint32_t next = RandomBelow(random, 4);
    ++pairs[previous * 4 + next];
    previous = next;
  }
  // 15 degrees of freedom.
  EXPECT_LT(ChiSquare(pairs, draws / 16.0), 50.0);
}

}  // namespace
}  // namespace fl
