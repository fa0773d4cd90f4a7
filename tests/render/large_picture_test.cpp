#include "render/large_picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gfx/screen.h"
#include "pc/random.h"
#include "render/renderer.h"
#include "terrain/heightmap.h"

namespace fl {
namespace {

struct Case {
  int16_t granularity;
  uint32_t seed;
  ViewAngles angles;
};

// Smooth, rolling, rugged and jagged landscapes, seen straight on, tilted,
// turned about every axis and on edge, so that cells leave the screen, go
// unset and are painted in both orders.
const Case kCases[] = {
    {0, 7, {0, 0, 0}},      {5, 11, {22, 0, 0}},   {30, 4242, {22, 0, 0}}, {30, 4242, {11, 33, 0}},
    {30, 99, {33, 22, 11}}, {300, 5, {0, 0, 0}},   {300, 5, {44, 11, 0}},  {120, 8, {90, 0, 0}},
    {50, 3, {0, 0, 90}},    {30, 17, {0, 180, 0}}, {30, 21, {300, 0, 0}},
};

std::string Describe(const Case& c) {
  return "granularity " + std::to_string(c.granularity) + " seed " + std::to_string(c.seed) +
         " angles " + std::to_string(c.angles.aboutX) + "," + std::to_string(c.angles.aboutY) +
         "," + std::to_string(c.angles.aboutZ);
}

class LargePictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraphics(clip);
    view->projectionDistance = 100;
    view->eyePosition = Point3{0.0, 0.0, -100.0};
  }

  // The screen as the program leaves it: the first view of the landscape,
  // then the case's view drawn on a cleared screen.
  void DrawScreen(const Case& c) {
    terrain->granularity = c.granularity;
    SeedRandom(random, c.seed);
    GenerateLandscape(*terrain, random);
    view->viewAngles = ViewAngles{0, 0, 0};
    ClearScreen(DisplayMemory);
    RenderLandscape(terrain->heightmap, *view, clip);
    view->viewAngles = c.angles;
    ClearScreen(DisplayMemory);
    RenderLandscape(terrain->heightmap, *view, clip);
  }

  std::vector<uint8_t> Large(int width, int height, PixelShape shape) const {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height, 0xEE);
    RenderLargePicture(terrain->heightmap, *view, Canvas{pixels.data(), width, height}, shape);
    return pixels;
  }

  ClipWindow clip{};
  RandomGenerator random{};
  std::unique_ptr<TerrainState> terrain = std::make_unique<TerrainState>();
  std::unique_ptr<ViewState> view = std::make_unique<ViewState>();
};

TEST_F(LargePictureTest, AtTheScreensSizeItIsTheScreen) {
  for (const RenderKernel kernel : {RenderKernel::kBest, RenderKernel::kBaseline})
    for (const Case& c : kCases) {
      SCOPED_TRACE(Describe(c));
      view->kernel = kernel;
      DrawScreen(c);
      const std::vector<uint8_t> large = Large(kScreenWidth, kScreenHeight, kScreenPixels);
      EXPECT_EQ(std::memcmp(large.data(), DisplayMemory, kFramebufferSize), 0);
    }
}

// A screen pixel whose neighbours within `margin` all share its colour lies
// inside what one cell (or cells of one colour) painted last there; the
// large picture paints the same cell over the whole of its block.  Edges
// move by a corner's rounding and the fill's own, up to a screen pixel
// either way, so pixels within two of an edge are left out.  With square
// pixels a block is 1.2 times as tall as wide, whole or not: its middle
// pixel is checked then.
TEST_F(LargePictureTest, ScaledEveryCellHasTheScreensColourInItsPlace) {
  constexpr int kMargin = 2;
  const struct {
    int width, height;
    PixelShape shape;
    bool wholeBlocks;
  } sizes[] = {{640, 400, kScreenPixels, true},
               {1280, 800, kScreenPixels, true},
               {1600, 1200, kSquarePixels, true},    // blocks of 5 x 6
               {1280, 960, kSquarePixels, false},    // 4 x 4.8
               {3840, 2880, kSquarePixels, false}};  // 12 x 14.4
  for (const auto& size : sizes)
    for (const Case& c : kCases) {
      SCOPED_TRACE(Describe(c) + " at " + std::to_string(size.width) + "x" +
                   std::to_string(size.height));
      DrawScreen(c);
      const int width = size.width, height = size.height;
      const std::vector<uint8_t> large = Large(width, height, size.shape);
      const double zx = static_cast<double>(width) / kScreenWidth;
      const double zy = static_cast<double>(height) / kScreenHeight;
      long checked = 0, wrong = 0;
      for (int y = kMargin; y < kScreenHeight - kMargin; ++y)
        for (int x = kMargin; x < kScreenWidth - kMargin; ++x) {
          const uint8_t colour = DisplayMemory[y * kScreenWidth + x];
          bool inside = true;
          for (int dy = -kMargin; dy <= kMargin && inside; ++dy)
            for (int dx = -kMargin; dx <= kMargin && inside; ++dx)
              inside = DisplayMemory[(y + dy) * kScreenWidth + x + dx] == colour;
          if (!inside) continue;
          ++checked;
          const auto at = [&](int px, int py) {
            return large[static_cast<size_t>(py) * static_cast<size_t>(width) +
                         static_cast<size_t>(px)];
          };
          if (size.wholeBlocks) {
            const int bw = static_cast<int>(zx), bh = static_cast<int>(zy);
            for (int by = 0; by < bh; ++by)
              for (int bx = 0; bx < bw; ++bx) wrong += at(x * bw + bx, y * bh + by) != colour;
          } else {
            wrong +=
                at(static_cast<int>((x + 0.5) * zx), static_cast<int>((y + 0.5) * zy)) != colour;
          }
        }
      EXPECT_GT(checked, 1000);
      EXPECT_EQ(wrong, 0) << "of " << checked << " screen pixels";
    }
}

// Square pixels: the 4:3 area of the picture, the rest colour 0.
TEST_F(LargePictureTest, AnotherShapeIsLetterboxedInColourZero) {
  const struct {
    int width, height;  // the picture
    int areaWidth, areaHeight;
  } shapes[] = {{1000, 1000, 1000, 750},
                {640, 400, 533, 400},
                {1920, 1080, 1440, 1080},
                {3840, 2400, 3200, 2400},
                {3, 2000, 3, 2}};
  DrawScreen(kCases[2]);
  for (const auto& s : shapes) {
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
    const LargeFrame frame = FrameOfLargePicture(s.width, s.height, kSquarePixels);
    const int x0 = (s.width - s.areaWidth) / 2, y0 = (s.height - s.areaHeight) / 2;
    EXPECT_EQ(frame.content.xmin, x0);
    EXPECT_EQ(frame.content.xmax, x0 + s.areaWidth - 1);
    EXPECT_EQ(frame.content.ymin, y0);
    EXPECT_EQ(frame.content.ymax, y0 + s.areaHeight - 1);
    const std::vector<uint8_t> boxed = Large(s.width, s.height, kSquarePixels);
    const std::vector<uint8_t> area = Large(s.areaWidth, s.areaHeight, kSquarePixels);
    long different = 0, bars = 0;
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) {
        const uint8_t p = boxed[static_cast<size_t>(y) * s.width + x];
        const bool in = x >= x0 && x < x0 + s.areaWidth && y >= y0 && y < y0 + s.areaHeight;
        if (in) {
          different += p != area[static_cast<size_t>(y - y0) * s.areaWidth + (x - x0)];
        } else {
          bars += p != 0;
        }
      }
    EXPECT_EQ(bars, 0);
    EXPECT_EQ(different, 0);
  }
}

TEST(LargeFrame, ScalesAboutTheScreensCentreAndWidensWithTheScaleOnEachAxis) {
  const struct {
    int width, height;
    PixelShape shape;
    double zoomX, zoomY;
    int16_t widenX, widenY, dotX, dotY;
  } frames[] = {{320, 200, kScreenPixels, 1.0, 1.0, 1, 1, 1, 1},
                {640, 400, kScreenPixels, 2.0, 2.0, 3, 3, 2, 2},
                {7680, 4800, kScreenPixels, 24.0, 24.0, 36, 36, 24, 24},
                {160, 100, kScreenPixels, 0.5, 0.5, 1, 1, 1, 1},
                {1280, 960, kSquarePixels, 4.0, 4.8, 6, 7, 4, 5},
                {3840, 2880, kSquarePixels, 12.0, 14.4, 18, 21, 12, 14},
                {320, 240, kSquarePixels, 1.0, 1.2, 1, 1, 1, 1}};
  for (const auto& f : frames) {
    SCOPED_TRACE(std::to_string(f.width) + "x" + std::to_string(f.height));
    const LargeFrame frame = FrameOfLargePicture(f.width, f.height, f.shape);
    EXPECT_EQ(frame.zoomX, f.zoomX);
    EXPECT_DOUBLE_EQ(frame.zoomY, f.zoomY);
    EXPECT_EQ(frame.widenX, f.widenX);
    EXPECT_EQ(frame.widenY, f.widenY);
    EXPECT_EQ(frame.dotX, f.dotX);
    EXPECT_EQ(frame.dotY, f.dotY);
    // The screen's centre, pixel (160, 100), is the block from 160 zoom on:
    // a point there lands in the block's middle.
    EXPECT_DOUBLE_EQ(frame.centreX + frame.offsetX, 160 * f.zoomX + (f.zoomX - 1) / 2);
    EXPECT_DOUBLE_EQ(frame.centreY + frame.offsetY, 100 * f.zoomY + (f.zoomY - 1) / 2);
  }
}

// Files: the screen's own size keeps the screen's pixels, so that it is the
// screen; every other size is drawn in square pixels.
TEST(LargeFrame, OnlyThe320By200PictureHasTheScreensPixels) {
  EXPECT_EQ(LargePicturePixels(320, 200), kScreenPixels);
  for (const auto& [w, h] : {std::pair{320, 240}, std::pair{640, 400}, std::pair{3840, 2880}})
    EXPECT_EQ(LargePicturePixels(w, h), kSquarePixels) << w << "x" << h;
}

}  // namespace
}  // namespace fl
