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

// The shaded line of a cell with a corner unset: pixel i = 1..n lies at
// p3 + round(i * step) in C's colour + round(i * stepC), running to p4 and
// D's colour.
struct ShadedLine {
  int32_t n;
  double stepX, stepY, stepC;
};
// False when p3 and p4 coincide: then nothing is plotted.
bool MakeShadedLine(Point2 p3, Point2 p4, ScreenPoint c, ScreenPoint d, ShadedLine& line);

// DrawCell with corners A and B at previous[0] and previous[1], D at
// current[0], and C: for every cell the fast paths do not lay out
// themselves (large, at the screen's edges, off it, with a corner unset, or
// in a smaller clip window).
void DrawCellInGeneral(const ScreenPoint* previous, const ScreenPoint* current, ScreenPoint c);

}  // namespace fl
