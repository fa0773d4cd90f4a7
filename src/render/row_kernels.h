// Internal to the renderer: the row pass (vector_rows.h) as built for each
// instruction set.  Both draw the same pictures bit for bit.
#pragma once

#include "gfx/screen.h"
#include "render/render_storage.h"
#include "render/view_state.h"
#include "terrain/heightmap.h"

namespace fl {

// With AVX2 (rows_avx2.cpp): only where the processor has it.
bool RowsAvx2Available();
void RenderRowsAvx2(const Heightmap& map, ViewState& view, const ClipWindow& clip);

// On 128-bit vectors (rows_128bit.cpp): SSE2 on x86-64, WebAssembly SIMD in
// the page, whatever the compiler makes of the vectors elsewhere.
void RenderRows128(const Heightmap& map, ViewState& view, const ClipWindow& clip);

// Cell `cell` (0..15) of columns first .. first + 15, laid out with its
// batch of cells and painted alone on the whole screen, as the pass paints
// it.
void PaintCellOfBatchAvx2(const PointRow& above, const PointRow& here, int first, int cell);
void PaintCellOfBatch128(const PointRow& above, const PointRow& here, int first, int cell);

// The cells of a frame painted from the last (reverse_paint.h), as each pass
// paints them.
void PaintCellsLastFirstAvx2(const ProjectedFrame& frame, Coverage& coverage,
                             const ClipWindow& clip);
void PaintCellsLastFirst128(const ProjectedFrame& frame, Coverage& coverage,
                            const ClipWindow& clip);

}  // namespace fl
