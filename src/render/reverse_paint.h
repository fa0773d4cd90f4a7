// Internal to the renderer: the grid rows of a whole picture as projected,
// and their cells painted from the last to the first.
//
// In a rough landscape most cells are tall and nearer cells paint over them
// many times.  Every pixel of the picture shows the last cell that paints
// it, so painting the cells in the reverse order and leaving every pixel
// that a later cell has already painted gives the same picture with each
// pixel painted once: the work follows what is seen, not the overdraw.  A
// coverage mask of the screen, by rows and by columns, says which pixels are
// taken; a cell whose bounding box is taken throughout is passed over
// without being laid out.  Pixels no cell paints keep what the screen showed.
#pragma once

#include <cstdint>

#include "render/renderer.h"
#include "terrain/heightmap.h"

namespace fl {

// Columns 1..200, and lanes past the last column that a run of cells reads.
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
// The one frame that every render projects into.
extern ProjectedFrame gProjectedFrame;

// DrawCellInGeneral for every cell of the frame, in the order of the row renderer,
// onto the screen: the same pixels, in any clip window.
void PaintCellsLastFirst(const ProjectedFrame& frame);

// The order for a frame whose rows' points lie `rise` pixels apart in all
// (each point's |x| and |y| difference from the one above it, at most 200 a
// point, summed): painting in order costs less while cells are small,
// whatever hides them.
PaintOrder ChoosePaintOrder(int64_t rise);

}  // namespace fl
