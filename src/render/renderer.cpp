#include "render/renderer.h"

#include "render/portable_rows.h"
#include "render/row_pass.h"
#include "render/transform.h"
#include "render/view_terms.h"
#include "terrain/heightmap.h"

namespace fl {

RowBuffer gPreviousRow;
RowBuffer gCurrentRow;
int16_t gProjectionDistance;

namespace {

RenderKernel gKernel = RenderKernel::kBest;

// The vector row passes where the processor has AVX2; otherwise the
// picture one cell at a time (portable_rows.cpp).
#if defined(FL_ROW_PASS_AVX2)
row_pass::View PrepareView() {
  row_pass::View v;
  static_cast<ViewTerms&>(v) = ReadViewTerms();
  for (int i = 0; i < kGridSize; ++i) v.columnX[i] = static_cast<double>(i + 1 - 100);
  return v;
}

[[gnu::target("avx2")]] void RenderAvx2(const row_pass::View& v, int steps) {
  row_pass::RenderInView(v, steps);
}
#endif

}  // namespace

void UseRenderKernel(RenderKernel kernel) { gKernel = kernel; }

void RenderLandscape() {
  // Marks x only, and neither buffer is ever cleared: what the last render
  // left in them takes part in this one.
  for (int i = 1; i <= kRowBufferSize; ++i) gPreviousRow.entry[i].x = kUnsetCoord;

#if defined(FL_ROW_PASS_AVX2)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2 && gKernel == RenderKernel::kBest) {
    const int steps =
        (gViewAngles.aboutX > 0) * 4 + (gViewAngles.aboutY > 0) * 2 + (gViewAngles.aboutZ > 0);
    RenderAvx2(PrepareView(), steps);
    return;
  }
#endif
  RenderRowsPortable();
}

}  // namespace fl
