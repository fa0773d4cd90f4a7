#include "render/renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "gfx/screen.h"
#include "render/reverse_paint.h"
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
void FillPyramid(Heightmap& map) {
  for (int r = 1; r <= kGridSize; ++r)
    for (int c = 1; c <= kGridSize; ++c) {
      const int tile = ((r - 1) / 20 + (c - 1) / 20) % 2;
      const int h = 200 - (std::abs(r - 110) + std::abs(c - 90)) + tile * 30;
      map.at(r, c) = static_cast<uint8_t>(h < 1 ? 1 : (h > 255 ? 255 : h));
    }
}

bool Same(const ScreenPoint& a, const ScreenPoint& b) {
  return a.x == b.x && a.y == b.y && a.colour == b.colour;
}

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // As at program start: the view all zero, then the start-up steps.
    InitGraphics(clip);
    view.projectionDistance = 100;
    view.eyePosition = Point3{0.0, 0.0, -100.0};
    std::memset(DisplayMemory, kSentinel, kFramebufferSize);
  }

  void Render() { RenderLandscape(map, view, clip); }

  // Grid row `row` as the last render projected it.
  ScreenPoint Projected(int row, int column) const {
    const PointRow& r = view.projectedFrame.rows[row];
    return ScreenPoint{r.x[column], r.y[column], static_cast<uint8_t>(r.colour[column])};
  }

  Heightmap map{};
  ViewState view;
  ClipWindow clip{};
};

constexpr RenderKernel kKernels[] = {RenderKernel::kBest, RenderKernel::kBaseline};

TEST_F(RendererTest, ProjectsGridPointsToTheNearestPixel) {
  // The 90-degree turns, worked by hand, show each step's direction and
  // that x turns first, then y, then z.
  const struct {
    ViewAngles view;
    int column, height, row;
    int16_t sx, sy;
  } cases[] = {
      {{0, 0, 0}, 1, 127, 1, 62, 100},
      {{0, 0, 0}, 200, 127, 1, 259, 100},
      {{0, 0, 0}, 1, 255, 1, 62, 37},
      {{0, 0, 0}, 1, 1, 1, 62, 162},
      {{0, 0, 0}, 100, 127, 100, 160, 100},
      {{0, 0, 0}, 100, 200, 100, 160, 82},
      {{0, 0, 0}, 1, 127, 200, 127, 100},
      {{0, 0, 0}, 200, 127, 200, 193, 100},
      {{0, 0, 0}, 3, 127, 100, 111, 100},    // -48.5 goes to -49
      {{0, 0, 0}, 197, 127, 100, 209, 100},  // 48.5 goes to 49
      {{11, 0, 0}, 1, 127, 1, 64, 82},
      {{11, 0, 0}, 1, 127, 200, 127, 106},
      {{11, 22, 33}, 1, 127, 1, 80, 137},
      {{11, 22, 33}, 200, 127, 1, 211, 36},
      {{11, 22, 33}, 100, 200, 100, 152, 85},
      {{11, 22, 33}, 200, 255, 200, 193, 59},
      // (70, 0, 50) about x: (70, -50, 0), depth 200.
      {{90, 0, 0}, 170, 127, 150, 195, 125},
      // (70, 20, 50) about y: (50, 20, -70), depth 130.
      {{0, 90, 0}, 170, 167, 150, 198, 85},
      // (70, 20, 50) about z: (-20, 70, 50), depth 250.
      {{0, 0, 90}, 170, 167, 150, 152, 72},
      // Then (70, -50, 20) about y: (20, -50, -70); about z: (50, 70, 20).
      {{90, 90, 0}, 170, 167, 150, 175, 138},
      {{90, 0, 90}, 170, 167, 150, 183, 68},
      // (50, 20, -70) about z: (-20, 50, -70).
      {{0, 90, 90}, 170, 167, 150, 145, 62},
  };
  for (const RenderKernel kernel : kKernels)
    for (const auto& c : cases) {
      view.kernel = kernel;
      view.viewAngles = c.view;
      map.cells.fill(127);
      map.at(c.row, c.column) = static_cast<uint8_t>(c.height);
      Render();
      const ScreenPoint p = Projected(c.row, c.column);
      SCOPED_TRACE(::testing::Message()
                   << (kernel == RenderKernel::kBest ? "best" : "baseline") << ", view "
                   << c.view.aboutX << " " << c.view.aboutY << " " << c.view.aboutZ << ", column "
                   << c.column << ", height " << c.height << ", row " << c.row);
      EXPECT_EQ(p.x, c.sx);
      EXPECT_EQ(p.y, c.sy);
      EXPECT_EQ(p.colour, c.height);
    }
}

TEST_F(RendererTest, OffScreenPointsChangeOnlyTheirX) {
  // Grid point (0, 0, 0), at row 100 and column 100 with height byte 127,
  // seen from an eye that puts it at the screen's edges.  Eye z 0 puts it at
  // depth 100, scale 1: sx = 160 - eye x and sy = 100 + nearest(eye y).
  // Eye z 100 is depth 0.
  const struct {
    Point3 eye;
    int column;
    bool onScreen;
    int16_t sx, sy;
  } cases[] = {
      {{-159, 0, 0}, 100, true, 319, 100},
      {{-160, 0, 0}, 100, false, 0, 0},
      {{-158.5, 0, 0}, 100, true, 319, 100},  // 158.5 goes to 159
      {{-159.5, 0, 0}, 100, false, 0, 0},     // 159.5 goes to 160
      {{160, 0, 0}, 100, true, 0, 100},
      {{161, 0, 0}, 100, false, 0, 0},
      {{0, 99, 0}, 100, true, 160, 199},
      {{0, 99.5, 0}, 100, false, 0, 0},  // -99.5 goes to -100
      {{0, -99.5, 0}, 100, true, 160, 0},
      {{0, -100.5, 0}, 100, false, 0, 0},  // 100.5 goes to 101
      {{0, 0, 100}, 100, true, 160, 100},
      {{0, 0, 100}, 101, false, 0, 0},
      {{-32768, 32767, 100}, 100, false, 0, 0},
      {{32768, 0, -32867}, 100, true, 61, 100},
  };
  for (const RenderKernel kernel : kKernels)
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message()
                   << (kernel == RenderKernel::kBest ? "best" : "baseline") << ", eye " << c.eye.x
                   << ", " << c.eye.y << ", " << c.eye.z << ", column " << c.column);
      view.kernel = kernel;
      map.cells.fill(127);
      view.eyePosition = c.eye;
      Render();
      const ScreenPoint p = Projected(100, c.column);
      if (c.onScreen) {
        EXPECT_EQ(p.x, c.sx);
        EXPECT_EQ(p.y, c.sy);
        EXPECT_EQ(p.colour, 127);
      } else {
        // y and colour as the row before left them.
        const ScreenPoint before = Projected(101, c.column);
        EXPECT_EQ(p.x, U);
        EXPECT_EQ(p.y, before.y);
        EXPECT_EQ(p.colour, before.colour);
      }
    }
}

TEST_F(RendererTest, UnsetPointsKeepWhatTheRowBeforeLeft) {
  // A near eye puts much of the grid off the screen; every point that did
  // not land keeps the y and colour of the one before it in its column,
  // row 200's those of the current row as the render found it.
  FillPyramid(map);
  view.eyePosition = Point3{10.5, 20.0, -30.0};
  for (const RenderKernel kernel : kKernels)
    for (const ViewAngles angles : {ViewAngles{0, 0, 0}, ViewAngles{11, 22, 33}}) {
      SCOPED_TRACE(::testing::Message()
                   << (kernel == RenderKernel::kBest ? "best" : "baseline") << ", view "
                   << angles.aboutX << " " << angles.aboutY << " " << angles.aboutZ);
      view.kernel = kernel;
      view.viewAngles = angles;
      for (int i = 1; i <= kRowBufferSize; ++i)
        view.currentRow.entry[i] = {static_cast<int16_t>(i), static_cast<int16_t>(i % 200),
                                    static_cast<uint8_t>(i)};
      const RowBuffer start = view.currentRow;
      Render();
      int unset = 0;
      for (int row = kGridSize; row >= 1; --row)
        for (int column = 1; column <= kGridSize; ++column) {
          const ScreenPoint p = Projected(row, column);
          const ScreenPoint before =
              row == kGridSize ? start.entry[column] : Projected(row + 1, column);
          if (p.x != U) {
            ASSERT_TRUE(p.x >= 0 && p.x < kScreenWidth && p.y >= 0 && p.y < kScreenHeight)
                << "row " << row << ", column " << column;
            continue;
          }
          ++unset;
          ASSERT_TRUE(p.y == before.y && p.colour == before.colour)
              << "row " << row << ", column " << column;
        }
      EXPECT_GT(unset, 1000);
    }
}

TEST_F(RendererTest, WholePicturesStayTheSame) {
  // Pinned after looking at the pictures: a pyramid with tiled terraces,
  // drawn far to near; the initial view's nearest cell at column 2 leaves
  // its corner pixel (61, 163) in colour 3.
  FillPyramid(map);
  const struct {
    ViewAngles view;
    uint64_t hash;
  } cases[] = {
      {{0, 0, 0}, 0x2fca950748366ec7ull},
      {{11, 22, 33}, 0x74024efae66bf34aull},
  };
  for (const auto& c : cases) {
    view.viewAngles = c.view;
    ClearScreen(gFramebuffer);
    Render();
    const Screen s = Snapshot();
    EXPECT_EQ(Fnv1a(s), c.hash) << "view " << c.view.aboutX << " " << c.view.aboutY << " "
                                << c.view.aboutZ;
  }
  view.viewAngles = ViewAngles{0, 0, 0};
  ClearScreen(gFramebuffer);
  Render();
  EXPECT_EQ(DisplayMemory[61 + 320 * 163], 3);
  EXPECT_EQ(DisplayMemory[60 + 320 * 163], 0);
  EXPECT_EQ(DisplayMemory[61 + 320 * 164], 0);
}

TEST_F(RendererTest, RenderLeavesRowOneInBothBuffers) {
  FillPyramid(map);
  view.viewAngles = ViewAngles{0, 0, 0};
  Render();
  for (int i = 1; i <= kRowBufferSize; ++i) {
    ASSERT_TRUE(Same(view.previousRow.entry[i], view.currentRow.entry[i])) << "entry " << i;
  }
  // Row 1 in the initial view, and the entries past the grid copied along
  // as they were at start (x 0, not unset).
  EXPECT_TRUE(Same(view.currentRow.entry[1], ScreenPoint{62, 162, 2}));
  for (int i = kGridSize + 1; i <= kRowBufferSize; ++i)
    ASSERT_TRUE(Same(view.previousRow.entry[i], ScreenPoint{0, 0, 0})) << "entry " << i;
}

TEST_F(RendererTest, StaleRowBuffersShowInTheFirstPicture) {
  // In this view a few pixels of row 200's shaded lines stay uncovered. In
  // the first render its unset corners carry y 0 from program start and the
  // lines are drawn; later renders inherit row 1's y, which sorts those
  // corners below and draws nothing there.
  FillPyramid(map);
  view.viewAngles = ViewAngles{264, 66, 0};
  const struct {
    int x, y;
    uint8_t first;
  } lines[] = {{204, 25, 42}, {206, 26, 35}, {207, 26, 31}, {208, 26, 27}};

  ClearScreen(gFramebuffer);
  Render();
  const Screen first = Snapshot();
  for (const auto& p : lines) EXPECT_EQ(first[p.x + 320 * p.y], p.first) << p.x << ", " << p.y;

  ClearScreen(gFramebuffer);
  Render();
  const Screen second = Snapshot();
  int differing = 0;
  for (int i = 0; i < kFramebufferSize; ++i) differing += first[i] != second[i];
  EXPECT_EQ(differing, 4);
  for (const auto& p : lines) EXPECT_EQ(second[p.x + 320 * p.y], 0) << p.x << ", " << p.y;

  ClearScreen(gFramebuffer);
  Render();
  EXPECT_TRUE(Snapshot() == second);
}

TEST_F(RendererTest, EachViewKeepsItsOwnRowBuffers) {
  // The stale lines of the test above, with two views of one map drawn in
  // turn: a new view draws its first picture with them whatever the other
  // left, and each goes on from its own last picture.
  FillPyramid(map);
  view.viewAngles = ViewAngles{264, 66, 0};
  const auto other = std::make_unique<ViewState>();
  other->projectionDistance = 100;
  other->eyePosition = view.eyePosition;
  other->viewAngles = view.viewAngles;
  const auto draw = [this](ViewState& v) {
    ClearScreen(gFramebuffer);
    RenderLandscape(map, v, clip);
    return Snapshot();
  };
  const Screen first = draw(view);
  const Screen second = draw(view);
  ASSERT_FALSE(first == second);
  EXPECT_TRUE(draw(*other) == first) << "a new view, after another's pictures";
  EXPECT_TRUE(draw(view) == second);
  EXPECT_TRUE(draw(*other) == second);
}

TEST_F(RendererTest, RedrawPaintsOverTheOldPicture) {
  FillPyramid(map);
  view.viewAngles = ViewAngles{11, 22, 33};
  Render();  // from here on every render starts alike
  ClearScreen(gFramebuffer);
  Render();
  const Screen cleared = Snapshot();

  std::memset(DisplayMemory, kSentinel, kFramebufferSize);
  Render();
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
