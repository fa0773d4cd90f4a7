/*
 * Checks the drawing primitives by filling the screen with a sentinel colour, drawing, and listing
 * every pixel that no longer holds it. Comparing that whole list catches stray pixels as well as
 * missing ones. The colours drawn must differ from the sentinel, or they would not be listed.
 */
#include "gfx/screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace fl {
namespace {

constexpr uint8_t kSentinel = 0xEE;

void FillScreen(uint8_t value) { std::memset(DisplayMemory, value, kFramebufferSize); }

// Every pixel that differs from the sentinel, as "x,y=colour".
std::vector<std::string> ChangedPixels() {
  std::vector<std::string> changed;
  // The scan goes row by row from the top left, so expected lists must be in that order, whatever
  // the order of drawing.
  for (int i = 0; i < kFramebufferSize; ++i)
    if (DisplayMemory[i] != kSentinel)
      changed.push_back(std::to_string(i % kScreenWidth) + "," + std::to_string(i / kScreenWidth) +
                        "=" + std::to_string(DisplayMemory[i]));
  return changed;
}

std::vector<std::string> Span(int x1, int x2, int y, int colour) {
  std::vector<std::string> pixels;
  for (int x = x1; x <= x2; ++x)
    pixels.push_back(std::to_string(x) + "," + std::to_string(y) + "=" + std::to_string(colour));
  return pixels;
}

TEST(ScreenTest, InitGraphicsSetsTheWholeScreenAsClipWindow) {
  // None of these values is the right one, so InitGraphics has to set all four fields.
  ClipWindow clip{5, 6, 7, 8};
  InitGraphics(clip);
  EXPECT_EQ(clip.xmin, 0);
  EXPECT_EQ(clip.xmax, 319);
  EXPECT_EQ(clip.ymin, 0);
  EXPECT_EQ(clip.ymax, 199);
  EXPECT_TRUE(CoversScreen(clip));
  // Leaving out row 0 alone is enough for a window not to cover the screen.
  EXPECT_FALSE(CoversScreen(ClipWindow{0, 319, 1, 199}));
}

TEST(ScreenTest, PutPixelWritesOneByteRowMajor) {
  FillScreen(kSentinel);
  PutPixel(319, 199, 7);
  EXPECT_EQ(DisplayMemory[kFramebufferSize - 1], 7);
  PutPixel(319, 0, 8);
  PutPixel(0, 1, 9);
  // The end of row 0 and the start of row 1 are neighbouring bytes, 319 and 320.
  EXPECT_EQ(DisplayMemory[319], 8);
  EXPECT_EQ(DisplayMemory[320], 9);
  EXPECT_EQ(ChangedPixels(), (std::vector<std::string>{"319,0=8", "0,1=9", "319,199=7"}));
}

TEST(ScreenTest, PutPixelIgnoresPositionsOffTheScreen) {
  FillScreen(kSentinel);
  // Without a check on x this would land on offset 320, which is pixel (0, 1).
  PutPixel(320, 0, 1);
  PutPixel(0, 200, 1);
  PutPixel(65535, 65535, 1);
  EXPECT_TRUE(ChangedPixels().empty());
}

TEST(ScreenTest, HLinePaintsFromTheSmallerToTheLargerEnd) {
  const struct {
    int16_t x1, x2, y;
    int left, right;
  } cases[] = {
      {5, 5, 0, 5, 5},        // one pixel
      {10, 3, 1, 3, 10},      // reversed, even length
      {3, 9, 2, 3, 9},        // odd length: a byte, then words
      {3, 10, 3, 3, 10},      // even length at an odd start
      {0, 319, 199, 0, 319},  // a whole row
      {318, 319, 100, 318, 319}, {319, 0, 50, 0, 319},
  };
  for (const auto& c : cases) {
    FillScreen(kSentinel);
    HLine(c.x1, c.x2, c.y, 42);
    EXPECT_EQ(ChangedPixels(), Span(c.left, c.right, c.y, 42))
        << "HLine(" << c.x1 << ", " << c.x2 << ", " << c.y << ")";
  }
}

TEST(ScreenTest, HLineIgnoresSpansOffTheScreen) {
  FillScreen(kSentinel);
  // A span partly on the screen is dropped whole, not clipped: pixels 0 to 5 stay as they were.
  HLine(-1, 5, 0, 1);
  HLine(5, 320, 0, 1);
  HLine(0, 10, -1, 1);
  HLine(0, 10, 200, 1);
  EXPECT_TRUE(ChangedPixels().empty());
}

TEST(ScreenTest, ClearScreenZeroesExactlyTheTargetArea) {
  // One guard byte on each side of the area shows a clear that starts too early or runs too far.
  std::vector<uint8_t> area(kFramebufferSize + 2, kSentinel);
  ClearScreen(area.data() + 1);
  EXPECT_EQ(area.front(), kSentinel);
  EXPECT_EQ(area.back(), kSentinel);
  for (int i = 1; i <= kFramebufferSize; ++i) ASSERT_EQ(area[i], 0) << "byte " << i - 1;

  FillScreen(kSentinel);
  // Cleared through gFramebuffer and read through DisplayMemory, so the two must reach the same
  // pixels.
  ClearScreen(gFramebuffer);
  for (int i = 0; i < kFramebufferSize; ++i) ASSERT_EQ(DisplayMemory[i], 0) << "byte " << i;
}

}  // namespace
}  // namespace fl
