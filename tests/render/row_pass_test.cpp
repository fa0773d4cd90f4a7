// The renderer's cell layout and painting, one cell at a time: in a whole
// picture later cells paint over most of a cell's border, which would hide
// a missing row or pixel, so here every cell is painted alone on a clear
// screen and held to the reference cell drawing.
#include "render/row_pass.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "gfx/screen.h"
#include "render/reference_render.h"

namespace fl {
namespace {

namespace ref = reference;

struct Lanes {
  row_pass::Row above, here;
};

#if defined(FL_ROW_PASS_AVX2)
[[gnu::target("avx2")]] void PaintAlone(const Lanes& lanes, int first, int cell) {
  row_pass::Run run;
  row_pass::LayOutRun(lanes.above, lanes.here, first, true, run, [](int) {});
  row_pass::PaintRun(lanes.above, lanes.here, first, run, cell, cell + 1);
}
#endif

ScreenPoint At(const row_pass::Row& row, int column) {
  return ScreenPoint{row.x[column], row.y[column], static_cast<uint8_t>(row.colour[column])};
}

TEST(RowPassTest, EachCellPaintsWhatTheCellDrawingPaints) {
#if !defined(FL_ROW_PASS_AVX2)
  GTEST_SKIP() << "the row passes are built for x86 only";
#else
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2 here";
  InitGraphics();
  // Two rows of points a few pixels apart, as a landscape puts them, with
  // steps up to 6 rows and 5 columns: cells of 3 to 8 rows, single-pixel
  // rows, wide rows, and some too large to be laid out at all.
  std::mt19937 random(5);
  std::uniform_int_distribution<int> step(-3, 3), rise(-3, 3), colour(0, 255), start(20, 180);
  static Lanes lanes;
  int cells = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    const int first = 2 + 16 * (trial % 12);
    for (row_pass::Row* row : {&lanes.above, &lanes.here}) {
      int x = start(random) + (row == &lanes.here ? step(random) : 0), y = start(random) / 2 + 10;
      for (int column = 0; column < kRowSpan; ++column) {
        x += 1 + step(random) / 2 + (trial % 3 == 0 ? step(random) : 0);
        y += rise(random) * (trial % 4 == 0 ? 2 : 1);
        row->x[column] = static_cast<int16_t>(std::clamp(x, 0, 319));
        row->y[column] = static_cast<int16_t>(std::clamp(y, 0, 199));
        row->colour[column] = static_cast<int16_t>(colour(random));
      }
      if (row == &lanes.here)
        for (int column = 0; column < kRowSpan; ++column)
          row->y[column] =
              static_cast<int16_t>(std::clamp(lanes.above.y[column] + 2 + rise(random), 0, 199));
    }
    for (int cell = 0; cell < row_pass::kCells && first + cell <= kGridSize; ++cell, ++cells) {
      const int c = first + cell;
      std::memset(ref::gState.framebuffer, 0, kFramebufferSize);
      ref::DrawCell(At(lanes.above, c - 1), At(lanes.above, c), At(lanes.here, c),
                    At(lanes.here, c - 1));
      std::memset(DisplayMemory, 0, kFramebufferSize);
      PaintAlone(lanes, first, cell);
      ASSERT_EQ(std::memcmp(DisplayMemory, ref::gState.framebuffer, kFramebufferSize), 0)
          << "trial " << trial << ", column " << c;
    }
  }
  EXPECT_GT(cells, 30000);
#endif
}

}  // namespace
}  // namespace fl
