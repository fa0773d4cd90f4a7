#include "render/transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace fl {
namespace {

class TransformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildSineTable();
    gViewAngles = ViewAngles{0, 0, 0};
    gEyePosition = Point3{0.0, 0.0, -100.0};
  }
};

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
  for (const auto& c : cases) EXPECT_EQ(gSineTable[c.index], c.value) << "entry " << c.index;
}

TEST_F(TransformTest, SinAndCosReadTheirTableEntries) {
  const struct {
    int16_t angle;
    int sinEntry, cosEntry;
  } cases[] = {
      {0, 0, 90}, {90, 90, 180}, {270, 270, 0}, {300, 300, 30}, {269, 269, 359}, {359, 359, 89},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SinDeg(c.angle), gSineTable[c.sinEntry]) << "angle " << c.angle;
    EXPECT_EQ(CosDeg(c.angle), gSineTable[c.cosEntry]) << "angle " << c.angle;
  }
  EXPECT_EQ(CosDeg(0), 1.0);
  EXPECT_EQ(CosDeg(270), 0.0);
  EXPECT_NE(CosDeg(90), 0.0);
  EXPECT_NEAR(CosDeg(90), 1.2246e-16, 1e-20);
}

TEST_F(TransformTest, RotatesAboutXThenYThenZ) {
  const struct {
    int16_t ax, ay, az;
    Point3 expected;
    double tolerance;
  } cases[] = {
      {90, 0, 0, {1, -3, 2}, 1e-12},
      {0, 90, 0, {3, 2, -1}, 1e-12},
      {0, 0, 90, {-2, 1, 3}, 1e-12},
      {90, 90, 90, {3, 2, -1}, 1e-12},
      {30, 0, 0, {1, 0.232050808, 3.598076211}, 5e-10},
      {11, 22, 33, {1.065194359, 2.350116821, 2.709670073}, 5e-10},
  };
  for (const auto& c : cases) {
    Point3 p{1, 2, 3};
    RotatePoint(p, c.ax, c.ay, c.az);
    SCOPED_TRACE(::testing::Message() << "angles " << c.ax << ", " << c.ay << ", " << c.az);
    EXPECT_NEAR(p.x, c.expected.x, c.tolerance);
    EXPECT_NEAR(p.y, c.expected.y, c.tolerance);
    EXPECT_NEAR(p.z, c.expected.z, c.tolerance);
  }
}

TEST_F(TransformTest, RotationKeepsItsOrderOfOperationsBitForBit) {
  // Each step reads the coordinates from before the step; these bits come
  // from that order of products and sums in plain double arithmetic.
  Point3 p{1, 2, 3};
  RotatePoint(p, 11, 22, 33);
  EXPECT_EQ(p.x, 1.0651943592957338);
  EXPECT_EQ(p.y, 2.350116820653985);
  EXPECT_EQ(p.z, 2.7096700733122026);

  Point3 q{1, 2, 3};
  RotatePoint(q, 359, 1, 180);
  EXPECT_EQ(q.x, -1.0515877672292386);
  EXPECT_EQ(q.y, -2.052052609624636);
  EXPECT_EQ(q.z, 2.9467343373888575);
}

TEST_F(TransformTest, ZeroAngleSkipsItsStepWithoutMultiplying) {
  // An infinite coordinate turns into NaN as soon as it is multiplied by 0,
  // so a skipped step must leave the other coordinates finite.
  constexpr double inf = std::numeric_limits<double>::infinity();
  const struct {
    Point3 in;
    int16_t ax, ay, az;
  } cases[] = {
      {{1, inf, 3}, 0, 90, 0},  // x and z steps skipped
      {{inf, 2, 3}, 90, 0, 0},  // y and z steps skipped
      {{1, 2, inf}, 0, 0, 90},  // x and y steps skipped
      {{inf, -0.0, inf}, 0, 0, 0},
  };
  for (const auto& c : cases) {
    Point3 p = c.in;
    RotatePoint(p, c.ax, c.ay, c.az);
    SCOPED_TRACE(::testing::Message() << "angles " << c.ax << ", " << c.ay << ", " << c.az);
    EXPECT_FALSE(std::isnan(p.x));
    EXPECT_FALSE(std::isnan(p.y));
    EXPECT_FALSE(std::isnan(p.z));
  }
  Point3 same{-0.0, 0.1, -99.5};
  RotatePoint(same, 0, 0, 0);
  EXPECT_TRUE(std::signbit(same.x));
  EXPECT_EQ(same.y, 0.1);
  EXPECT_EQ(same.z, -99.5);
}

TEST_F(TransformTest, TransformRotatesByTheViewAnglesThenSubtractsTheEye) {
  Point3 p{-99, 0, -99};
  TransformPoint(p);
  EXPECT_EQ(p.x, -99.0);
  EXPECT_EQ(p.y, 0.0);
  EXPECT_EQ(p.z, 1.0);

  gViewAngles = ViewAngles{11, 22, 33};
  gEyePosition = Point3{0.5, -2.0, 7.0};
  Point3 q{1, 2, 3};
  TransformPoint(q);
  Point3 expected{1, 2, 3};
  RotatePoint(expected, 11, 22, 33);
  EXPECT_EQ(q.x, expected.x - 0.5);
  EXPECT_EQ(q.y, expected.y + 2.0);
  EXPECT_EQ(q.z, expected.z - 7.0);
}

}  // namespace
}  // namespace fl
