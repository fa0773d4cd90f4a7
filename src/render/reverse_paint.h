// Internal to the renderer: the cells of a whole picture painted from the
// last to the first.
//
// In a rough landscape most cells are tall and nearer cells paint over them
// many times.  Every pixel of the picture shows the last cell that paints
// it, so painting the cells in the reverse order and leaving every pixel
// that a later cell has already painted gives the same picture with each
// pixel painted once: the work follows what is seen, not the overdraw.  A
// coverage mask of the screen says which pixels are taken, and for each row
// a run of taken pixels: the taken part of a row is almost always one run,
// so whether a row of a cell is hidden is two comparisons, and the row
// passes (reverse_rows.h) make them for a vector's worth of rows at once.
// Pixels no cell paints keep what the screen showed.  This file holds the
// pieces done one pixel or row at a time.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>

#include "gfx/edge.h"
#include "gfx/screen.h"
#include "render/render_storage.h"
#include "render/screen_point.h"
#include "render/view_state.h"

namespace fl {

// The order for a frame whose rows' points lie `rise` pixels apart in all
// (each point's |x| and |y| difference from the one above it, at most 200 a
// point, summed): painting in order costs less while cells are small,
// whatever hides them.  An order `asked` for other than kChosen is the one.
PaintOrder ChoosePaintOrder(PaintOrder asked, int64_t rise);

// Nothing taken.
void StartCoverage(Coverage& coverage);

// Paints the pixels of row y from x1 to x2 (x1 <= x2, within the screen)
// that are not taken yet, and takes them.
void PaintUntakenRow(Coverage& coverage, int32_t y, int32_t x1, int32_t x2, uint8_t colour);
// Pixels a..b of row y have just been taken: the row's run grows by them.
void GrowRun(Coverage& coverage, int32_t y, int32_t a, int32_t b);

// DrawCellInGeneral's shaded line for a cell with a corner unset, of the
// pixels not yet taken.
void LineUntaken(Coverage& coverage, ScreenPoint a, ScreenPoint b, ScreenPoint c, ScreenPoint d);

// An edge of a cell's fill.  The corners lie on the screen, so t * |dx|
// stays below 2^17 and the height within 256.
constexpr int kCellEdgeShift = 32;
static_assert(EdgeDivisionIsExact(kCellEdgeShift, uint64_t{1} << 17, 256));
using CellEdge = Edge<kCellEdgeShift, int32_t, int64_t>;
inline CellEdge MakeCellEdge(int32_t xs, int32_t ys, int32_t xe, int32_t ye) {
  const int32_t height = std::abs(ye - ys);
  const auto m =
      static_cast<int64_t>(height == 0 ? 0 : kEdgeReciprocals<kCellEdgeShift, 256>[height]);
  return MakeEdge<kCellEdgeShift>(xs, int64_t{xe - xs}, m, int64_t{0}, int64_t{1}, xe < xs);
}

// For a vector of rows at once, an edge's x at t rows is xs + trunc(t * dx
// / n) with the quotient floor(a / n), a = t |dx|, taken on 16-bit lanes: a
// is at most 201 * 321 for corners on the screen (widened by a pixel), and
// a 16-bit multiply by kRowReciprocals[n] = floor(2^16 / n) (65535 for n =
// 1) falls short of the quotient by at most a / 2^16 < 1, so one comparison
// (whether (q' + 1) n still fits within a, also within 16 bits) makes it
// exact.
inline constexpr auto kRowReciprocals = [] {
  std::array<uint16_t, 257> m{};
  m[1] = 65535;
  for (uint32_t n = 2; n <= 256; ++n) m[n] = static_cast<uint16_t>(65536 / n);
  return m;
}();
constexpr int32_t kRowDividendMost = 201 * 321;
static_assert(kRowDividendMost + 201 < 65536);

}  // namespace fl
