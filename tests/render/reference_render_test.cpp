// The program's pictures against the plain reference (reference_render.h):
// whole framebuffers, every grid row's projected points and both row
// buffers, byte for byte, on every kernel and paint order, over many
// landscapes, views and stale starting states; and the general cell
// drawing, the fill and the spans alone over many random corners.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "gfx/fill_quad.h"
#include "gfx/screen.h"
#include "pc/random.h"
#include "render/cell.h"
#include "render/reference_fixture.h"
#include "render/renderer.h"
#include "render/reverse_paint.h"
#include "render/row_kernels.h"
#include "render/transform.h"
#include "terrain/heightmap.h"

namespace fl {

namespace {

// Views: the start, right angles, the 11-degree steps the keys make, and odd
// combinations in which each step is on or off.
constexpr ViewAngles kViews[] = {
    {0, 0, 0},    {90, 0, 0},     {0, 90, 0},     {0, 0, 90},   {180, 0, 0},     {0, 180, 0},
    {0, 0, 180},  {270, 0, 0},    {0, 270, 0},    {90, 90, 90}, {180, 180, 180}, {11, 0, 0},
    {0, 11, 0},   {0, 0, 11},     {349, 0, 0},    {0, 349, 0},  {0, 0, 349},     {11, 22, 33},
    {99, 0, 44},  {349, 264, 66}, {264, 66, 0},   {33, 0, 330}, {0, 187, 253},   {121, 77, 0},
    {22, 22, 22}, {308, 11, 0},   {44, 319, 275}, {355, 5, 1},  {1, 1, 1},       {200, 300, 100},
};

// Every kind of landscape (reference_fixture.h), rough and smooth.
constexpr Landscape kLandscapes[] = {
    {Map::kGenerated, 1, 0},
    {Map::kGenerated, 2, 1},
    {Map::kGenerated, 1234, 10},
    {Map::kGenerated, 77, 40},
    {Map::kGenerated, 5, 300},
    {Map::kGenerated, 9, 32767},
    {Map::kGenerated, 0xdeadbeef, 20},
    {Map::kLow, 0, 0},
    {Map::kHigh, 0, 0},
    {Map::kChecker, 0, 0},
    {Map::kNoise, 3, 0},
    {Map::kBumps, 4, 6},
    {Map::kBumps, 8, 10},
};

// The whole pictures with each instruction set the renderer can use, and
// each order of painting the cells.
class ReferenceRenderKernelTest : public ReferenceRenderTest,
                                  public ::testing::WithParamInterface<Drawing> {
 protected:
  void SetUp() override {
    ReferenceRenderTest::SetUp();
    view.kernel = GetParam().kernel;
    view.paintOrder = GetParam().order;
  }
};
INSTANTIATE_TEST_SUITE_P(Kernels, ReferenceRenderKernelTest, ::testing::ValuesIn(kDrawings),
                         [](const ::testing::TestParamInfo<Drawing>& info) {
                           return DrawingName(info.param);
                         });

TEST_P(ReferenceRenderKernelTest, RendersMatchTheReferenceInEveryView) {
  // Each landscape in a quarter of the views (rough ones, slow to draw, in
  // an eighth), so every view meets two or three landscapes; the row
  // buffers carry on from one render to the next.
  for (size_t l = 0; l < std::size(kLandscapes); ++l) {
    const Landscape& landscape = kLandscapes[l];
    Make(terrain, landscape);
    const bool rough = landscape.kind == Map::kChecker || landscape.kind == Map::kNoise ||
                       (landscape.kind == Map::kGenerated && landscape.granularity >= 300);
    const size_t stride = rough ? 8 : 4;
    // As at program start: zero row buffers, and an odd screen under it.
    StartBothFrom(view, 0x5A);
    int renders = 0;
    for (size_t v = l % stride; v < std::size(kViews); v += stride, ++renders) {
      view.viewAngles = kViews[v];
      // Alternately on a cleared screen ("r") and over the last picture.
      const bool cleared = renders % 2 == 0;
      if (cleared) {
        ClearScreen(gFramebuffer);
        std::memset(ref::gState.framebuffer, 0, kFramebufferSize);
      }
      RenderBoth();
      ASSERT_EQ(PictureMismatch(view), "")
          << "landscape " << l << ", view " << kViews[v].aboutX << " " << kViews[v].aboutY << " "
          << kViews[v].aboutZ << (cleared ? ", cleared" : ", over the last picture");
    }
  }
}

TEST_P(ReferenceRenderKernelTest, RoughLandscapesMatchTheReferenceOverAnyPicture) {
  // Tall cells that nearer ones hide, in views that turn them every way,
  // each drawn over the last picture ("3") after a start over a screen of
  // every colour (as the playback's top view leaves one): what no cell
  // paints must keep its colour.
  // The last five lay the cells across the screen as long slivers, most of
  // them hidden while their boxes reach past the landscape's edge.
  const ViewAngles views[] = {{0, 0, 0},   {11, 22, 33}, {0, 143, 0},    {180, 0, 0},
                              {99, 0, 44}, {0, 0, 90},   {300, 0, 0},    {33, 0, 66},
                              {0, 99, 0},  {90, 0, 0},   {198, 66, 264}, {66, 99, 99}};
  for (const Landscape& landscape :
       {Landscape{Map::kGenerated, 31, 300}, Landscape{Map::kGenerated, 32, 32767}}) {
    Make(terrain, landscape);
    StartBothFrom(view, 0);
    PaintEveryColour(DisplayMemory);
    PaintEveryColour(ref::gState.framebuffer);
    for (const ViewAngles& angles : views) {
      view.viewAngles = angles;
      RenderBoth();
      ASSERT_EQ(PictureMismatch(view), "")
          << "granularity " << landscape.granularity << ", view " << angles.aboutX << " "
          << angles.aboutY << " " << angles.aboutZ;
    }
  }
}

TEST_P(ReferenceRenderKernelTest, RendersMatchWithTheEyeMoved) {
  // Nearer eyes put grid points beside, on and behind the eye plane: depths
  // near zero, huge and saturated positions, corners far off the screen.
  const Point3 eyes[] = {{0.0, 0.0, -20.0},    {0.0, 0.0, 1.0},    {0.0, 0.0, 1.00005},
                         {10.5, -3.25, -60.0}, {0.0, 64.0, 100.0}, {0.0, 0.0, 50.0},
                         {-150.0, 0.0, -1.0}};
  const ViewAngles views[] = {{0, 0, 0}, {11, 22, 33}, {90, 0, 0}, {0, 0, 180}, {349, 264, 66}};
  Make(terrain, Landscape{Map::kGenerated, 4242, 60});
  StartBothFrom(view, 0);
  for (const Point3& eye : eyes)
    for (const ViewAngles& angles : views) {
      view.eyePosition = eye;
      view.viewAngles = angles;
      RenderBoth();
      ASSERT_EQ(PictureMismatch(view), "")
          << "eye " << eye.x << " " << eye.y << " " << eye.z << ", view " << angles.aboutX << " "
          << angles.aboutY << " " << angles.aboutZ;
    }
}

TEST_P(ReferenceRenderKernelTest, RendersMatchInASmallerClipWindow) {
  // The fill clips to the window, the lines of cells with an unset corner
  // do not; every cell then takes the general drawing.  The eye is near,
  // so that the landscape reaches past the window on every side.
  Make(terrain, Landscape{Map::kGenerated, 1234, 10});
  StartBothFrom(view, 0x11);
  view.eyePosition = Point3{0.0, 0.0, -40.0};
  clip = ClipWindow{10, 300, 5, 190};
  for (const ViewAngles& angles :
       {ViewAngles{0, 0, 0}, ViewAngles{11, 22, 33}, ViewAngles{0, 0, 180}}) {
    view.viewAngles = angles;
    RenderBoth();
    EXPECT_EQ(PictureMismatch(view), "")
        << "view " << angles.aboutX << " " << angles.aboutY << " " << angles.aboutZ;
  }
}

TEST_F(ReferenceRenderTest, GeneralCellsMatchTheReference) {
  // The drawing that every kernel leaves its other cells to, given any
  // cell.  Corners near each other as a landscape makes them, spread over the
  // screen, or anywhere in 16 bits; any of A, B and D may be unset, with a
  // stale y that sorts it anywhere.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> any(-32768, 32767), byte(0, 255), spread(-40, 360),
      step(-6, 6);
  StartBothFrom(view, 0);
  for (int i = 0; i < 60000; ++i) {
    ScreenPoint p[4];
    const int kind = i % 16;
    const int cx = spread(random), cy = spread(random);
    for (ScreenPoint& q : p) {
      if (kind == 15) {
        q = {static_cast<int16_t>(any(random)), static_cast<int16_t>(any(random)),
             static_cast<uint8_t>(byte(random))};
      } else {
        const int reach = kind < 8 ? 1 : (kind < 12 ? 4 : 40);
        q = {static_cast<int16_t>(cx + step(random) * reach),
             static_cast<int16_t>(cy + step(random) * reach), static_cast<uint8_t>(byte(random))};
      }
    }
    // About one cell in eight has an unset corner.
    const int unset = byte(random);
    if (unset < 12) p[0].x = kUnsetCoord;
    if (unset >= 12 && unset < 24) p[1].x = kUnsetCoord;
    if (unset >= 24 && unset < 32) p[3].x = kUnsetCoord;
    if (unset == 40) p[0].x = p[1].x = p[3].x = kUnsetCoord;
    const ScreenPoint previous[2] = {p[0], p[1]};
    DrawCellInGeneral(previous, &p[3], p[2], clip);
    ref::DrawCell(p[0], p[1], p[2], p[3], clip);
    if (i % 500 == 0) {
      ASSERT_EQ(Mismatch(view), "") << "cell " << i;
    }
  }
  ASSERT_EQ(Mismatch(view), "");
}

TEST_F(ReferenceRenderTest, LastToFirstPaintsAnyFrameAsTheReference) {
  // Frames that no landscape makes: only a share of the points landed, the
  // rest unset with any stale y, so that few cells hide others and what
  // each one paints shows; jittered a little (cells a few pixels across), a
  // lot (tall cells that cross each other), or landed anywhere (cells as
  // wide and tall as the screen, whose edges' dividends near 2^16 are
  // carried over many blocks of rows), in the full window and a smaller one.
  ProjectedFrame& frame = view.projectedFrame;
  std::mt19937 random(13);
  std::uniform_int_distribution<int> byte(0, 255), anyX(0, kScreenWidth - 1),
      anyY(0, kScreenHeight - 1);
  const ClipWindow windows[] = {{0, 319, 0, 199}, {10, 300, 5, 190}};
  for (int trial = 0; trial < 48; ++trial) {
    const bool anywhere = trial % 4 == 3;
    // Few enough screen-wide cells for the plain painter.
    const int share = std::min(std::array{3, 24, 96, 200, 256}[trial % 5], anywhere ? 96 : 256);
    const int jitter = trial % 3 == 2 ? 40 : 3;
    std::uniform_int_distribution<int> shake(-jitter, jitter);
    clip = windows[trial % 2];
    for (int row = 1; row <= kGridSize + 1; ++row)
      for (int column = 0; column < kRowSpan; ++column) {
        const bool landed =
            row <= kGridSize && column >= 1 && column <= kGridSize && byte(random) < share;
        PointRow& r = frame.rows[row];
        const int x = anywhere ? anyX(random) : column * 8 / 5 + shake(random);
        const int y = anywhere ? anyY(random) : kGridSize - row + shake(random);
        r.x[column] =
            landed ? static_cast<int16_t>(std::clamp(x, 0, kScreenWidth - 1)) : kUnsetCoord;
        r.y[column] =
            static_cast<int16_t>(landed ? std::clamp(y, 0, kScreenHeight - 1) : anyY(random));
        r.colour[column] = static_cast<int16_t>(byte(random));
      }
    // As each row pass paints it.
    const struct {
      const char* name;
      void (*paint)(const ProjectedFrame&, Coverage&, const ClipWindow&);
    } passes[] = {{"AVX2", PaintCellsLastFirstAvx2}, {"128-bit", PaintCellsLastFirst128}};
    for (const auto& pass : passes) {
      if (pass.paint == PaintCellsLastFirstAvx2 && !RowsAvx2Available()) continue;
      StartBothFrom(view, static_cast<uint8_t>(0x40 + trial));
      pass.paint(frame, view.coverage, clip);
      // The cells in the order the renderer closes them; only a landed C
      // draws.
      const auto point = [&](int row, int column) {
        const PointRow& r = frame.rows[row];
        return ScreenPoint{r.x[column], r.y[column], static_cast<uint8_t>(r.colour[column])};
      };
      for (int row = kGridSize; row >= 1; --row)
        for (int column = 2; column <= kGridSize; ++column)
          if (frame.rows[row].x[column] != kUnsetCoord)
            ref::DrawCell(point(row + 1, column - 1), point(row + 1, column), point(row, column),
                          point(row, column - 1), clip);
      ASSERT_EQ(Mismatch(view), "")
          << pass.name << ", trial " << trial << ", landed " << share << "/256, "
          << (anywhere ? std::string("anywhere") : "jitter " + std::to_string(jitter));
    }
  }
}

TEST_F(ReferenceRenderTest, FillsMatchTheReference) {
  // Quads in every corner order and size, flat ones, and ones far off the
  // screen, in the full window and in a smaller one.
  std::mt19937 random(3);
  std::uniform_int_distribution<int> any(-32768, 32767), spread(-40, 360), step(-5, 5),
      byte(0, 255);
  const ClipWindow windows[] = {{0, 319, 0, 199}, {10, 300, 5, 190}};
  for (const ClipWindow& window : windows) {
    clip = window;
    StartBothFrom(view, 0);
    for (int i = 0; i < 60000; ++i) {
      int16_t c[8];
      const int kind = i % 16;
      const int cx = spread(random), cy = spread(random);
      for (int k = 0; k < 8; ++k) {
        int v;
        if (kind == 15)
          v = any(random);
        else if (kind == 14)
          v = spread(random);
        else
          v = (k % 2 ? cy : cx) + step(random) * (kind < 8 ? 1 : kind < 12 ? 3 : 20);
        c[k] = static_cast<int16_t>(v);
      }
      if (i % 97 == 0) c[3] = c[5] = c[7] = c[1];  // flat
      const auto colour = static_cast<uint8_t>(byte(random));
      FillQuad(clip, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], colour);
      ref::FillQuad(clip, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], colour);
      if (i % 500 == 0) {
        ASSERT_EQ(Mismatch(view), "") << "quad " << i;
      }
    }
    ASSERT_EQ(Mismatch(view), "");
  }
}

TEST_F(ReferenceRenderTest, SortCornersMatchesTheReferenceForEveryOrderOfY) {
  // Every way four y values can compare, ties included, at small values and
  // at the ends of the 16-bit range; x names the corner.
  const int16_t levels[][4] = {{0, 1, 2, 3}, {-32768, -1, 0, 32767}, {-32767, 5, 6, 200}};
  for (const auto& level : levels)
    for (int code = 0; code < 256; ++code) {
      Point2 got[4], want[4];
      for (int k = 0; k < 4; ++k)
        got[k] = want[k] = {static_cast<int16_t>(k), level[code >> (2 * k) & 3]};
      SortCorners(got);
      ref::SortCorners(want);
      for (int k = 0; k < 4; ++k) {
        ASSERT_EQ(got[k].x, want[k].x) << "pattern " << code << ", position " << k;
        ASSERT_EQ(got[k].y, want[k].y) << "pattern " << code << ", position " << k;
      }
    }
}

TEST_F(ReferenceRenderTest, SpansMatchTheReference) {
  // Every pair of ends around the screen's width, in both orders.
  const int16_t rows[] = {-1, 0, 1, 100, 199, 200};
  StartBothFrom(view, 0x33);
  for (int16_t y : rows)
    for (int x1 = -3; x1 <= 322; ++x1)
      for (int x2 = -3; x2 <= 322; ++x2) {
        const auto colour = static_cast<uint8_t>(x1 * 7 + x2);
        HLine(static_cast<int16_t>(x1), static_cast<int16_t>(x2), y, colour);
        ref::HLine(static_cast<int16_t>(x1), static_cast<int16_t>(x2), y, colour);
      }
  ASSERT_EQ(Mismatch(view), "");
}

}  // namespace
}  // namespace fl
