#include "gfx/fill_quad.h"

#include <algorithm>
#include <cstdlib>

#include "gfx/screen.h"

namespace fl {

namespace {

int32_t ClampX(int32_t x) {
  if (x <= gClipWindow.xmin) return gClipWindow.xmin;
  if (x >= gClipWindow.xmax) return gClipWindow.xmax;
  return x;
}

// Writes the edge's x for every row it crosses within top..bottom. Column 1
// takes edges walked down the screen, column 0 those walked up or flat.
void WalkEdge(int16_t (*span)[2], int32_t xs, int32_t ys, int32_t xe, int32_t ye, int32_t top,
              int32_t bottom) {
  if (ys == ye) {
    if (top <= ys && ys <= bottom) span[ys][0] = static_cast<int16_t>(ClampX(xs));
    return;
  }
  const int column = ys < ye ? 1 : 0;
  const int32_t first = std::max(top, std::min(ys, ye));
  const int32_t last = std::min(bottom, std::max(ys, ye));
  const int32_t dx = xe - xs;
  const int32_t dy = ye - ys;
  // Each row is interpolated from the start corner, truncating toward it.
  // Only corners far outside the screen could overflow the 32-bit product;
  // they alone take the wide path, which gives the same quotients.
  if (int64_t{std::abs(dx)} * std::abs(dy) <= INT32_MAX) {
    for (int32_t y = first; y <= last; ++y)
      span[y][column] = static_cast<int16_t>(ClampX(xs + (y - ys) * dx / dy));
  } else {
    for (int32_t y = first; y <= last; ++y)
      span[y][column] =
          static_cast<int16_t>(ClampX(static_cast<int32_t>(xs + int64_t{y - ys} * dx / dy)));
  }
}

}  // namespace

void FillQuad(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3,
              int16_t x4, int16_t y4, uint8_t colour) {
  // Kept between calls and never cleared: every painted row gets both
  // columns written by the edges of the same call.
  static int16_t spanTable[kScreenHeight][2];

  const int32_t minY = std::min({y1, y2, y3, y4});
  const int32_t maxY = std::max({y1, y2, y3, y4});
  const int32_t top = std::max<int32_t>(gClipWindow.ymin, minY);
  const int32_t bottom = std::min<int32_t>(gClipWindow.ymax, maxY);
  if (top > gClipWindow.ymax || bottom < gClipWindow.ymin) return;

  if (minY == maxY) {
    // Flattened onto one row no edge runs downward, so column 1 would be
    // stale: paint from the least to the greatest corner instead.
    const int32_t least = std::min({x1, x2, x3, x4});
    const int32_t greatest = std::max({x1, x2, x3, x4});
    HLine(static_cast<int16_t>(ClampX(least)), static_cast<int16_t>(ClampX(greatest)),
          static_cast<int16_t>(top), colour);
    return;
  }

  WalkEdge(spanTable, x1, y1, x2, y2, top, bottom);
  WalkEdge(spanTable, x2, y2, x3, y3, top, bottom);
  WalkEdge(spanTable, x3, y3, x4, y4, top, bottom);
  WalkEdge(spanTable, x4, y4, x1, y1, top, bottom);

  for (int32_t y = top; y <= bottom; ++y)
    HLine(spanTable[y][0], spanTable[y][1], static_cast<int16_t>(y), colour);
}

}  // namespace fl
