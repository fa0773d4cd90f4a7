#include "render/cell.h"

#include <cmath>
#include <utility>

#include "gfx/screen.h"
#include "render/cell_fill.h"

namespace fl {

void SwapCorners(Point2& p, Point2& q) { std::swap(p, q); }

void SortCorners(Point2 corners[4]) { cell_fill::SortByY(corners[0], corners[1], corners[2], corners[3]); }

void DrawCell(ScreenPoint a, ScreenPoint b, ScreenPoint c, ScreenPoint d) { cell_fill::DrawCellInline(a, b, c, d); }

namespace cell_fill {

void DrawLine(Point2 from, Point2 to, uint8_t fromColour, uint8_t toColour) {
  const int32_t dx = to.x - from.x;
  const int32_t dy = to.y - from.y;
  if (dx == 0 && dy == 0) return;
  const int32_t dc = int32_t{toColour} - int32_t{fromColour};
  // In 64 bits: corners far apart would overflow 32.
  int32_t n = static_cast<int32_t>(std::sqrt(static_cast<double>(int64_t{dx} * dx + int64_t{dy} * dy)));
  if (n == 0) n = 1;
  const double stepX = static_cast<double>(dx) / n;
  const double stepY = static_cast<double>(dy) / n;
  const double stepC = static_cast<double>(dc) / n;
  // The start pixel itself is not plotted; the last is the end exactly.
  for (int32_t i = 1; i <= n; ++i)
    PutPixel(static_cast<uint16_t>(from.x + NearestInt(i * stepX)),
             static_cast<uint16_t>(from.y + NearestInt(i * stepY)),
             static_cast<uint8_t>(fromColour + NearestInt(i * stepC)));
}

}  // namespace cell_fill
}  // namespace fl
