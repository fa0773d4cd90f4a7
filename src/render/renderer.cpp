#include "render/renderer.h"

#include "render/row_kernels.h"

namespace fl {

void RenderLandscape(const Heightmap& map, ViewState& view, const ClipWindow& clip) {
  view.startPreviousRow = view.previousRow;
  view.startCurrentRow = view.currentRow;
  // Marks x only, and neither buffer is ever cleared: what the last render
  // left in them takes part in this one.
  for (int i = 1; i <= kRowBufferSize; ++i) view.previousRow.entry[i].x = kUnsetCoord;

  if (view.kernel == RenderKernel::kBest && RowsAvx2Available())
    RenderRowsAvx2(map, view, clip);
  else
    RenderRows128(map, view, clip);
}

}  // namespace fl
