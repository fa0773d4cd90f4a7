#include "render/cell.h"

#include <cmath>
#include <utility>

#include "gfx/fill_quad.h"
#include "gfx/screen.h"

namespace fl {

void SwapCorners(Point2& p, Point2& q) { std::swap(p, q); }

namespace {

// The selection sort, kept in registers and inlined into DrawCell. Each
// pass picks the first smallest y (strict comparisons) and exchanges it
// into place; exchanging a position with itself changes nothing, so the
// "if m differs" tests fall away.
[[gnu::always_inline]] inline void SortByY(Point2& c0, Point2& c1, Point2& c2, Point2& c3) {
  int m = 0;
  int16_t least = c0.y;
  if (c1.y < least) m = 1, least = c1.y;
  if (c2.y < least) m = 2, least = c2.y;
  if (c3.y < least) m = 3;
  {
    const Point2 first = c0;
    c0 = m == 1 ? c1 : m == 2 ? c2 : m == 3 ? c3 : c0;
    c1 = m == 1 ? first : c1;
    c2 = m == 2 ? first : c2;
    c3 = m == 3 ? first : c3;
  }

  m = 1;
  least = c1.y;
  if (c2.y < least) m = 2, least = c2.y;
  if (c3.y < least) m = 3;
  {
    const Point2 second = c1;
    c1 = m == 2 ? c2 : m == 3 ? c3 : c1;
    c2 = m == 2 ? second : c2;
    c3 = m == 3 ? second : c3;
  }

  if (c2.y > c3.y) SwapCorners(c2, c3);
}

}  // namespace

void SortCorners(Point2 corners[4]) { SortByY(corners[0], corners[1], corners[2], corners[3]); }

void DrawCell(ScreenPoint a, ScreenPoint b, ScreenPoint c, ScreenPoint d) {
  Point2 p1{a.x, a.y}, p2{b.x, b.y}, p3{c.x, c.y}, p4{d.x, d.y};
  SortByY(p1, p2, p3, p4);
  // Top pair left to right, bottom pair right to left: a loop around the
  // cell. An unset corner of the bottom pair always ends last.
  if (p1.x > p2.x) SwapCorners(p1, p2);
  if (p3.x < p4.x) SwapCorners(p3, p4);

  if (a.x != kUnsetCoord && b.x != kUnsetCoord && d.x != kUnsetCoord) {
    // One pixel outward on every side, so neighbouring cells overlap.
    const int colour = (a.colour + b.colour + c.colour + d.colour) / 4;
    FillQuad(static_cast<int16_t>(p1.x - 1), static_cast<int16_t>(p1.y - 1),
             static_cast<int16_t>(p2.x + 1), static_cast<int16_t>(p2.y - 1),
             static_cast<int16_t>(p3.x + 1), static_cast<int16_t>(p3.y + 1),
             static_cast<int16_t>(p4.x - 1), static_cast<int16_t>(p4.y + 1),
             static_cast<uint8_t>(colour));
    return;
  }

  // A corner is missing: at most a shaded line along the lower pair, from
  // beside position 3 to position 4, in C's colour running to D's.
  if (p4.x == kUnsetCoord) return;
  const int32_t dx = p4.x - p3.x;
  const int32_t dy = p4.y - p3.y;
  if (dx == 0 && dy == 0) return;
  const int32_t dc = int32_t{d.colour} - int32_t{c.colour};
  int32_t n = static_cast<int32_t>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
  if (n == 0) n = 1;
  const double stepX = static_cast<double>(dx) / n;
  const double stepY = static_cast<double>(dy) / n;
  const double stepC = static_cast<double>(dc) / n;
  for (int32_t i = 1; i <= n; ++i)
    PutPixel(static_cast<uint16_t>(p3.x + NearestInt(i * stepX)),
             static_cast<uint16_t>(p3.y + NearestInt(i * stepY)),
             static_cast<uint8_t>(c.colour + NearestInt(i * stepC)));
}

}  // namespace fl
