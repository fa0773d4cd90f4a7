// The row pass with AVX2, built for it function by function, so that
// nothing of it runs on a processor without it.
#include "render/row_kernels.h"

// GCC only: clang refuses the shared rules' 256-bit results in functions
// built without AVX, even when inlined, and draws with the 128-bit pass.
#if defined(__GNUC__) && !defined(__clang__) && (defined(__x86_64__) || defined(__i386__))
#define FL_ROWS_AVX2 1
#define FL_ROWS_NAMESPACE rows_avx2
#include "render/vector_rows.h"

namespace fl {

bool RowsAvx2Available() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
}

[[gnu::target("avx2")]] void RenderRowsAvx2(const Heightmap& map, ViewState& view,
                                            const ClipWindow& clip) {
  rows_avx2::Render(map, view, clip);
}

[[gnu::target("avx2")]] void PaintCellOfBatchAvx2(const PointRow& above, const PointRow& here,
                                                  int first, int cell) {
  rows_avx2::PaintCellOfBatch(above, here, first, cell);
}

[[gnu::target("avx2")]] void PaintCellsLastFirstAvx2(const ProjectedFrame& frame,
                                                     Coverage& coverage, const ClipWindow& clip) {
  rows_avx2::reverse_rows::PaintCellsLastFirst(frame, coverage, clip);
}

}  // namespace fl

#else

namespace fl {

// Not built here: the 128-bit pass draws instead.
bool RowsAvx2Available() { return false; }
void RenderRowsAvx2(const Heightmap& map, ViewState& view, const ClipWindow& clip) {
  RenderRows128(map, view, clip);
}
void PaintCellOfBatchAvx2(const PointRow& above, const PointRow& here, int first, int cell) {
  PaintCellOfBatch128(above, here, first, cell);
}
void PaintCellsLastFirstAvx2(const ProjectedFrame& frame, Coverage& coverage,
                             const ClipWindow& clip) {
  PaintCellsLastFirst128(frame, coverage, clip);
}

}  // namespace fl

#endif
