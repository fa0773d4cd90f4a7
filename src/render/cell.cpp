#include "render/cell.h"

#include <cmath>
#include <utility>

#include "gfx/fill_quad.h"
#include "gfx/screen.h"
#include "render/corner_sort.h"

namespace fl {

void SwapCorners(Point2& p, Point2& q) { std::swap(p, q); }

void SortCorners(Point2 corners[4]) {
  // The selection sort's moves follow from how the y values compare, pair
  // by pair; its table gives them without a branch.
  const int y0 = corners[0].y, y1 = corners[1].y, y2 = corners[2].y, y3 = corners[3].y;
  const unsigned pattern = (y0 > y1) | (y0 > y2) << 1 | (y0 > y3) << 2 | (y1 > y2) << 3 |
                           (y1 > y3) << 4 | (y2 > y3) << 5 | (y0 < y1) << 6 | (y0 < y2) << 7 |
                           (y0 < y3) << 8 | (y1 < y2) << 9 | (y1 < y3) << 10 | (y2 < y3) << 11;
  const unsigned order = kCornerSortOrder[pattern];
  const Point2 in[4] = {corners[0], corners[1], corners[2], corners[3]};
  for (int k = 0; k < 4; ++k) corners[k] = in[order >> (2 * k) & 3];
}

void DrawCellInGeneral(const ScreenPoint* previous, const ScreenPoint* current, ScreenPoint c,
                       const ClipWindow& clip) {
  const ScreenPoint a = previous[0], b = previous[1], d = current[0];
  Point2 corners[4] = {{a.x, a.y}, {b.x, b.y}, {c.x, c.y}, {d.x, d.y}};
  SortCorners(corners);
  Point2 &p1 = corners[0], &p2 = corners[1], &p3 = corners[2], &p4 = corners[3];
  // Top pair left to right, bottom pair right to left: a loop around the
  // cell. An unset corner of the bottom pair always ends last.
  if (p1.x > p2.x) SwapCorners(p1, p2);
  if (p3.x < p4.x) SwapCorners(p3, p4);

  if (a.x != kUnsetCoord && b.x != kUnsetCoord && d.x != kUnsetCoord) {
    // One pixel outward on every side, so neighbouring cells overlap.
    const int colour = (a.colour + b.colour + c.colour + d.colour) / 4;
    FillQuad(clip, static_cast<int16_t>(p1.x - 1), static_cast<int16_t>(p1.y - 1),
             static_cast<int16_t>(p2.x + 1), static_cast<int16_t>(p2.y - 1),
             static_cast<int16_t>(p3.x + 1), static_cast<int16_t>(p3.y + 1),
             static_cast<int16_t>(p4.x - 1), static_cast<int16_t>(p4.y + 1),
             static_cast<uint8_t>(colour));
    return;
  }

  // A corner is missing: at most a shaded line along the lower pair, from
  // beside position 3 to position 4, in C's colour running to D's.
  ShadedLine line;
  if (p4.x == kUnsetCoord || !MakeShadedLine(p3, p4, c, d, line)) return;
  for (int32_t i = 1; i <= line.n; ++i)
    PutPixel(static_cast<uint16_t>(p3.x + NearestInt(i * line.stepX)),
             static_cast<uint16_t>(p3.y + NearestInt(i * line.stepY)),
             static_cast<uint8_t>(c.colour + NearestInt(i * line.stepC)));
}

bool MakeShadedLine(Point2 p3, Point2 p4, ScreenPoint c, ScreenPoint d, ShadedLine& line) {
  const int32_t dx = p4.x - p3.x;
  const int32_t dy = p4.y - p3.y;
  if (dx == 0 && dy == 0) return false;
  const int32_t dc = int32_t{d.colour} - int32_t{c.colour};
  // In 64 bits: corners far apart would overflow 32.
  int32_t n =
      static_cast<int32_t>(std::sqrt(static_cast<double>(int64_t{dx} * dx + int64_t{dy} * dy)));
  if (n == 0) n = 1;
  line = ShadedLine{n, static_cast<double>(dx) / n, static_cast<double>(dy) / n,
                    static_cast<double>(dc) / n};
  return true;
}

}  // namespace fl
