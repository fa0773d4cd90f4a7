#include "render/cell.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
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

namespace {

// The screen: fills widened by a pixel, the line in single pixels.
struct ScreenCells {
  const ClipWindow& clip;
  static constexpr int16_t widen = 1;
  void Fill(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3, int16_t x4,
            int16_t y4, uint8_t colour) const {
    FillQuad(clip, x1, y1, x2, y2, x3, y3, x4, y4, colour);
  }
  void Plot(int32_t x, int32_t y, uint8_t colour) const {
    PutPixel(static_cast<uint16_t>(x), static_cast<uint16_t>(y), colour);
  }
};

struct CanvasCells {
  const CellCanvas& target;
  int16_t widen = target.widen;
  void Fill(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3, int16_t x4,
            int16_t y4, uint8_t colour) const {
    FillQuad(target.canvas, target.clip, x1, y1, x2, y2, x3, y3, x4, y4, colour);
  }
  void Plot(int32_t x, int32_t y, uint8_t colour) const {
    const ClipWindow& clip = target.clip;
    const int32_t left = std::max<int32_t>(clip.xmin, x - (target.dot - 1) / 2);
    const int32_t right = std::min<int32_t>(clip.xmax, x - (target.dot - 1) / 2 + target.dot - 1);
    const int32_t top = std::max<int32_t>(clip.ymin, y - (target.dot - 1) / 2);
    const int32_t bottom = std::min<int32_t>(clip.ymax, y - (target.dot - 1) / 2 + target.dot - 1);
    for (int32_t row = top; row <= bottom; ++row)
      for (int32_t column = left; column <= right; ++column)
        target.canvas.pixels[static_cast<ptrdiff_t>(target.canvas.width) * row + column] = colour;
  }
};

template <class Target>
void DrawCellOn(const Target& target, const ScreenPoint* previous, const ScreenPoint* current,
                ScreenPoint c) {
  const ScreenPoint a = previous[0], b = previous[1], d = current[0];
  Point2 corners[4] = {{a.x, a.y}, {b.x, b.y}, {c.x, c.y}, {d.x, d.y}};
  SortCorners(corners);
  Point2 &p1 = corners[0], &p2 = corners[1], &p3 = corners[2], &p4 = corners[3];
  // Top pair left to right, bottom pair right to left: a loop around the
  // cell. An unset corner of the bottom pair always ends last.
  if (p1.x > p2.x) SwapCorners(p1, p2);
  if (p3.x < p4.x) SwapCorners(p3, p4);

  if (a.x != kUnsetCoord && b.x != kUnsetCoord && d.x != kUnsetCoord) {
    // Outward on every side, so neighbouring cells overlap.
    const int colour = (a.colour + b.colour + c.colour + d.colour) / 4;
    const int16_t w = target.widen;
    target.Fill(static_cast<int16_t>(p1.x - w), static_cast<int16_t>(p1.y - w),
                static_cast<int16_t>(p2.x + w), static_cast<int16_t>(p2.y - w),
                static_cast<int16_t>(p3.x + w), static_cast<int16_t>(p3.y + w),
                static_cast<int16_t>(p4.x - w), static_cast<int16_t>(p4.y + w),
                static_cast<uint8_t>(colour));
    return;
  }

  // A corner is missing: at most a shaded line along the lower pair, from
  // beside position 3 to position 4, in C's colour running to D's.
  ShadedLine line;
  if (p4.x == kUnsetCoord || !MakeShadedLine(p3, p4, c, d, line)) return;
  for (int32_t i = 1; i <= line.n; ++i)
    target.Plot(static_cast<uint16_t>(p3.x + NearestInt(i * line.stepX)),
                static_cast<uint16_t>(p3.y + NearestInt(i * line.stepY)),
                static_cast<uint8_t>(c.colour + NearestInt(i * line.stepC)));
}

}  // namespace

void DrawCellInGeneral(const ScreenPoint* previous, const ScreenPoint* current, ScreenPoint c,
                       const ClipWindow& clip) {
  DrawCellOn(ScreenCells{clip}, previous, current, c);
}

void DrawCellInGeneral(const CellCanvas& target, const ScreenPoint* previous,
                       const ScreenPoint* current, ScreenPoint c) {
  DrawCellOn(CanvasCells{target}, previous, current, c);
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
