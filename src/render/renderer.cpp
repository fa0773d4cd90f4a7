#include "render/renderer.h"

#include <algorithm>
#include <cmath>

#include "render/cell.h"
#include "render/transform.h"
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

void RenderLandscape() {
  // Marks x only, and neither buffer is ever cleared: what the last render
  // left in them takes part in this one.
  for (int i = 1; i <= kRowBufferSize; ++i) gPreviousRow.entry[i].x = kUnsetCoord;

  for (int row = kGridSize; row >= 1; --row) {
    const uint8_t* heights = &gHeightmap.at(row, 1);
    for (int column = 1; column <= kGridSize; ++column)
      ProjectGridPoint(static_cast<int16_t>(column), static_cast<int16_t>(column - 100),
                       static_cast<int16_t>(heights[column - 1] - 127),
                       static_cast<int16_t>(row - 100));
    std::copy(gCurrentRow.entry.begin() + 1, gCurrentRow.entry.end(), gPreviousRow.entry.begin() + 1);
  }
}

}  // namespace fl
