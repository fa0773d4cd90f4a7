// The row pass, one cell at a time: in a whole picture later cells paint
// over most of a cell's border, which would hide a missing row or pixel, so
// here every cell is laid out with its batch of sixteen, painted alone on a
// clear screen and held to the reference cell drawing, on each instruction
// set the pass is built for.
#include "render/row_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

#include "gfx/screen.h"
#include "render/reference_render.h"

namespace fl {
namespace {

namespace ref = reference;

struct Lanes {
  PointRow above, here;
};

ScreenPoint At(const PointRow& row, int column) {
  return ScreenPoint{row.x[column], row.y[column], static_cast<uint8_t>(row.colour[column])};
}

enum class Painter { kAvx2, k128Bit };
// By its name, in the test's name and in what CTest lists, not as raw bytes.
void PrintTo(Painter painter, std::ostream* os) {
  *os << (painter == Painter::kAvx2 ? "Avx2" : "Vectors128Bit");
}

class CellAloneTest : public ::testing::TestWithParam<Painter> {};

INSTANTIATE_TEST_SUITE_P(Painters, CellAloneTest,
                         ::testing::Values(Painter::kAvx2, Painter::k128Bit),
                         [](const ::testing::TestParamInfo<Painter>& info) {
                           return ::testing::PrintToString(info.param);
                         });

TEST_P(CellAloneTest, EachCellPaintsWhatTheCellDrawingPaints) {
  const Painter painter = GetParam();
  if (painter == Painter::kAvx2 && !RowsAvx2Available()) GTEST_SKIP() << "no AVX2 here";
  // Two rows of points a few pixels apart, as a landscape puts them, with
  // steps up to 6 rows and 5 columns: cells of 3 to 8 rows, single-pixel
  // rows, wide rows, and some too large to be laid out at all.
  std::mt19937 random(5);
  // Batches start anywhere on the screen and a little past its edges, so that
  // some cells touch them.
  std::uniform_int_distribution<int> step(-3, 3), rise(-3, 3), colour(0, 255), startX(-8, 310),
      startY(-4, 196);
  static Lanes lanes;
  int cells = 0;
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
      if (painter == Painter::kAvx2)
        PaintCellOfBatchAvx2(lanes.above, lanes.here, first, cell);
      else
        PaintCellOfBatch128(lanes.above, lanes.here, first, cell);
      ASSERT_EQ(std::memcmp(DisplayMemory, ref::gState.framebuffer, kFramebufferSize), 0)
          << "trial " << trial << ", column " << c;
    }
  }
  EXPECT_GT(cells, 30000);
}

}  // namespace
}  // namespace fl
