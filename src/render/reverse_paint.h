// Internal to the renderer: the cells of a whole picture painted from the
// last to the first.
//
// In a rough landscape most cells are tall and nearer cells paint over them
// many times.  Every pixel of the picture shows the last cell that paints
// it, so painting the cells in the reverse order and leaving every pixel
// that a later cell has already painted gives the same picture with each
// pixel painted once: the work follows what is seen, not the overdraw.  A
// coverage mask of the screen says which pixels are taken, and for each row
// a taken span: the taken part of a row is almost always one span, so
// whether a row of a cell is hidden is two comparisons, and the row passes
// (reverse_rows.h) make them for a vector's worth of rows at once.
// Pixels no cell paints keep what the screen showed.  This file holds the
// pieces done one pixel or row at a time.
#pragma once

#include <bit>
#include <cstdint>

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

namespace taken_span {

// The taken span of a row that holds p: its first and its last pixel.
inline int32_t Start(const uint64_t* taken, int32_t p) {
  int w = p >> 6;
  uint64_t untaken = ~taken[w] & ((uint64_t{1} << (p & 63)) - 1);
  while (untaken == 0) {
    if (--w < 0) return 0;
    untaken = ~taken[w];
  }
  return 64 * w + 64 - std::countl_zero(untaken);
}
inline int32_t End(const uint64_t* taken, int32_t p) {
  int w = p >> 6;
  uint64_t untaken = ~taken[w] & ((~uint64_t{0} << (p & 63)) << 1);
  while (untaken == 0) {
    if (++w == kRowWords) return 64 * kRowWords - 1;
    untaken = ~taken[w];
  }
  return 64 * w + std::countr_zero(untaken) - 1;
}

}  // namespace taken_span

// Pixels a..b of row y have just been taken: the row's taken span grows by
// them when they touch it, or else becomes the span that holds them when
// that is longer.  The span is always a whole one, so it only grows past an
// end they reach beyond.  Inline for the row passes, where most rows they
// paint end here.
[[gnu::always_inline]] inline void GrowTakenSpan(Coverage& coverage, int32_t y, int32_t a,
                                                 int32_t b) {
  const int32_t left = coverage.solidLeft[y], right = coverage.solidRight[y];
  const uint64_t* const taken = coverage.row[y];
  if (left <= right && a <= right + 1 && b >= left - 1) {
    if (a < left) coverage.solidLeft[y] = static_cast<int16_t>(taken_span::Start(taken, a));
    if (b > right) coverage.solidRight[y] = static_cast<int16_t>(taken_span::End(taken, b));
    return;
  }
  const int32_t from = taken_span::Start(taken, a), to = taken_span::End(taken, b);
  if (to - from > right - left) {
    coverage.solidLeft[y] = static_cast<int16_t>(from);
    coverage.solidRight[y] = static_cast<int16_t>(to);
  }
}

// DrawCellInGeneral's shaded line for a cell with a corner unset, of the
// pixels not yet taken.
void LineUntaken(Coverage& coverage, ScreenPoint a, ScreenPoint b, ScreenPoint c, ScreenPoint d);

}  // namespace fl
