#include "render/renderer.h"

#include "render/portable_rows.h"
#include "render/row_pass.h"
#include "render/view_terms.h"

namespace fl {

namespace {

// The vector row passes where the processor has AVX2; otherwise the
// picture one cell at a time (portable_rows.cpp).
#if defined(FL_ROW_PASS_AVX2)
row_pass::View PrepareView(const ViewState& view) {
  row_pass::View v;
  static_cast<ViewTerms&>(v) =
      ReadViewTerms(view.viewAngles, view.eyePosition, view.projectionDistance);
  for (int i = 0; i < kGridSize; ++i) v.columnX[i] = static_cast<double>(i + 1 - 100);
  return v;
}

[[gnu::target("avx2")]] void RenderAvx2(const row_pass::View& v, const Heightmap& map,
                                        ViewState& view, const ClipWindow& clip, int steps) {
  row_pass::RenderInView(v, map, view, clip, steps);
}
#endif

}  // namespace

void RenderLandscape(const Heightmap& map, ViewState& view, const ClipWindow& clip) {
  view.startPreviousRow = view.previousRow;
  view.startCurrentRow = view.currentRow;
  // Marks x only, and neither buffer is ever cleared: what the last render
  // left in them takes part in this one.
  for (int i = 1; i <= kRowBufferSize; ++i) view.previousRow.entry[i].x = kUnsetCoord;

#if defined(FL_ROW_PASS_AVX2)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2 && view.kernel == RenderKernel::kBest) {
    const ViewAngles& a = view.viewAngles;
    const int steps = (a.aboutX > 0) * 4 + (a.aboutY > 0) * 2 + (a.aboutZ > 0);
    RenderAvx2(PrepareView(view), map, view, clip, steps);
    return;
  }
#endif
  RenderRowsPortable(map, view, clip);
}

}  // namespace fl
