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

#include "gfx/screen.h"
#include "render/render_storage.h"
#include "render/view_state.h"

namespace fl {

// DrawCellInGeneral for every cell of the frame, in the order of the row renderer,
// onto the screen: the same pixels, in any clip window.  `coverage` is its
// working storage.
void PaintCellsLastFirst(const ProjectedFrame& frame, Coverage& coverage, const ClipWindow& clip);

// The order for a frame whose rows' points lie `rise` pixels apart in all
// (each point's |x| and |y| difference from the one above it, at most 200 a
// point, summed): painting in order costs less while cells are small,
// whatever hides them.  An order `asked` for other than kChosen is the one.
PaintOrder ChoosePaintOrder(PaintOrder asked, int64_t rise);

}  // namespace fl
