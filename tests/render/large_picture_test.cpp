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

  std::vector<uint8_t> Large(int width, int height) const {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height, 0xEE);
    RenderLargePicture(terrain->heightmap, *view, Canvas{pixels.data(), width, height});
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
      const std::vector<uint8_t> large = Large(kScreenWidth, kScreenHeight);
      EXPECT_EQ(std::memcmp(large.data(), DisplayMemory, kFramebufferSize), 0);
    }
}

// A screen pixel whose neighbours within `margin` all share its colour lies
// inside what one cell (or cells of one colour) painted last there; the
// large picture paints the same cell over the whole of its block.  Edges
// move by a corner's rounding and the fill's own, up to a screen pixel
// either way, so pixels within two of an edge are left out.
TEST_F(LargePictureTest, AtTwiceAndFourTimesEveryCellHasTheScreensColourInItsPlace) {
  constexpr int kMargin = 2;
  for (const int zoom : {2, 4})
    for (const Case& c : kCases) {
      SCOPED_TRACE(Describe(c) + " zoom " + std::to_string(zoom));
      DrawScreen(c);
      const int width = kScreenWidth * zoom, height = kScreenHeight * zoom;
      const std::vector<uint8_t> large = Large(width, height);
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
          for (int by = 0; by < zoom; ++by)
            for (int bx = 0; bx < zoom; ++bx)
              wrong += large[static_cast<size_t>(y * zoom + by) * width + x * zoom + bx] != colour;
        }
      EXPECT_GT(checked, 1000);
      EXPECT_EQ(wrong, 0) << "of " << checked << " pixels";
    }
}

TEST_F(LargePictureTest, AnotherShapeIsLetterboxedInColourZero) {
  const struct {
    int width, height;  // the picture
    int areaWidth, areaHeight;
  } shapes[] = {
      {1000, 1000, 1000, 625}, {640, 480, 640, 400}, {1920, 1080, 1728, 1080}, {3, 2000, 3, 2}};
  DrawScreen(kCases[2]);
  for (const auto& s : shapes) {
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
    const LargeFrame frame = FrameOfLargePicture(s.width, s.height);
    const int x0 = (s.width - s.areaWidth) / 2, y0 = (s.height - s.areaHeight) / 2;
    EXPECT_EQ(frame.content.xmin, x0);
    EXPECT_EQ(frame.content.xmax, x0 + s.areaWidth - 1);
    EXPECT_EQ(frame.content.ymin, y0);
    EXPECT_EQ(frame.content.ymax, y0 + s.areaHeight - 1);
    const std::vector<uint8_t> boxed = Large(s.width, s.height);
    const std::vector<uint8_t> area = Large(s.areaWidth, s.areaHeight);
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

TEST(LargeFrame, ScalesAboutTheScreensCentreAndWidensWithTheScale) {
  const struct {
    int width, height;
    double zoom;
    int16_t widen, dot;
  } frames[] = {{320, 200, 1.0, 1, 1},      {640, 400, 2.0, 3, 2},      {1280, 800, 4.0, 6, 4},
                {3840, 2400, 12.0, 18, 12}, {7680, 4800, 24.0, 36, 24}, {160, 100, 0.5, 1, 1}};
  for (const auto& f : frames) {
    SCOPED_TRACE(std::to_string(f.width) + "x" + std::to_string(f.height));
    const LargeFrame frame = FrameOfLargePicture(f.width, f.height);
    EXPECT_EQ(frame.zoom, f.zoom);
    EXPECT_EQ(frame.widen, f.widen);
    EXPECT_EQ(frame.dot, f.dot);
    // The screen's centre, pixel (160, 100), is the block from 160 zoom on:
    // a point there lands in the block's middle.
    const double middle = (f.zoom - 1) / 2;
    EXPECT_DOUBLE_EQ(frame.centreX + frame.offsetX, 160 * f.zoom + middle);
    EXPECT_DOUBLE_EQ(frame.centreY + frame.offsetY, 100 * f.zoom + middle);
  }
}

}  // namespace
}  // namespace fl
