// Internal to the renderer: DrawCell's body, inlined into the row loop, and
// the fill it uses for cells on the screen.
#pragma once

#include <algorithm>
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

// Paints count bytes from p, count >= 1: the bytes a span of byte and word
// stores leaves, in fewer, wider stores.  Spans of up to 8 bytes, nearly
// all of them, take no branch: a store that does not fit the span goes to a
// scratch word instead.
[[gnu::always_inline]] inline void Span(uint8_t* p, unsigned count, uint8_t colour) {
  const uint64_t fill = colour * 0x0101010101010101ull;
  if (count > 8) [[unlikely]] {
    uint8_t* const last = p + count - 8;
    for (; p < last; p += 8) std::memcpy(p, &fill, 8);
    std::memcpy(last, &fill, 8);
    return;
  }
  static uint64_t scratch;
  uint8_t* const sink = reinterpret_cast<uint8_t*>(&scratch);
  p[0] = colour;
  p[count - 1] = colour;
  std::memcpy(count >= 2 ? p : sink, &fill, 2);
  std::memcpy(count >= 4 ? p : sink, &fill, 4);
  std::memcpy(count >= 4 ? p + count - 4 : sink, &fill, 4);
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

// FillCell above, for cells small enough to fit a fixed frame: at most 8
// rows, and no edge 8 or more columns across.  Nearly every cell of a
// picture is such a cell.
constexpr int kFrameRows = 8;
constexpr int kFrameRun = 8;

// Lane k of a forward entry holds trunc(k * dx / n), the x offset from an
// edge's start corner k rows along it, for an edge n rows high (n = 0: the
// start corner alone).  A reversed entry holds the same lanes in the
// opposite order, for an edge walked up the screen from its start; a
// far-end entry holds trunc((n - k) * dx / n), for rows counted from the
// edge's end corner.  Lanes past the edge's end hold an x of the edge's
// own corners, so that they stay inside the cell.
struct EdgeSteps {
  int16_t lane[kFrameRows];
};
enum EdgeWalk { kForward, kReversed, kFromEnd };
inline constexpr auto kEdgeSteps = [] {
  std::array<std::array<std::array<EdgeSteps, kFrameRows>, 2 * kFrameRun>, 3> t{};
  for (int dx = -kFrameRun; dx < kFrameRun; ++dx)
    for (int n = 0; n < kFrameRows; ++n)
      for (int k = 0; k < kFrameRows; ++k) {
        const auto q = [&](int rows) { return static_cast<int16_t>(n == 0 ? 0 : rows * dx / n); };
        t[kForward][dx + kFrameRun][n].lane[k] = q(std::min(k, n));
        t[kReversed][dx + kFrameRun][n].lane[kFrameRows - 1 - k] = q(std::min(k, n));
        t[kFromEnd][dx + kFrameRun][n].lane[k] = q(std::max(n - k, 0));
      }
  return t;
}();

// Writes 8 rows of an edge from its start corner's x into a frame column.
[[gnu::always_inline]] inline void FrameEdge(int16_t* out, const EdgeSteps& steps, int xs) {
  for (int k = 0; k < kFrameRows; ++k) out[k] = static_cast<int16_t>(steps.lane[k] + xs);
}

[[gnu::always_inline]] inline const EdgeSteps& Steps(int walk, int dx, int n) {
  return kEdgeSteps[walk][dx + kFrameRun][n];
}

// FillCell for a small cell whose widened corners lie inside the screen (no
// clamping, no clipping).  Each edge writes a whole frame of 8 rows at once,
// in an order where every row of the cell is written last by the edge that
// decides it in FillCell: 4-1 on the left, then 1-2 (on the left when it
// runs up, else on the right), then 2-3 on the right, then 3-4 (on the left
// when it runs up, else on the right).  Rows an edge writes past its own
// end lie outside the cell or are written again by a later edge, and where
// two edges meet they agree on the corner's x.
[[gnu::always_inline]] inline void FillSmallCell(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4,
                                                 uint8_t colour) {
  const int top = std::min(y1, y2);
  const int rows = std::max(y3, y4) - top + 1;
  // Frame row 8 is the cell's top row; the margins take the spill.
  int16_t left[3 * kFrameRows], right[3 * kFrameRows];
  int16_t* const leftTop = left + kFrameRows - top;
  int16_t* const rightTop = right + kFrameRows - top;
  FrameEdge(leftTop + y4 - (kFrameRows - 1), Steps(kReversed, x1 - x4, y4 - y1), x4);
  const bool up12 = y2 < y1;
  FrameEdge(up12 ? leftTop + y1 - (kFrameRows - 1) : rightTop + y1,
            Steps(up12 ? kReversed : kForward, x2 - x1, up12 ? y1 - y2 : y2 - y1), x1);
  FrameEdge(rightTop + y2, Steps(kForward, x3 - x2, y3 - y2), x2);
  const bool up34 = y3 > y4;
  FrameEdge(up34 ? leftTop + y4 : rightTop + y3, Steps(up34 ? kFromEnd : kForward, x4 - x3, up34 ? y3 - y4 : y4 - y3),
            x3);

  uint8_t* row = DisplayMemory + kScreenWidth * top;
  for (int i = kFrameRows; i < kFrameRows + rows; ++i, row += kScreenWidth) {
    const int l = std::min(left[i], right[i]);
    const int r = std::max(left[i], right[i]);
    Span(row + l, static_cast<unsigned>(r - l + 1), colour);
  }
}

// Corners packed as x in the low and y in the high 16 bits, so that the sort
// moves them as plain integers.
[[gnu::always_inline]] inline uint32_t Pack(ScreenPoint p) {
  return static_cast<uint16_t>(p.x) | static_cast<uint32_t>(static_cast<uint16_t>(p.y)) << 16;
}
[[gnu::always_inline]] inline int X(uint32_t p) { return static_cast<int16_t>(p); }
[[gnu::always_inline]] inline int Y(uint32_t p) { return static_cast<int16_t>(p >> 16); }

// The selection sort of DrawCell.  Each pass picks the first smallest y
// (strict comparisons) and exchanges it into place; exchanging a position
// with itself changes nothing, so the "if m differs" tests fall away, and
// the whole sort is selects rather than branches.
[[gnu::always_inline]] inline void SortByY(uint32_t& c0, uint32_t& c1, uint32_t& c2, uint32_t& c3) {
  uint32_t least = c0;
  int m = 0;
  if (Y(c1) < Y(least)) least = c1, m = 1;
  if (Y(c2) < Y(least)) least = c2, m = 2;
  if (Y(c3) < Y(least)) least = c3, m = 3;
  const uint32_t first = c0;
  c0 = least;
  c1 = m == 1 ? first : c1;
  c2 = m == 2 ? first : c2;
  c3 = m == 3 ? first : c3;

  least = c1;
  m = 1;
  if (Y(c2) < Y(least)) least = c2, m = 2;
  if (Y(c3) < Y(least)) least = c3, m = 3;
  const uint32_t second = c1;
  c1 = least;
  c2 = m == 2 ? second : c2;
  c3 = m == 3 ? second : c3;

  if (Y(c2) > Y(c3)) std::swap(c2, c3);
}

// Corners packed as x in the low and y in the high 16 bits.
[[gnu::always_inline]] inline bool Inside(uint32_t p) {
  return (static_cast<unsigned>(X(p) - 1) < kScreenWidth - 2) & (static_cast<unsigned>(Y(p) - 1) < kScreenHeight - 2);
}
[[gnu::always_inline]] inline bool Narrow(int dx) { return static_cast<unsigned>(dx + kFrameRun) < 2 * kFrameRun; }

// Keys that order packed corners by x, ties by y: ascending for the upper
// pair, and for the lower pair by x descending, ties by y ascending.
[[gnu::always_inline]] inline int32_t UpperKey(uint32_t p) {
  return static_cast<int32_t>(static_cast<uint32_t>(X(p)) << 16 | (static_cast<uint32_t>(Y(p)) ^ 0x8000u) & 0xFFFFu);
}
[[gnu::always_inline]] inline int32_t LowerKey(uint32_t p) {
  return static_cast<int32_t>(static_cast<uint32_t>(X(p)) << 16 | (~static_cast<uint32_t>(Y(p)) ^ 0x8000u) & 0xFFFFu);
}

// The corners 1..4 that DrawCell's sort and swaps give, for a cell that
// will be filled.  What decides them is which two corners the sort puts
// first: each pair is then ordered by x, and on equal x the sort has
// already put the smaller y first (equal x and y are equal corners).  The
// first pick is the first smallest y; it trades places with corner 0, so
// corner 0 competes for the second pick from the first pick's place.  Keys
// of y * 4 + place find both picks with plain minimums.
[[gnu::always_inline]] inline void OrderCorners(const uint32_t (&corner)[4], uint32_t& p1, uint32_t& p2,
                                                uint32_t& p3, uint32_t& p4) {
  int32_t key[4];
  for (int i = 0; i < 4; ++i) key[i] = Y(corner[i]) * 4 + i;
  const int first = std::min(std::min(key[0], key[1]), std::min(key[2], key[3])) & 3;
  key[0] = Y(corner[0]) * 4 + first;
  key[first] = INT32_MAX;
  const int place = std::min(std::min(key[0], key[1]), std::min(key[2], key[3])) & 3;
  const int second = place == first ? 0 : place;
  const unsigned rest = 0xFu ^ (1u << first) ^ (1u << second);
  const uint32_t a = corner[first], b = corner[second];
  const uint32_t c = corner[__builtin_ctz(rest)], d = corner[31 - __builtin_clz(rest)];
  const bool upperSwap = UpperKey(a) > UpperKey(b);
  p1 = upperSwap ? b : a;
  p2 = upperSwap ? a : b;
  const bool lowerSwap = LowerKey(c) < LowerKey(d);
  p3 = lowerSwap ? d : c;
  p4 = lowerSwap ? c : d;
}

inline bool FullClipWindow() {
  return gClipWindow.xmin == 0 && gClipWindow.xmax == kScreenWidth - 1 && gClipWindow.ymin == 0 &&
         gClipWindow.ymax == kScreenHeight - 1;
}

// Every other cell: large, at the screen's edges, off it, with a corner
// unset, or in a smaller clip window.  Kept out of line.
void DrawCellInGeneral(ScreenPoint a, ScreenPoint b, ScreenPoint c, ScreenPoint d);

[[gnu::always_inline]] inline void DrawCellInline(ScreenPoint a, ScreenPoint b, ScreenPoint c, ScreenPoint d) {
  const uint32_t corner[4] = {Pack(a), Pack(b), Pack(c), Pack(d)};
  // Inside the screen (so none unset) and at most kFrameRows rows high.
  const int low = std::min(std::min(Y(corner[0]), Y(corner[1])), std::min(Y(corner[2]), Y(corner[3])));
  const int high = std::max(std::max(Y(corner[0]), Y(corner[1])), std::max(Y(corner[2]), Y(corner[3])));
  if (Inside(corner[0]) & Inside(corner[1]) & Inside(corner[2]) & Inside(corner[3]) &
      (high - low + 3 <= kFrameRows)) [[likely]] {
    uint32_t p1, p2, p3, p4;
    OrderCorners(corner, p1, p2, p3, p4);
    // Top pair left to right, bottom pair right to left, each corner one
    // pixel outward: the widened edges must fit the frame's runs.
    if (Narrow(X(p2) - X(p1) + 2) & Narrow(X(p3) - X(p2)) & Narrow(X(p4) - X(p3) - 2) & Narrow(X(p1) - X(p4)) &
        FullClipWindow()) [[likely]] {
      const auto colour = static_cast<uint8_t>((a.colour + b.colour + c.colour + d.colour) / 4);
      FillSmallCell(X(p1) - 1, Y(p1) - 1, X(p2) + 1, Y(p2) - 1, X(p3) + 1, Y(p3) + 1, X(p4) - 1, Y(p4) + 1,
                    colour);
      return;
    }
  }
  DrawCellInGeneral(a, b, c, d);
}

}  // namespace fl::cell_fill
