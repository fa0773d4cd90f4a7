// The renderer's cell painters, one cell at a time: in a whole picture later
// cells paint over most of a cell's border, which would hide a missing row
// or pixel, so here every cell is painted alone on a clear screen and held
// to the reference cell drawing.  The vector row passes lay cells out
// sixteen at a time; the portable picture frames each small cell with SSE2
// and leaves the rest to the general drawing.
#include "render/row_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

#include "gfx/screen.h"
#include "render/cell.h"
#include "render/portable_cells.h"
#include "render/reference_render.h"
#include "render/reverse_paint.h"

namespace fl {
namespace {

namespace ref = reference;

struct Lanes {
  PointRow above, here;
};

ScreenPoint At(const PointRow& row, int column) {
  return ScreenPoint{row.x[column], row.y[column], static_cast<uint8_t>(row.colour[column])};
}

#if defined(FL_ROW_PASS_AVX2)
[[gnu::target("avx2")]] void PaintRowPassAlone(const Lanes& lanes, int first, int cell) {
  row_pass::Run run;
  row_pass::LayOutRun(lanes.above, lanes.here, first, true, run, [](int) {});
  row_pass::PaintRun(lanes.above, lanes.here, first, run, cell, cell + 1, kWholeScreen);
}
#endif

// As the portable picture paints the cell of column c; true when it took
// the small cells' path.
bool PaintPortableAlone(const Lanes& lanes, int c) {
  const ScreenPoint a = At(lanes.above, c - 1), b = At(lanes.above, c), cc = At(lanes.here, c),
                    d = At(lanes.here, c - 1);
  const uint32_t ab[2] = {portable_cells::Pack(a), portable_cells::Pack(b)};
  const uint32_t dc[2] = {portable_cells::Pack(d), portable_cells::Pack(cc)};
  static portable_cells::CellFrame frame{};  // its rows past the cell's are read
  if (portable_cells::FrameSmallCell(ab, dc, frame)) {
    portable_cells::PaintSmallCell(
        frame, static_cast<uint8_t>((a.colour + b.colour + cc.colour + d.colour) / 4));
    return true;
  }
  const ScreenPoint previous[2] = {a, b};
  DrawCellInGeneral(previous, &d, cc, kWholeScreen);
  return false;
}

enum class Painter { kRowPass, kPortable };

class CellAloneTest : public ::testing::TestWithParam<Painter> {};

INSTANTIATE_TEST_SUITE_P(Painters, CellAloneTest,
                         ::testing::Values(Painter::kRowPass, Painter::kPortable),
                         [](const ::testing::TestParamInfo<Painter>& info) {
                           return info.param == Painter::kRowPass ? "RowPass" : "Portable";
                         });

TEST_P(CellAloneTest, EachCellPaintsWhatTheCellDrawingPaints) {
  const Painter painter = GetParam();
#if !defined(FL_ROW_PASS_AVX2)
  if (painter == Painter::kRowPass) GTEST_SKIP() << "the row passes are built for x86 only";
#else
  if (painter == Painter::kRowPass && !__builtin_cpu_supports("avx2"))
    GTEST_SKIP() << "no AVX2 here";
#endif
  // Two rows of points a few pixels apart, as a landscape puts them, with
  // steps up to 6 rows and 5 columns: cells of 3 to 8 rows, single-pixel
  // rows, wide rows, and some too large to be laid out at all.
  std::mt19937 random(5);
  // Runs start anywhere on the screen and a little past its edges, so that
  // some cells touch them.
  std::uniform_int_distribution<int> step(-3, 3), rise(-3, 3), colour(0, 255), startX(-8, 310),
      startY(-4, 196);
  static Lanes lanes;
  int cells = 0, small = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    const int first = 2 + 16 * (trial % 12);
    // The row above walks across the screen from the run's first corner,
    // the row below follows it a little lower and a few columns either way.
    int x = startX(random), y = startY(random);
    for (int column = first - 1; column <= first + 16; ++column) {
      if (column >= first) {
        x += 1 + step(random) / 2 + (trial % 3 == 0 ? step(random) : 0);
        y += rise(random) * (trial % 4 == 0 ? 2 : 1);
      }
      lanes.above.x[column] = static_cast<int16_t>(std::clamp(x, 0, 319));
      lanes.above.y[column] = static_cast<int16_t>(std::clamp(y, 0, 199));
      lanes.here.x[column] = static_cast<int16_t>(std::clamp(x + step(random), 0, 319));
      lanes.here.y[column] =
          static_cast<int16_t>(std::clamp(lanes.above.y[column] + 2 + rise(random), 0, 199));
      lanes.above.colour[column] = static_cast<int16_t>(colour(random));
      lanes.here.colour[column] = static_cast<int16_t>(colour(random));
    }
    for (int cell = 0; cell < 16 && first + cell <= kGridSize; ++cell, ++cells) {
      const int c = first + cell;
      std::memset(ref::gState.framebuffer, 0, kFramebufferSize);
      ref::DrawCell(At(lanes.above, c - 1), At(lanes.above, c), At(lanes.here, c),
                    At(lanes.here, c - 1), kWholeScreen);
      std::memset(DisplayMemory, 0, kFramebufferSize);
      if (painter == Painter::kPortable) {
        small += PaintPortableAlone(lanes, c);
      } else {
#if defined(FL_ROW_PASS_AVX2)
        PaintRowPassAlone(lanes, first, cell);
#endif
      }
      ASSERT_EQ(std::memcmp(DisplayMemory, ref::gState.framebuffer, kFramebufferSize), 0)
          << "trial " << trial << ", column " << c;
    }
  }
  EXPECT_GT(cells, 30000);
#if defined(__SSE2__)
  // Many cells here are small: the portable path's own painting is what
  // this holds to the reference.
  if (painter == Painter::kPortable) {
    EXPECT_GT(small, cells / 3);
  }
#endif
}

}  // namespace
}  // namespace fl
