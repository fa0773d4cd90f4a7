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
// Pixels a..b of row y have just been taken: the row's taken span grows by
// them.
void GrowTakenSpan(Coverage& coverage, int32_t y, int32_t a, int32_t b);

// DrawCellInGeneral's shaded line for a cell with a corner unset, of the
// pixels not yet taken.
void LineUntaken(Coverage& coverage, ScreenPoint a, ScreenPoint b, ScreenPoint c, ScreenPoint d);

}  // namespace fl
