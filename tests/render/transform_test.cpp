#include "render/transform.h"

#include <gtest/gtest.h>

namespace fl {
namespace {

using TransformTest = ::testing::Test;

TEST_F(TransformTest, SineTableHoldsExactBits) {
  // 3 and 125 differ in the last bits when the angle is scaled by a
  // precomputed 2pi/360 or pi/180 instead of (i * 2pi) / 360.
  const struct {
    int index;
    double value;
  } cases[] = {
      {0, 0.0},
      {90, 1.0},
      {270, -1.0},
      {30, 0x1.fffffffffffffp-2},
      {180, 0x1.1a62633145c07p-53},
      {359, -0x1.1df0b2b89de2cp-6},
      {3, 0x1.acbc748efc90dp-5},
      {125, 0x1.a367e59158749p-1},
  };
  for (const auto& c : cases) EXPECT_EQ(kSineTable[c.index], c.value) << "entry " << c.index;
}

TEST_F(TransformTest, SinAndCosReadTheirTableEntries) {
  const struct {
    int16_t angle;
    int sinEntry, cosEntry;
  } cases[] = {
      {0, 0, 90}, {90, 90, 180}, {270, 270, 0}, {300, 300, 30}, {269, 269, 359}, {359, 359, 89},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SinDeg(c.angle), kSineTable[c.sinEntry]) << "angle " << c.angle;
    EXPECT_EQ(CosDeg(c.angle), kSineTable[c.cosEntry]) << "angle " << c.angle;
  }
  EXPECT_EQ(CosDeg(0), 1.0);
  EXPECT_EQ(CosDeg(270), 0.0);
  EXPECT_NE(CosDeg(90), 0.0);
  EXPECT_NEAR(CosDeg(90), 1.2246e-16, 1e-20);
}

}  // namespace
}  // namespace fl
