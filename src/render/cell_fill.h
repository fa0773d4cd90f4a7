// Internal to the renderer: DrawCell's body, inlined into the row loop, and
// the fill it uses for cells on the screen.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "gfx/fill_quad.h"
#include "gfx/screen.h"
#include "render/cell.h"
#include "render/renderer.h"

namespace fl::cell_fill {

// Corners on the screen, widened by one pixel, lie in rows -1..200, so an
// edge spans at most 201 rows.
constexpr int kMaxEdgeRows = kScreenHeight + 1;

// floor(a / n) == (a * kReciprocal[n]) >> 32 whenever a * n < 2^32: the
// reciprocal errs by less than 2^-32, which moves a / n by less than 1 / n,
// never across the next whole number.  Edges of on-screen cells stay far
// inside that (a <= 201 * 321, n <= 201), so every quotient is exact.
inline constexpr auto kReciprocal = [] {
  std::array<uint64_t, kMaxEdgeRows + 1> r{};
  for (uint64_t n = 1; n < r.size(); ++n) r[n] = (uint64_t{1} << 32) / n + 1;
  return r;
}();

[[gnu::always_inline]] inline int ClampToScreen(int x) {
  return x < 0 ? 0 : (x > kScreenWidth - 1 ? kScreenWidth - 1 : x);
}

// x of the edge from (xs, ys) to (xe, ye) in rows first..last, written to
// out[row - top]: xs + (y - ys) * (xe - xs) / (ye - ys), truncated toward
// the start corner, then clamped.  ys != ye whenever the range is not
// empty.
[[gnu::always_inline]] inline void EdgeRows(int16_t* out, int top, int first, int last, int xs, int ys,
                                            int xe, int ye) {
  if (first > last) return;
  const int dx = xe - xs;
  const int negative = dx < 0 ? -1 : 0;
  const uint64_t run = static_cast<uint64_t>(dx < 0 ? -dx : dx);
  const uint64_t reciprocal = kReciprocal[ye > ys ? ye - ys : ys - ye];
  for (int y = first; y <= last; ++y) {
    const uint64_t t = static_cast<uint64_t>(y > ys ? y - ys : ys - y);
    const int q = static_cast<int>((t * run * reciprocal) >> 32);
    out[y - top] = static_cast<int16_t>(ClampToScreen(xs + ((q ^ negative) - negative)));
  }
}

// Paints one row from x = left to x = right, both included (left <= right):
// the bytes a span of byte and word stores leaves, in fewer, wider stores.
[[gnu::always_inline]] inline void Span(uint8_t* p, unsigned count, uint8_t colour) {
  const uint64_t fill = colour * 0x0101010101010101ull;
  if (count >= 8) {
    uint8_t* const last = p + count - 8;
    for (; p < last; p += 8) std::memcpy(p, &fill, 8);
    std::memcpy(last, &fill, 8);
  } else if (count >= 4) {
    std::memcpy(p, &fill, 4);
    std::memcpy(p + count - 4, &fill, 4);
  } else if (count >= 2) {
    std::memcpy(p, &fill, 2);
    std::memcpy(p + count - 2, &fill, 2);
  } else {
    *p = colour;
  }
}

// FillQuad of a cell whose corners are all on the screen, in the full clip
// window, after DrawCell's ordering and widening: corners 1 and 2 lie at
// least two rows above 3 and 4, so edge 2-3 runs down and edge 4-1 up.
// The last edge to write a row decides it, and at the rows where one edge
// hands over to the next both give the shared corner's x; so each side of a
// row is read from the one edge that reaches it last:
//   left (upward and flat edges):  1-2 above y1, 4-1 on y1..y4, 3-4 below y4
//   right (downward edges):        1-2 above y2, 2-3 on y2..y3, 3-4 below y3
[[gnu::always_inline]] inline void FillCell(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4,
                                            uint8_t colour) {
  const int top = std::max(0, std::min(y1, y2));
  const int bottom = std::min(kScreenHeight - 1, std::max(y3, y4));
  int16_t left[kMaxEdgeRows + 1];
  int16_t right[kMaxEdgeRows + 1];
  EdgeRows(left, top, top, std::min(y1 - 1, bottom), x1, y1, x2, y2);
  EdgeRows(left, top, std::max(y1, top), std::min(y4, bottom), x4, y4, x1, y1);
  EdgeRows(left, top, std::max(y4 + 1, top), bottom, x3, y3, x4, y4);
  EdgeRows(right, top, top, std::min(y2 - 1, bottom), x1, y1, x2, y2);
  EdgeRows(right, top, std::max(y2, top), std::min(y3, bottom), x2, y2, x3, y3);
  EdgeRows(right, top, std::max(y3 + 1, top), bottom, x3, y3, x4, y4);

  uint8_t* row = DisplayMemory + kScreenWidth * top;
  for (int i = 0; i <= bottom - top; ++i, row += kScreenWidth) {
    int l = left[i], r = right[i];
    if (l > r) std::swap(l, r);
    Span(row + l, static_cast<unsigned>(r - l + 1), colour);
  }
}

// The selection sort of DrawCell, in registers.  Each pass picks the first
// smallest y (strict comparisons) and exchanges it into place; exchanging a
// position with itself changes nothing, so the "if m differs" tests fall
// away.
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

  if (c2.y > c3.y) std::swap(c2, c3);
}

inline bool OnScreen(Point2 p) {
  return static_cast<uint16_t>(p.x) < kScreenWidth && static_cast<uint16_t>(p.y) < kScreenHeight;
}

inline bool FullClipWindow() {
  return gClipWindow.xmin == 0 && gClipWindow.xmax == kScreenWidth - 1 && gClipWindow.ymin == 0 &&
         gClipWindow.ymax == kScreenHeight - 1;
}

// The shaded line of a cell with a corner missing; rare, kept out of line.
void DrawLine(Point2 from, Point2 to, uint8_t fromColour, uint8_t toColour);

[[gnu::always_inline]] inline void DrawCellInline(ScreenPoint a, ScreenPoint b, ScreenPoint c, ScreenPoint d) {
  Point2 p1{a.x, a.y}, p2{b.x, b.y}, p3{c.x, c.y}, p4{d.x, d.y};
  SortByY(p1, p2, p3, p4);
  // Top pair left to right, bottom pair right to left: a loop around the
  // cell. An unset corner of the bottom pair always ends last.
  if (p1.x > p2.x) std::swap(p1, p2);
  if (p3.x < p4.x) std::swap(p3, p4);

  if (a.x != kUnsetCoord && b.x != kUnsetCoord && d.x != kUnsetCoord) [[likely]] {
    // One pixel outward on every side, so neighbouring cells overlap.
    const auto colour = static_cast<uint8_t>((a.colour + b.colour + c.colour + d.colour) / 4);
    if (OnScreen(p1) && OnScreen(p2) && OnScreen(p3) && OnScreen(p4) && FullClipWindow()) [[likely]] {
      FillCell(p1.x - 1, p1.y - 1, p2.x + 1, p2.y - 1, p3.x + 1, p3.y + 1, p4.x - 1, p4.y + 1, colour);
    } else {
      FillQuad(static_cast<int16_t>(p1.x - 1), static_cast<int16_t>(p1.y - 1),
               static_cast<int16_t>(p2.x + 1), static_cast<int16_t>(p2.y - 1),
               static_cast<int16_t>(p3.x + 1), static_cast<int16_t>(p3.y + 1),
               static_cast<int16_t>(p4.x - 1), static_cast<int16_t>(p4.y + 1), colour);
    }
    return;
  }

  // A corner is missing: at most a shaded line along the lower pair, from
  // beside position 3 to position 4, in C's colour running to D's.
  if (p4.x == kUnsetCoord) return;
  DrawLine(p3, p4, c.colour, d.colour);
}

}  // namespace fl::cell_fill
