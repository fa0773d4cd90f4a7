/*
 * Draws a grid cell from four projected corners, either as a filled quadrilateral or, when a
 * corner is unset, as at most a shaded line. The corners are first put in fill order and the
 * colour worked out; one template then applies the same rules to two targets, the screen and a
 * larger canvas, which differ only in how far a fill is widened and how a pixel is plotted.
 * Nothing is kept between cells.
 */
#include "render/cell.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "gfx/fill_quad.h"
#include "gfx/screen.h"
#include "render/cell_rules.h"

namespace fl {

void SortCorners(Point2 corners[4]) {
  cell_rules::Corners<int16_t> c;
  for (int k = 0; k < 4; ++k) c.x[k] = corners[k].x, c.y[k] = corners[k].y;
  cell_rules::SortByY(c);
  for (int k = 0; k < 4; ++k) corners[k] = Point2{c.x[k], c.y[k]};
}

OrderedCell OrderCell(ScreenPoint a, ScreenPoint b, ScreenPoint c, ScreenPoint d) {
  OrderedCell cell{
      {{a.x, b.x, c.x, d.x}, {a.y, b.y, c.y, d.y}},
      static_cast<uint8_t>(cell_rules::CellColour<int>(a.colour, b.colour, c.colour, d.colour))};
  cell_rules::OrderCorners(cell.corners);
  return cell;
}

namespace {

// The screen: fills widened by a pixel, the line in single pixels.
struct ScreenCells {
  const ClipWindow& clip;
  static constexpr int16_t widenX = cell_rules::kScreenWiden, widenY = widenX;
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
  // These read target, so it must stay declared before them.
  int16_t widenX = target.widenX, widenY = target.widenY;
  void Fill(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3, int16_t x4,
            int16_t y4, uint8_t colour) const {
    FillQuad(target.canvas, target.clip, x1, y1, x2, y2, x3, y3, x4, y4, colour);
  }
  void Plot(int32_t x, int32_t y, uint8_t colour) const {
    const ClipWindow& clip = target.clip;
    // The square is centred on x, with the odd pixel of an even width to the right: dotX 3 covers
    // x-1..x+1, dotX 4 covers x-1..x+2. Outside the clip window left passes right, or top passes
    // bottom, and the loops do not run.
    const int32_t left = std::max<int32_t>(clip.xmin, x - (target.dotX - 1) / 2);
    const int32_t right = std::min<int32_t>(clip.xmax, x - (target.dotX - 1) / 2 + target.dotX - 1);
    const int32_t top = std::max<int32_t>(clip.ymin, y - (target.dotY - 1) / 2);
    const int32_t bottom =
        std::min<int32_t>(clip.ymax, y - (target.dotY - 1) / 2 + target.dotY - 1);
    for (int32_t row = top; row <= bottom; ++row)
      for (int32_t column = left; column <= right; ++column)
        target.canvas.pixels[static_cast<ptrdiff_t>(target.canvas.width) * row + column] = colour;
  }
};

// Target supplies widenX, widenY, Fill and Plot, bound at compile time.
template <class Target>
void DrawCellOn(const Target& target, const ScreenPoint* previous, const ScreenPoint* current,
                ScreenPoint c) {
  const ScreenPoint a = previous[0], b = previous[1], d = current[0];
  OrderedCell cell = OrderCell(a, b, c, d);
  cell_rules::Corners<int16_t>& q = cell.corners;
  if (a.x != kUnsetCoord && b.x != kUnsetCoord && d.x != kUnsetCoord) {
    // Only a fill is widened; the line below needs the corners where they were projected.
    cell_rules::Widen(q, target.widenX, target.widenY);
    target.Fill(q.x[0], q.y[0], q.x[1], q.y[1], q.x[2], q.y[2], q.x[3], q.y[3], cell.colour);
    return;
  }

  // A corner is missing: at most a shaded line along the lower pair, from
  // beside position 3 to position 4, in C's colour running to D's.
  const Point2 p3{q.x[2], q.y[2]}, p4{q.x[3], q.y[3]};
  ShadedLine line;
  // Ordering may have moved any corner to position 4, so the test is on p4 and not on D. The line
  // is filled in only when MakeShadedLine succeeds.
  if (p4.x == kUnsetCoord || !MakeShadedLine(p3, p4, c, d, line)) return;
  // Each pixel is worked out from p3 afresh, so rounding errors do not add up along the line.
  for (int32_t i = 1; i <= line.n; ++i)
    target.Plot(static_cast<uint16_t>(p3.x + NearestInt(i * line.stepX)),
                static_cast<uint16_t>(p3.y + NearestInt(i * line.stepY)),
                static_cast<uint8_t>(c.colour + NearestInt(i * line.stepC)));
}

}  // namespace

void DrawCellInGeneral(const ScreenPoint* previous, const ScreenPoint* current, ScreenPoint c,
                       const ClipWindow& clip) {
  // The target only refers to clip, which is enough because it lives no longer than this call.
  DrawCellOn(ScreenCells{clip}, previous, current, c);
}

void DrawCellInGeneral(const CellCanvas& target, const ScreenPoint* previous,
                       const ScreenPoint* current, ScreenPoint c) {
  DrawCellOn(CanvasCells{target}, previous, current, c);
}

// n is the whole part of the distance between the points. From (10, 50) to (14, 53) it is 5, with
// steps 0.8 and 0.6, so pixel 1 lies at (11, 51) and pixel 5 at p4.
bool MakeShadedLine(Point2 p3, Point2 p4, ScreenPoint c, ScreenPoint d, ShadedLine& line) {
  const int32_t dx = p4.x - p3.x;
  const int32_t dy = p4.y - p3.y;
  if (dx == 0 && dy == 0) return false;
  // Signed, so a line may also run to a lower colour: 30 to 20 gives -10.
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
