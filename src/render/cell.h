// Drawing one grid cell from its four projected corners.
#pragma once

#include <cstdint>

#include "gfx/screen.h"
#include "render/cell_rules.h"
#include "render/screen_point.h"

namespace fl {

struct Point2 {
  int16_t x, y;
};

// Selection sort by ascending y over positions 0..3.
void SortCorners(Point2 corners[4]);

// A cell's corners A, B, C, D in the order of its fill (cell_rules.h), not
// yet widened, and its colour.
struct OrderedCell {
  cell_rules::Corners<int16_t> corners;
  uint8_t colour;
};
OrderedCell OrderCell(ScreenPoint a, ScreenPoint b, ScreenPoint c, ScreenPoint d);

// The shaded line of a cell with a corner unset: pixel i = 1..n lies at
// p3 + round(i * step) in C's colour + round(i * stepC), running to p4 and
// D's colour.
struct ShadedLine {
  int32_t n;
  double stepX, stepY, stepC;
};
// False when p3 and p4 coincide: then nothing is plotted.
bool MakeShadedLine(Point2 p3, Point2 p4, ScreenPoint c, ScreenPoint d, ShadedLine& line);

// The cell of grid column c: A and B the previous row's columns c-1 and c
// (previous[0], previous[1]), C the current row's column c, D its column
// c-1 (current[0]); a cell whose C did not land is never drawn.  It draws
// any cell; the fast paths leave it those they do not lay out themselves
// (large, at the screen's edges, off it, with a corner unset, or in a
// smaller clip window).  A fill is clipped to `clip`.
void DrawCellInGeneral(const ScreenPoint* previous, const ScreenPoint* current, ScreenPoint c,
                       const ClipWindow& clip);

// The same rules on a picture larger than the screen: a fill reaches
// `widen` pixels beyond its corners (1 on the screen), and each pixel of a
// shaded line is a square `dot` pixels wide (1 on the screen), both clipped
// to `clip`.
struct CellCanvas {
  Canvas canvas;
  ClipWindow clip;
  int16_t widenX, widenY;
  int16_t dotX, dotY;
};
void DrawCellInGeneral(const CellCanvas& target, const ScreenPoint* previous,
                       const ScreenPoint* current, ScreenPoint c);

}  // namespace fl
