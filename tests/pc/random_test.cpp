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
    SeedRandom(seed);
    std::vector<double> out;
    for (int i = 0; i < 1000; ++i) {
      out.push_back(RandomBelow(255));
      out.push_back(RandomReal());
    }
    return out;
  };
  const auto first = draw(0x12345678u);
  EXPECT_EQ(draw(0x12345678u), first);
  EXPECT_NE(draw(0x12345679u), first);
}

TEST(RandomTest, StateFollowsTheDocumentedRecurrence) {
  SeedRandom(1234);
  EXPECT_EQ(RandomState(), 1234u);
  RandomReal();
  EXPECT_EQ(RandomState(), 1234u * 134775813u + 1u);
  RandomBelow(255);  // one step unless it had to reject
  EXPECT_EQ(RandomState(), (1234u * 134775813u + 1u) * 134775813u + 1u);
}

TEST(RandomTest, RealStaysBelowOneEvenAtTheLargestState) {
  // The seed whose next state is 2^32 - 1: invert the multiplier mod 2^32.
  uint32_t inverse = 134775813u;
  for (int i = 0; i < 5; ++i) inverse *= 2u - 134775813u * inverse;
  ASSERT_EQ(inverse * 134775813u, 1u);
  SeedRandom((0xFFFFFFFFu - 1u) * inverse);
  const double top = RandomReal();
  EXPECT_LT(top, 1.0);
  EXPECT_GT(top, 0.999999999);

  SeedRandom(7);
  for (int i = 0; i < 200000; ++i) {
    const double u = RandomReal();
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
  }
}

TEST(RandomTest, BelowStaysInRange) {
  SeedRandom(99);
  for (uint32_t n : {1u, 2u, 3u, 7u, 255u, 1000u, 0x80000001u, 0xFFFFFFFFu}) {
    for (int i = 0; i < 20000; ++i) {
      const uint32_t v = RandomBelow(n);
      ASSERT_LT(v, n) << "n = " << n;
    }
  }
}

TEST(RandomTest, BelowOneIsAlwaysZero) {
  SeedRandom(0);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(RandomBelow(1), 0u);
}

TEST(RandomTest, BelowAndRealAreRoughlyUniform) {
  SeedRandom(2024);
  std::vector<int64_t> below(255, 0);
  const int perBucket = 2000;
  for (int i = 0; i < 255 * perBucket; ++i) ++below[RandomBelow(255)];
  // 254 degrees of freedom: mean 254, deviation about 22.5.
  EXPECT_LT(ChiSquare(below, perBucket), 380.0);

  std::vector<int64_t> real(100, 0);
  for (int i = 0; i < 100 * perBucket; ++i) ++real[static_cast<size_t>(RandomReal() * 100.0)];
  EXPECT_LT(ChiSquare(real, perBucket), 180.0);
}

TEST(RandomTest, SuccessiveSmallDrawsAreUncorrelated) {
  // The low bits of this generator cycle with a short period; a draw that
  // used them would repeat a fixed pattern of pairs.
  SeedRandom(31337);
  std::vector<int64_t> pairs(16, 0);
  uint32_t previous = RandomBelow(4);
  const int draws = 160000;
  for (int i = 0; i < draws; ++i) {
    const uint32_t next = RandomBelow(4);
    ++pairs[previous * 4 + next];
    previous = next;
  }
  // 15 degrees of freedom.
  EXPECT_LT(ChiSquare(pairs, draws / 16.0), 50.0);
}

}  // namespace
}  // namespace fl
