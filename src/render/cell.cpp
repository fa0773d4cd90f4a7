#include "render/cell.h"

#include <cmath>
#include <utility>

#include "gfx/screen.h"
#include "render/cell_fill.h"

namespace fl {

void SwapCorners(Point2& p, Point2& q) { std::swap(p, q); }

void SortCorners(Point2 corners[4]) {
  uint32_t packed[4];
  for (int i = 0; i < 4; ++i) packed[i] = cell_fill::Pack(ScreenPoint{corners[i].x, corners[i].y, 0});
  cell_fill::SortByY(packed[0], packed[1], packed[2], packed[3]);
  for (int i = 0; i < 4; ++i)
    corners[i] = Point2{static_cast<int16_t>(cell_fill::X(packed[i])), static_cast<int16_t>(cell_fill::Y(packed[i]))};
}

void DrawCell(ScreenPoint a, ScreenPoint b, ScreenPoint c, ScreenPoint d) { cell_fill::DrawCellInline(a, b, c, d); }

namespace cell_fill {

void DrawCellInGeneral(ScreenPoint a, ScreenPoint b, ScreenPoint c, ScreenPoint d) {
  uint32_t q1 = Pack(a), q2 = Pack(b), q3 = Pack(c), q4 = Pack(d);
  SortByY(q1, q2, q3, q4);
  if (X(q1) > X(q2)) std::swap(q1, q2);
  if (X(q3) < X(q4)) std::swap(q3, q4);
  const Point2 p1{static_cast<int16_t>(X(q1)), static_cast<int16_t>(Y(q1))};
  const Point2 p2{static_cast<int16_t>(X(q2)), static_cast<int16_t>(Y(q2))};
  const Point2 p3{static_cast<int16_t>(X(q3)), static_cast<int16_t>(Y(q3))};
  const Point2 p4{static_cast<int16_t>(X(q4)), static_cast<int16_t>(Y(q4))};

  if (a.x != kUnsetCoord && b.x != kUnsetCoord && d.x != kUnsetCoord) {
    // One pixel outward on every side, so neighbouring cells overlap.
    const auto colour = static_cast<uint8_t>((a.colour + b.colour + c.colour + d.colour) / 4);
    const auto onScreen = [](Point2 p) {
      return static_cast<uint16_t>(p.x) < kScreenWidth && static_cast<uint16_t>(p.y) < kScreenHeight;
    };
    if (onScreen(p1) && onScreen(p2) && onScreen(p3) && onScreen(p4) && FullClipWindow())
      FillCell(p1.x - 1, p1.y - 1, p2.x + 1, p2.y - 1, p3.x + 1, p3.y + 1, p4.x - 1, p4.y + 1, colour);
    else
      FillQuad(static_cast<int16_t>(p1.x - 1), static_cast<int16_t>(p1.y - 1), static_cast<int16_t>(p2.x + 1),
               static_cast<int16_t>(p2.y - 1), static_cast<int16_t>(p3.x + 1), static_cast<int16_t>(p3.y + 1),
               static_cast<int16_t>(p4.x - 1), static_cast<int16_t>(p4.y + 1), colour);
    return;
  }

  // A corner is missing: at most a shaded line along the lower pair, from
  // beside position 3 to position 4, in C's colour running to D's. An unset
  // corner of the lower pair always ends last.
  if (p4.x == kUnsetCoord) return;
  const int32_t dx = p4.x - p3.x;
  const int32_t dy = p4.y - p3.y;
  if (dx == 0 && dy == 0) return;
  const int32_t dc = int32_t{d.colour} - int32_t{c.colour};
  // In 64 bits: corners far apart would overflow 32.
  int32_t n = static_cast<int32_t>(std::sqrt(static_cast<double>(int64_t{dx} * dx + int64_t{dy} * dy)));
  if (n == 0) n = 1;
  const double stepX = static_cast<double>(dx) / n;
  const double stepY = static_cast<double>(dy) / n;
  const double stepC = static_cast<double>(dc) / n;
  // Position 3 itself is not plotted; the last pixel is position 4 exactly.
  for (int32_t i = 1; i <= n; ++i)
    PutPixel(static_cast<uint16_t>(p3.x + NearestInt(i * stepX)), static_cast<uint16_t>(p3.y + NearestInt(i * stepY)),
             static_cast<uint8_t>(c.colour + NearestInt(i * stepC)));
}

}  // namespace cell_fill
}  // namespace fl
