#include "gfx/fill_quad.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "gfx/edge.h"
#include "gfx/screen.h"
#include "gfx/span.h"

namespace fl {

namespace {

int32_t ClampX(const ClipWindow& clip, int32_t x) {
  if (x <= clip.xmin) return clip.xmin;
  if (x >= clip.xmax) return clip.xmax;
  return x;
}

// Corners are 16-bit, so t * |dx| < 2^32 and heights < 2^16: 48 bits of
// shift divide exactly, on a 128-bit product.  Heights of quads on the
// screen come from a table, taller ones divide once.
constexpr int kEdgeShift = 48;
constexpr uint32_t kTabledHeights = 256;
static_assert(EdgeDivisionIsExact(kEdgeShift, uint64_t{1} << 32, 65535));
using QuadEdge = Edge<kEdgeShift, int32_t, __int128>;

// Writes the edge's x for every row it crosses within top..bottom. Column 1
// takes edges walked down the screen, column 0 those walked up or flat.
// Rows go in the order of growing t, so that each takes one addition, and
// none waits on a division.
void WalkEdge(const ClipWindow& clip, int16_t (*span)[2], int32_t xs, int32_t ys, int32_t xe,
              int32_t ye, int32_t top, int32_t bottom) {
  if (ys == ye) {
    if (top <= ys && ys <= bottom) span[ys][0] = static_cast<int16_t>(ClampX(clip, xs));
    return;
  }
  const int column = ys < ye ? 1 : 0;
  const int32_t first = std::max(top, std::min(ys, ye));
  const int32_t last = std::min(bottom, std::max(ys, ye));
  if (first > last) return;

  // Down the screen for an edge walked down, up it for one walked up.
  const int32_t step = ys < ye ? 1 : -1;
  int32_t y = ys < ye ? first : last;
  const int32_t rows = last - first + 1;
  const auto height = static_cast<uint32_t>(std::abs(ye - ys));
  const uint64_t m = height <= kTabledHeights ? kEdgeReciprocals<kEdgeShift, kTabledHeights>[height]
                                              : EdgeReciprocal<kEdgeShift>(height);
  using Wide = __int128;
  QuadEdge edge =
      MakeEdge<kEdgeShift>(xs, Wide{xe - xs}, Wide{m}, Wide{std::abs(y - ys)}, Wide{1}, xe < xs);

  // The edge's x stays between its corners' x: clamp only when one of them
  // is outside the window.
  if (std::min(xs, xe) >= clip.xmin && std::max(xs, xe) <= clip.xmax) {
    for (int32_t i = 0; i < rows; ++i, y += step)
      span[y][column] = static_cast<int16_t>(edge.Next());
  } else {
    for (int32_t i = 0; i < rows; ++i, y += step)
      span[y][column] = static_cast<int16_t>(ClampX(clip, edge.Next()));
  }
}

// Rows top..bottom of the quad through `paint(x1, x2, y)`, the span table
// holding at least clip.ymax + 1 rows.
template <class Paint>
[[gnu::always_inline]] inline void FillQuadRows(const ClipWindow& clip, int16_t (*spanTable)[2],
                                                int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                                                int16_t x3, int16_t y3, int16_t x4, int16_t y4,
                                                const Paint& paint) {
  const int32_t minY = std::min({y1, y2, y3, y4});
  const int32_t maxY = std::max({y1, y2, y3, y4});
  const int32_t top = std::max<int32_t>(clip.ymin, minY);
  const int32_t bottom = std::min<int32_t>(clip.ymax, maxY);
  if (top > clip.ymax || bottom < clip.ymin) return;

  if (minY == maxY) {
    // Flattened onto one row no edge runs downward, so column 1 would be
    // stale: paint from the least to the greatest corner instead.
    const int32_t least = std::min({x1, x2, x3, x4});
    const int32_t greatest = std::max({x1, x2, x3, x4});
    paint(static_cast<int16_t>(ClampX(clip, least)), static_cast<int16_t>(ClampX(clip, greatest)),
          top);
    return;
  }

  WalkEdge(clip, spanTable, x1, y1, x2, y2, top, bottom);
  WalkEdge(clip, spanTable, x2, y2, x3, y3, top, bottom);
  WalkEdge(clip, spanTable, x3, y3, x4, y4, top, bottom);
  WalkEdge(clip, spanTable, x4, y4, x1, y1, top, bottom);

  for (int32_t y = top; y <= bottom; ++y) paint(spanTable[y][0], spanTable[y][1], y);
}

}  // namespace

void FillQuad(const ClipWindow& clip, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3,
              int16_t y3, int16_t x4, int16_t y4, uint8_t colour) {
  // Not cleared: every painted row gets both columns written by the edges.
  int16_t spanTable[kScreenHeight][2];
  FillQuadRows(
      clip, spanTable, x1, y1, x2, y2, x3, y3, x4, y4,
      [colour](int16_t left, int16_t right, int32_t y) { PaintRow(left, right, y, colour); });
}

void FillQuad(const Canvas& canvas, const ClipWindow& clip, int16_t x1, int16_t y1, int16_t x2,
              int16_t y2, int16_t x3, int16_t y3, int16_t x4, int16_t y4, uint8_t colour) {
  int16_t spanTable[kMaxCanvasHeight][2];
  FillQuadRows(clip, spanTable, x1, y1, x2, y2, x3, y3, x4, y4,
               [&canvas, colour](int16_t left, int16_t right, int32_t y) {
                 PaintRowOn(canvas.pixels, canvas.width, canvas.height, left, right, y, colour);
               });
}

}  // namespace fl
