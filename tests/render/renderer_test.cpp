#include "render/renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gfx/screen.h"
#include "render/cell.h"
#include "render/transform.h"
#include "terrain/heightmap.h"

namespace fl {
namespace {

constexpr uint8_t kSentinel = 0xEE;
constexpr int16_t U = kUnsetCoord;

using Screen = std::array<uint8_t, kFramebufferSize>;

Screen Snapshot() {
  Screen s;
  std::memcpy(s.data(), DisplayMemory, kFramebufferSize);
  return s;
}

uint64_t Fnv1a(const Screen& s) {
  uint64_t h = 14695981039346656037ull;
  for (uint8_t b : s) {
    h ^= b;
    h *= 1099511628211ull;
  }
  return h;
}

// A pyramid peaking at row 110, column 90, with 20 x 20 tiles raised by 30
// in a checkerboard: slopes in every direction and steps between cells.
void FillPyramid() {
  for (int r = 1; r <= kGridSize; ++r)
    for (int c = 1; c <= kGridSize; ++c) {
      const int tile = ((r - 1) / 20 + (c - 1) / 20) % 2;
      const int h = 200 - (std::abs(r - 110) + std::abs(c - 90)) + tile * 30;
      gHeightmap.at(r, c) = static_cast<uint8_t>(h < 1 ? 1 : (h > 255 ? 255 : h));
    }
}

bool Same(const ScreenPoint& a, const ScreenPoint& b) {
  return a.x == b.x && a.y == b.y && a.colour == b.colour;
}

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // As at program start: every global zero, then the start-up steps.
    gPreviousRow = RowBuffer{};
    gCurrentRow = RowBuffer{};
    InitGraphics();
    BuildSineTable();
    gProjectionDistance = 100;
    gEyePosition = Point3{0.0, 0.0, -100.0};
    gViewAngles = ViewAngles{0, 0, 0};
    std::memset(DisplayMemory, kSentinel, kFramebufferSize);
  }
};

TEST_F(RendererTest, ProjectsGridPointsToTheNearestPixel) {
  const struct {
    ViewAngles view;
    int column, height, row;
    int16_t sx, sy;
  } cases[] = {
      {{0, 0, 0}, 1, 127, 1, 62, 100},        {{0, 0, 0}, 200, 127, 1, 259, 100},
      {{0, 0, 0}, 1, 255, 1, 62, 37},         {{0, 0, 0}, 1, 1, 1, 62, 162},
      {{0, 0, 0}, 100, 127, 100, 160, 100},   {{0, 0, 0}, 100, 200, 100, 160, 82},
      {{0, 0, 0}, 1, 127, 200, 127, 100},     {{0, 0, 0}, 200, 127, 200, 193, 100},
      {{0, 0, 0}, 3, 127, 100, 111, 100},    // -48.5 goes to -49
      {{0, 0, 0}, 197, 127, 100, 209, 100},  // 48.5 goes to 49
      {{11, 0, 0}, 1, 127, 1, 64, 82},        {{11, 0, 0}, 1, 127, 200, 127, 106},
      {{11, 22, 33}, 1, 127, 1, 80, 137},     {{11, 22, 33}, 200, 127, 1, 211, 36},
      {{11, 22, 33}, 100, 200, 100, 152, 85}, {{11, 22, 33}, 200, 255, 200, 193, 59},
  };
  for (const auto& c : cases) {
    gViewAngles = c.view;
    ProjectGridPoint(static_cast<int16_t>(c.column), static_cast<int16_t>(c.column - 100),
                     static_cast<int16_t>(c.height - 127), static_cast<int16_t>(c.row - 100));
    const ScreenPoint& p = gCurrentRow.entry[c.column];
    SCOPED_TRACE(::testing::Message()
                 << "view " << c.view.aboutX << " " << c.view.aboutY << " " << c.view.aboutZ
                 << ", column " << c.column << ", height " << c.height << ", row " << c.row);
    EXPECT_EQ(p.x, c.sx);
    EXPECT_EQ(p.y, c.sy);
    EXPECT_EQ(p.colour, c.height);
  }
}

TEST_F(RendererTest, OffScreenPointsChangeOnlyTheirX) {
  // gridZ -100 puts the point at depth 100, scale 1: sx = gridX + 160 and
  // sy = 100 - nearest(gridHeight / 2). gridZ -200 is depth 0.
  const struct {
    int16_t gridX, gridHeight, gridZ;
    bool onScreen;
    int16_t sx, sy;
  } cases[] = {
      {159, 0, -100, true, 319, 100},    {160, 0, -100, false, 0, 0},
      {-160, 0, -100, true, 0, 100},     {-161, 0, -100, false, 0, 0},
      {0, -198, -100, true, 160, 199},   {0, -199, -100, false, 0, 0},  // -99.5 goes to -100
      {0, 199, -100, true, 160, 0},      {0, 201, -100, false, 0, 0},   // 100.5 goes to 101
      {0, 0, -200, true, 160, 100},      {1, 0, -200, false, 0, 0},
      {32767, 32767, -200, false, 0, 0}, {-32768, -32768, -200, false, 0, 0},
      {-32768, 0, 32767, true, 61, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "grid " << c.gridX << ", " << c.gridHeight << ", " << c.gridZ);
    // Neighbours that would close a filled cell if the point landed.
    gPreviousRow.entry[4] = {150, 90, 1};
    gPreviousRow.entry[5] = {170, 90, 1};
    gCurrentRow.entry[4] = {150, 110, 1};
    gCurrentRow.entry[5] = {7, 8, 9};
    std::memset(DisplayMemory, kSentinel, kFramebufferSize);
    const Screen before = Snapshot();

    ProjectGridPoint(5, c.gridX, c.gridHeight, c.gridZ);
    const ScreenPoint& p = gCurrentRow.entry[5];
    if (c.onScreen) {
      EXPECT_EQ(p.x, c.sx);
      EXPECT_EQ(p.y, c.sy);
      EXPECT_EQ(p.colour, static_cast<uint8_t>(c.gridHeight + 127));
    } else {
      EXPECT_EQ(p.x, U);
      EXPECT_EQ(p.y, 8);
      EXPECT_EQ(p.colour, 9);
      EXPECT_TRUE(Snapshot() == before) << "an off-screen point drew a cell";
    }
  }
}

TEST_F(RendererTest, ALandedPointClosesTheCellWithItsNeighbours) {
  const ScreenPoint a{100, 50, 10}, b{120, 52, 20}, d{98, 70, 30};
  const ScreenPoint c{static_cast<int16_t>(160 - 20), 100, 127};  // gridX -20 at scale 1
  gPreviousRow.entry[6] = a;
  gPreviousRow.entry[7] = b;
  gCurrentRow.entry[6] = d;
  gCurrentRow.entry[7] = {1, 2, 3};
  DrawCell(a, b, c, d);
  const Screen want = Snapshot();
  std::memset(DisplayMemory, kSentinel, kFramebufferSize);

  ProjectGridPoint(7, -20, 0, -100);
  EXPECT_TRUE(Snapshot() == want);
  EXPECT_TRUE(Same(gCurrentRow.entry[7], c));
}

TEST_F(RendererTest, ColumnOneOnlyStoresItsPoint) {
  // Entry 0 is never a corner: filling it with a plausible cell must not
  // make column 1 draw.
  gPreviousRow.entry[0] = {100, 90, 5};
  gPreviousRow.entry[1] = {120, 90, 5};
  gCurrentRow.entry[0] = {100, 110, 5};
  ProjectGridPoint(1, -40, 0, -100);
  EXPECT_TRUE(Same(gCurrentRow.entry[1], ScreenPoint{120, 100, 127}));
  for (int i = 0; i < kFramebufferSize; ++i) ASSERT_EQ(DisplayMemory[i], kSentinel) << "byte " << i;
}

TEST_F(RendererTest, WholePicturesStayTheSame) {
  // Pinned after looking at the pictures: a pyramid with tiled terraces,
  // drawn far to near; the initial view's nearest cell at column 2 leaves
  // its corner pixel (61, 163) in colour 3.
  FillPyramid();
  const struct {
    ViewAngles view;
    uint64_t hash;
  } cases[] = {
      {{0, 0, 0}, 0x2fca950748366ec7ull},
      {{11, 22, 33}, 0x74024efae66bf34aull},
  };
  for (const auto& c : cases) {
    gViewAngles = c.view;
    ClearScreen(gFramebuffer);
    RenderLandscape();
    const Screen s = Snapshot();
    EXPECT_EQ(Fnv1a(s), c.hash) << "view " << c.view.aboutX << " " << c.view.aboutY << " "
                                << c.view.aboutZ;
  }
  gViewAngles = ViewAngles{0, 0, 0};
  ClearScreen(gFramebuffer);
  RenderLandscape();
  EXPECT_EQ(DisplayMemory[61 + 320 * 163], 3);
  EXPECT_EQ(DisplayMemory[60 + 320 * 163], 0);
  EXPECT_EQ(DisplayMemory[61 + 320 * 164], 0);
}

TEST_F(RendererTest, RenderLeavesRowOneInBothBuffers) {
  FillPyramid();
  gViewAngles = ViewAngles{0, 0, 0};
  RenderLandscape();
  for (int i = 1; i <= kRowBufferSize; ++i) {
    ASSERT_TRUE(Same(gPreviousRow.entry[i], gCurrentRow.entry[i])) << "entry " << i;
  }
  // Row 1 in the initial view, and the entries past the grid copied along
  // as they were at start (x 0, not unset).
  EXPECT_TRUE(Same(gCurrentRow.entry[1], ScreenPoint{62, 162, 2}));
  for (int i = kGridSize + 1; i <= kRowBufferSize; ++i)
    ASSERT_TRUE(Same(gPreviousRow.entry[i], ScreenPoint{0, 0, 0})) << "entry " << i;
}

TEST_F(RendererTest, StaleRowBuffersShowInTheFirstPicture) {
  // In this view a few pixels of row 200's shaded lines stay uncovered. In
  // the first render its unset corners carry y 0 from program start and the
  // lines are drawn; later renders inherit row 1's y, which sorts those
  // corners below and draws nothing there.
  FillPyramid();
  gViewAngles = ViewAngles{264, 66, 0};
  const struct {
    int x, y;
    uint8_t first;
  } lines[] = {{204, 25, 42}, {206, 26, 35}, {207, 26, 31}, {208, 26, 27}};

  ClearScreen(gFramebuffer);
  RenderLandscape();
  const Screen first = Snapshot();
  for (const auto& p : lines) EXPECT_EQ(first[p.x + 320 * p.y], p.first) << p.x << ", " << p.y;

  ClearScreen(gFramebuffer);
  RenderLandscape();
  const Screen second = Snapshot();
  int differing = 0;
  for (int i = 0; i < kFramebufferSize; ++i) differing += first[i] != second[i];
  EXPECT_EQ(differing, 4);
  for (const auto& p : lines) EXPECT_EQ(second[p.x + 320 * p.y], 0) << p.x << ", " << p.y;

  ClearScreen(gFramebuffer);
  RenderLandscape();
  EXPECT_TRUE(Snapshot() == second);
}

TEST_F(RendererTest, RedrawPaintsOverTheOldPicture) {
  FillPyramid();
  gViewAngles = ViewAngles{11, 22, 33};
  RenderLandscape();  // from here on every render starts alike
  ClearScreen(gFramebuffer);
  RenderLandscape();
  const Screen cleared = Snapshot();

  std::memset(DisplayMemory, kSentinel, kFramebufferSize);
  RenderLandscape();
  const Screen over = Snapshot();
  int kept = 0;
  for (int i = 0; i < kFramebufferSize; ++i) {
    if (over[i] == kSentinel && cleared[i] == 0) {
      ++kept;
      continue;
    }
    ASSERT_EQ(over[i], cleared[i]) << "byte " << i;
  }
  EXPECT_GT(kept, kFramebufferSize / 2);
  EXPECT_EQ(over[0], kSentinel);
}

}  // namespace
}  // namespace fl
