// What every back end shows alike: the frame clock, the 4:3 picture and the
// colour widening.
#include "pc/display.h"

#include <gtest/gtest.h>

#include "pc/frame_clock.h"

namespace fl {
namespace {

// A frame is 800 * 449 = 359200 dots, one tick each. The result is the first frame start strictly
// after the given tick, so 359199 gives 359200, while 359200 itself gives 718400.
TEST(FrameClockTest, FramesLastExactly800By449DotsOf25175KHz) {
  EXPECT_EQ(NextFrameTicks(0), 359200);
  EXPECT_EQ(NextFrameTicks(359199), 359200);
  EXPECT_EQ(NextFrameTicks(359200), 2 * 359200) << "a retrace under way is not waited for";
}

// The tighter side sets the scale and the rest is halved: 1920 x 1080 allows 1080 * 4 / 3 = 1440
// across, leaving 480 and so x = 240. The odd column of 321 stays on the right, and a 1 x 1 window
// still gets one pixel, not an empty picture.
TEST(DisplayTest, PictureRectIsTheLargestCentred4To3Area) {
  const struct {
    int w, h;
    PictureArea want;
  } cases[] = {
      {960, 720, {0, 0, 960, 720}},        // the window as opened
      {1920, 1080, {240, 0, 1440, 1080}},  // wide: bars left and right
      {960, 1000, {0, 140, 960, 720}},     // tall: bars above and below
      {320, 240, {0, 0, 320, 240}},       {321, 240, {0, 0, 320, 240}}, {1, 1, {0, 0, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    const PictureArea r = PictureRect(c.w, c.h);
    EXPECT_EQ(r.x, c.want.x);
    EXPECT_EQ(r.y, c.want.y);
    EXPECT_EQ(r.w, c.want.w);
    EXPECT_EQ(r.h, c.want.h);
  }
}

TEST(DisplayTest, SixBitIntensitiesWidenToTheFullEightBits) {
  // The expected values fit v * 4 + v / 16 in whole numbers: 16 gives 64 + 1 = 65 and 63 gives 252
  // + 3 = 255.
  EXPECT_EQ(WidenIntensity(0), 0);
  EXPECT_EQ(WidenIntensity(1), 4);
  EXPECT_EQ(WidenIntensity(16), 65);
  EXPECT_EQ(WidenIntensity(32), 130);
  EXPECT_EQ(WidenIntensity(63), 255);
  EXPECT_EQ(WidenIntensity(64 + 63), 255) << "only six bits count";
  for (int v = 1; v < 64; ++v)
    EXPECT_GT(WidenIntensity(static_cast<uint8_t>(v)), WidenIntensity(static_cast<uint8_t>(v - 1)));
}

TEST(DisplayTest, SameColoursComparesEveryIntensityOfAll256Registers) {
  DacRegister a[256] = {}, b[256] = {};
  EXPECT_TRUE(SameColours(a, b));
  for (const int index : {0, 1, 128, 255}) {
    for (const int field : {0, 1, 2}) {
      SCOPED_TRACE(::testing::Message() << "register " << index << " field " << field);
      DacRegister* c = &b[index];
      uint8_t& v = field == 0 ? c->r : field == 1 ? c->g : c->b;
      v = 63;
      EXPECT_FALSE(SameColours(a, b));
      EXPECT_FALSE(SameColours(b, a));
      // Back to zero, so the next round again has exactly one difference.
      v = 0;
      EXPECT_TRUE(SameColours(a, b));
    }
  }
}

TEST(DisplayTest, TextModesAreTheBiosOnes) {
  for (uint16_t mode : {0, 1, 2, 3, 7, 0x103}) EXPECT_TRUE(IsTextMode(mode)) << mode;
  for (uint16_t mode : {4, 6, 0x0D, 0x12, 0x13}) EXPECT_FALSE(IsTextMode(mode)) << mode;
}

}  // namespace
}  // namespace fl
