// The row pass on the vectors every processor of its kind has: SSE2 on
// x86-64, WebAssembly SIMD in the page (built with -msimd128).
#include "render/row_kernels.h"

#define FL_ROWS_NAMESPACE rows_128bit
#include "render/vector_rows.h"

namespace fl {

void RenderRows128(const Heightmap& map, ViewState& view, const ClipWindow& clip) {
  rows_128bit::Render(map, view, clip);
}

void PaintCellOfBatch128(const PointRow& above, const PointRow& here, int first, int cell) {
  rows_128bit::PaintCellOfBatch(above, here, first, cell);
}

void PaintCellsLastFirst128(const ProjectedFrame& frame, Coverage& coverage,
                            const ClipWindow& clip) {
  rows_128bit::reverse_rows::PaintCellsLastFirst(frame, coverage, clip);
}

}  // namespace fl
