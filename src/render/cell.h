// Drawing one grid cell from its four projected corners.
#pragma once

#include <cstdint>

#include "render/renderer.h"

namespace fl {

struct Point2 {
  int16_t x, y;
};

// A, B from the previous row (columns c-1, c), C the point just projected,
// D the current row's column c-1.
void DrawCell(ScreenPoint a, ScreenPoint b, ScreenPoint c, ScreenPoint d);
// Selection sort by ascending y over positions 0..3.
void SortCorners(Point2 corners[4]);
void SwapCorners(Point2& p, Point2& q);

}  // namespace fl
