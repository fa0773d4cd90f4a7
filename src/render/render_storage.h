// Internal to the renderer: the working storage of one picture, held in the
// view state so that no render allocates or shares it with another run.
// Nothing here outlives the render that fills it.
#pragma once

#include <cstdint>

#include "pc/display.h"
#include "render/view_terms.h"
#include "terrain/heightmap.h"

namespace fl {

// Columns 1..200, and lanes past the last column that a batch of cells
// reads.
constexpr int kRowSpan = 224;

// One row buffer as lanes: x, y and colour by column.
struct PointRow {
  alignas(32) int16_t x[kRowSpan];
  alignas(32) int16_t y[kRowSpan];
  alignas(32) int16_t colour[kRowSpan];
};

// Grid row r's points at rows[r], as the current-row buffer held them once
// the row was projected; at rows[201] the previous-row buffer as the render
// found it (every x unset), which the cells of row 200 read.
struct ProjectedFrame {
  PointRow rows[kGridSize + 2];
};

constexpr int kRowWords = (kScreenWidth + 63) / 64;  // 5

// The pixels taken while the cells are painted from the last
// (reverse_paint.h): bit x of each row, and of each row a taken span,
// solidLeft..solidRight (none while left > right), which most rows of a
// hidden cell lie within.  The spans' arrays reach a vector's
// rows past the last row of the screen.
constexpr int kSpanRows = kScreenHeight + 16;
struct Coverage {
  uint64_t row[kScreenHeight][kRowWords];
  alignas(32) int16_t solidLeft[kSpanRows];
  alignas(32) int16_t solidRight[kSpanRows];
};

}  // namespace fl
