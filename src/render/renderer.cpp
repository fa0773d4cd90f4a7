#include "render/renderer.h"

#include <cmath>

#include "render/cell.h"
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
constexpr int32_t kCentreX = 160;
constexpr int32_t kCentreY = 100;
}  // namespace

void ProjectGridPoint(int16_t column, int16_t gridX, int16_t gridHeight, int16_t gridZ) {
  Point3 p{static_cast<double>(gridX), gridHeight / 2.0, static_cast<double>(gridZ)};
  TransformPoint(p);

  const double d = gProjectionDistance;
  const double depth = p.z + d;
  const double scale = std::fabs(depth) > kDepthEpsilon ? d / depth : d / kDepthEpsilon;
  const int32_t sx = NearestInt(p.x * scale) + kCentreX;
  const int32_t sy = kCentreY - NearestInt(p.y * scale);
  const auto colour = static_cast<uint8_t>(gridHeight + 127);

  ScreenPoint& here = gCurrentRow.entry[column];
  if (0 <= sx && sx <= 319 && 0 <= sy && sy <= 199) {
    const ScreenPoint c{static_cast<int16_t>(sx), static_cast<int16_t>(sy), colour};
    // Drawn before the point is stored: the cell's corners are the row
    // before and this row's left neighbour.
    if (column > 1)
      DrawCell(gPreviousRow.entry[column - 1], gPreviousRow.entry[column], c,
               gCurrentRow.entry[column - 1]);
    here = c;
  } else {
    // Only x is marked: y and colour stay as an earlier row left them, and
    // the cell drawing orders its corners by that stale y.
    here.x = kUnsetCoord;
  }
}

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
