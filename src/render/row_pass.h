// Internal to the renderer: the whole picture, one grid row at a time, on
// vectors.  A row is projected four columns at a time (doubles) and its
// cells are laid out sixteen at a time (16-bit lanes), then painted one by
// one in column order.  Every lane does what portable_rows.cpp and
// DrawCellInGeneral do for its own point or cell, with the same double
// operations in the same order, so the pictures are the same bit for bit.
// It is written with the compiler's vector types and a few AVX2
// instructions, and used where the processor has AVX2: everything is
// inlined into the renderer's AVX2 entry point.  Built for x86 only; elsewhere the renderer draws
// without it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "gfx/screen.h"
#include "gfx/span.h"
#include "render/cell.h"
#include "render/render_storage.h"
#include "render/reverse_paint.h"
#include "render/screen_point.h"
#include "render/view_state.h"
#include "render/view_terms.h"
#include "terrain/heightmap.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define FL_ROW_PASS_AVX2 1
#endif

#if defined(FL_ROW_PASS_AVX2)

namespace fl::row_pass {

// Every function here is built for AVX2 and inlined into the renderer's
// AVX2 entry point; none is called from code built for less.
#define FL_INLINE [[gnu::always_inline, gnu::target("avx2")]] inline

typedef int16_t I16 __attribute__((vector_size(32)));
typedef uint16_t U16 __attribute__((vector_size(32)));
typedef double F64 __attribute__((vector_size(32)));
typedef int64_t I64 __attribute__((vector_size(32)));

constexpr int kCells = 16;  // cells per vector
constexpr int kPoints = 4;  // points per vector

template <class V>
FL_INLINE V Load(const void* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class V>
FL_INLINE void Store(void* p, const V& v) {
  std::memcpy(p, &v, sizeof v);
}
template <class V>
using Lane = std::remove_cvref_t<decltype(std::declval<V>()[0])>;
template <class V>
FL_INLINE V Splat(Lane<V> s) {
  V v{};
#pragma GCC unroll 16
  for (unsigned i = 0; i < sizeof v / sizeof s; ++i) v[i] = s;
  return v;
}
// Lanes of a where the mask is set, else of b.
template <class V, class M>
FL_INLINE V Select(const M& mask, const V& a, const V& b) {
  return mask ? a : b;
}
FL_INLINE I16 Min(const I16& a, const I16& b) { return a < b ? a : b; }
FL_INLINE I16 Max(const I16& a, const I16& b) { return a > b ? a : b; }
FL_INLINE I16 Abs(const I16& a) { return a < 0 ? -a : a; }

// The conversions the projection needs, where the compiler's own for
// these vector types are slow: with AVX2 they are single instructions.
FL_INLINE F64 TruncAvx2(const F64& v) {
  return (F64)_mm256_round_pd((__m256d)v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
}
FL_INLINE F64 BytesToDoublesAvx2(const uint8_t* p) {
  int32_t four;
  std::memcpy(&four, p, 4);
  return (F64)_mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(four)));
}
FL_INLINE void StoreWholeAvx2(int16_t* p, const F64& v) {
  const __m128i i32 = _mm256_cvttpd_epi32((__m256d)v);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packs_epi32(i32, i32));
}
FL_INLINE I16 WidenBytesAvx2(const uint8_t* p) {
  return (I16)_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// NearestInt on four lanes, as whole doubles: halves away from zero.  Only
// positions on the screen matter, and the store that follows saturates:
// NaN and anything beyond 32 bits become -2^31 there, and everything
// beyond 16 bits the 16-bit limits, all far off the screen.
FL_INLINE F64 NearestAvx2(const F64& v) {
  const F64 one = Splat<F64>(1.0);
  const F64 whole = TruncAvx2(v);
  const F64 fraction = v - whole;  // exact
  return whole + (F64)((I64)one & (fraction >= 0.5)) - (F64)((I64)one & (fraction <= -0.5));
}

using Row = PointRow;

struct View : ViewTerms {
  alignas(32) double columnX[kGridSize];  // column - 100, by column - 1
};

// The projection of columns 1..200 of a grid row: `out` gets each
// landed point, or x unset with y and colour as `stale` holds them.  The
// arithmetic on doubles comes first, for the whole row; then the positions
// are tested and stored, sixteen at a time.
template <bool kAboutX, bool kAboutY, bool kAboutZ>
FL_INLINE void ProjectRow(const View& v, const uint8_t* heights, int row, const Row& stale,
                          Row& out) {
  constexpr int kPadded = 208;  // whole runs of 16
  alignas(32) int16_t screenX[kPadded], screenY[kPadded];
  alignas(32) uint8_t bytes[kPadded];
  std::memcpy(bytes, heights, kGridSize);
  // Past the last column: off the screen, so never landed.
  for (int i = kGridSize; i < kPadded; ++i) screenX[i] = -1, screenY[i] = -1, bytes[i] = 0;

  const F64 z = Splat<F64>(static_cast<double>(row - 100));
  for (int i = 0; i < kGridSize; i += kPoints) {
    // gridHeight / 2.0, as the height byte - 127 halved.
    const F64 y = (BytesToDoublesAvx2(bytes + i) - 127.0) / 2.0;
    const F64 x = Load<F64>(v.columnX + i);
    // About x: new y = c y - s z, new z = s y + c z.
    F64 y1 = y, z1 = z;
    if constexpr (kAboutX) {
      y1 = v.c1 * y - v.s1 * z;
      z1 = v.s1 * y + v.c1 * z;
    }
    // About y: new x = c x + s z, new z = c z - s x.
    F64 x2 = x, z2 = z1;
    if constexpr (kAboutY) {
      x2 = v.c2 * x + v.s2 * z1;
      z2 = v.c2 * z1 - v.s2 * x;
    }
    // About z: new x = c x - s y, new y = s x + c y.
    F64 x3 = x2, y3 = y1;
    if constexpr (kAboutZ) {
      x3 = v.c3 * x2 - v.s3 * y1;
      y3 = v.s3 * x2 + v.c3 * y1;
    }
    const F64 xEye = x3 - v.eyeX;
    const F64 yEye = y3 - v.eyeY;
    const F64 depth = (z2 - v.eyeZ) + v.d;
    const F64 magnitude = (F64)((I64)depth & Splat<I64>(INT64_MAX));
    const F64 divisor = Select(magnitude > kDepthEpsilon, depth, Splat<F64>(kDepthEpsilon));
    const F64 scale = v.d / divisor;
    StoreWholeAvx2(screenX + i, NearestAvx2(xEye * scale) + 160.0);
    StoreWholeAvx2(screenY + i, 100.0 - NearestAvx2(yEye * scale));
  }

  for (int i = 0; i < kPadded; i += kCells) {
    const int column = i + 1;
    const I16 sx = Load<I16>(screenX + i), sy = Load<I16>(screenY + i);
    const I16 landed = ((U16)sx <= 319) & ((U16)sy <= 199);
    Store(out.x + column, Select(landed, sx, Splat<I16>(kUnsetCoord)));
    Store(out.y + column, Select(landed, sy, Load<I16>(stale.y + column)));
    Store(out.colour + column,
          Select(landed, WidenBytesAvx2(bytes + i), Load<I16>(stale.colour + column)));
  }
}

// A run of 16 cells laid out for painting.  A small cell has its corners
// inside the screen (1..318, 1..198), no more than 5 columns and 5 rows
// apart: widened it spans 3..8 rows, each at most 8 pixels wide.  Row i of
// such a cell starts at DisplayMemory + start[i] and runs on for extra[i]
// pixels; rows past its last repeat the last one.  A narrow cell (5 rows
// or fewer, up to 4 pixels each, at most two of them single pixels, and a
// second row of two or more) is painted with two word stores a row, at
// first[i] and last[i], both inside the row or, for a single pixel,
// inside the second row; and two byte stores at pixel[0] and pixel[1],
// the single pixels or else a pixel of the first row.  A wide cell is
// painted row by row from start and extra.
enum : int16_t { kNoCell, kNarrowCell, kWideCell, kOtherCell };
struct Run {
  alignas(32) uint16_t start[8][kCells];
  alignas(32) uint16_t first[8][kCells];
  alignas(32) uint16_t last[8][kCells];
  alignas(32) uint16_t pixel[2][kCells];
  alignas(32) int16_t extra[8][kCells];
  alignas(32) int16_t rows[kCells];
  alignas(32) uint16_t fill[kCells];  // the colour in both bytes
  alignas(32) int16_t kind[kCells];
};

// ceil(512 / n) for edge heights n = 1..7: floor(a / n) = (a * m) >> 9
// for every a up to 49 (7 rows times 7 columns), as the error m * n - 512
// is below n and a * (n - 1) stays below 512; and a * m stays below 2^15.
constexpr int16_t kEdgeScale[8] = {0, 512, 256, 171, 128, 103, 86, 74};
constexpr bool EdgeScaleIsExact() {
  for (int n = 1; n <= 7; ++n)
    for (int a = 0; a <= 49; ++a) {
      const int m = kEdgeScale[n];
      // Up and down: trunc(-a / n) from the negative product, biased.
      if ((a * m) >> 9 != a / n || (-a * m + 511) >> 9 != -(a / n) || a * m + 511 >= 1 << 15)
        return false;
    }
  return true;
}
static_assert(EdgeScaleIsExact());

// The scale of an edge n rows high, as a byte shuffle: low bytes of the
// scales at 0..7, high bytes at 8..15, in both halves.
FL_INLINE I16 EdgeScaleAvx2(const I16& n) {
  constexpr auto lo = [](int k) { return static_cast<char>(kEdgeScale[k] & 0xFF); };
  constexpr auto hi = [](int k) { return static_cast<char>(kEdgeScale[k] >> 8); };
  const __m256i table =
      _mm256_setr_epi8(lo(0), lo(1), lo(2), lo(3), lo(4), lo(5), lo(6), lo(7), hi(0), hi(1), hi(2),
                       hi(3), hi(4), hi(5), hi(6), hi(7), lo(0), lo(1), lo(2), lo(3), lo(4), lo(5),
                       lo(6), lo(7), hi(0), hi(1), hi(2), hi(3), hi(4), hi(5), hi(6), hi(7));
  return (I16)_mm256_shuffle_epi8(table, (__m256i)(n * 0x0101 + 0x0800));
}

// One edge of a small cell's FillQuad, from its start corner: x at row y is
// xs + trunc(t * dx / n) for the t = |y - ys| rows of the n it spans, that
// is xs + ((t * dx * scale + bias) >> 9), arithmetic, with the bias 511 when
// dx is negative so that the shift truncates toward zero.  t grows or
// shrinks by one a row, so the product does by a fixed step.  Rows beyond
// the edge give garbage, which the caller never picks.
struct Edge {
  I16 product, step, xs;
};
FL_INLINE Edge MakeEdge(const I16& xs, const I16& ys, const I16& xe, const I16& ye,
                        const I16& top) {
  const I16 dx = xe - xs, dy = ye - ys;
  const I16 scaled = dx * EdgeScaleAvx2(Abs(dy));
  // +1 down the screen, -1 up it: t at the top row, and its step.
  const I16 direction = (dy < 0) - (dy > 0);
  const I16 bias = (dx < 0) & 511;
  return Edge{(top - ys) * direction * scaled + bias, direction * scaled, xs};
}
// x on the edge's next row.
FL_INLINE I16 NextEdgeX(Edge& e) {
  const I16 x = e.xs + (e.product >> 9);
  e.product += e.step;
  return x;
}

// Whether any lane of a mask is set.
FL_INLINE bool AnyLane(const I16& mask) {
  uint64_t part[4];
  std::memcpy(part, &mask, sizeof part);
  return (part[0] | part[1] | part[2] | part[3]) != 0;
}

FL_INLINE void SwapWhere(const I16& mask, I16& xa, I16& ya, I16& xb, I16& yb) {
  const I16 fx = (xa ^ xb) & mask, fy = (ya ^ yb) & mask;
  xa ^= fx, xb ^= fx, ya ^= fy, yb ^= fy;
}

// DrawCellInGeneral's work up to the painting for the cells of columns first ..
// first + 15: A, B from `above`, C, D from `here`.
template <class Between>
FL_INLINE void LayOutRun(const Row& above, const Row& here, int first, bool fullWindow, Run& run,
                         const Between& between) {
  I16 x0 = Load<I16>(above.x + first - 1), y0 = Load<I16>(above.y + first - 1);  // A
  I16 x1 = Load<I16>(above.x + first), y1 = Load<I16>(above.y + first);          // B
  I16 x2 = Load<I16>(here.x + first), y2 = Load<I16>(here.y + first);            // C
  I16 x3 = Load<I16>(here.x + first - 1), y3 = Load<I16>(here.y + first - 1);    // D

  const I16 landed = x2 != kUnsetCoord;
  const I16 leastX = Min(Min(x0, x1), Min(x2, x3)), mostX = Max(Max(x0, x1), Max(x2, x3));
  const I16 leastY = Min(Min(y0, y1), Min(y2, y3)), mostY = Max(Max(y0, y1), Max(y2, y3));
  // An unset corner (x = -32767) fails the first test.
  I16 small = (leastX > 0) & (mostX < Splat<I16>(kScreenWidth - 1)) & (leastY > 0) &
              (mostY < Splat<I16>(kScreenHeight - 1));
  small &= ((U16)mostX - (U16)leastX < 6) & ((U16)mostY - (U16)leastY < 6);
  if (!fullWindow) small = Splat<I16>(0);
  const I16 colour = (Load<I16>(above.colour + first - 1) + Load<I16>(above.colour + first) +
                      Load<I16>(here.colour + first) + Load<I16>(here.colour + first - 1)) >>
                     2;
  Store(run.fill, colour * 0x0101);

  between(0);

  // The selection sort by y, strict comparisons: each pass takes the first
  // least y and exchanges it into place.
  {
    I16 lx = x0, ly = y0, m = Splat<I16>(0);
    I16 less = y1 < ly;
    lx = Select(less, x1, lx), ly = Select(less, y1, ly), m = Select(less, Splat<I16>(1), m);
    less = y2 < ly;
    lx = Select(less, x2, lx), ly = Select(less, y2, ly), m = Select(less, Splat<I16>(2), m);
    less = y3 < ly;
    lx = Select(less, x3, lx), ly = Select(less, y3, ly), m = Select(less, Splat<I16>(3), m);
    I16 at = m == 1;
    x1 = Select(at, x0, x1), y1 = Select(at, y0, y1);
    at = m == 2;
    x2 = Select(at, x0, x2), y2 = Select(at, y0, y2);
    at = m == 3;
    x3 = Select(at, x0, x3), y3 = Select(at, y0, y3);
    x0 = lx, y0 = ly;
  }
  {
    I16 lx = x1, ly = y1, m = Splat<I16>(1);
    I16 less = y2 < ly;
    lx = Select(less, x2, lx), ly = Select(less, y2, ly), m = Select(less, Splat<I16>(2), m);
    less = y3 < ly;
    lx = Select(less, x3, lx), ly = Select(less, y3, ly), m = Select(less, Splat<I16>(3), m);
    I16 at = m == 2;
    x2 = Select(at, x1, x2), y2 = Select(at, y1, y2);
    at = m == 3;
    x3 = Select(at, x1, x3), y3 = Select(at, y1, y3);
    x1 = lx, y1 = ly;
  }
  SwapWhere(y2 > y3, x2, y2, x3, y3);
  // Top pair left to right, bottom pair right to left.
  SwapWhere(x0 > x1, x0, y0, x1, y1);
  SwapWhere(x2 < x3, x2, y2, x3, y3);

  between(1);

  // One pixel outward on every side: FillQuad's corners 1..4.
  const I16 qx1 = x0 - 1, qy1 = y0 - 1, qx2 = x1 + 1, qy2 = y1 - 1;
  const I16 qx3 = x2 + 1, qy3 = y2 + 1, qx4 = x3 - 1, qy4 = y3 + 1;
  const I16 top = Min(qy1, qy2);
  const I16 rows = Max(qy3, qy4) - top + 1;
  Store(run.rows, rows);

  // Corners 1 and 2 lie at least two rows above 3 and 4, so edge 2-3 runs
  // down the screen and 4-1 up it, and each side of a row is the x of the
  // last edge that writes it in FillQuad:
  //   left (upward and flat edges):  1-2 above y1, 4-1 on y1..y4, 3-4 below y4
  //   right (downward edges):        1-2 above y2, 2-3 on y2..y3, 3-4 below y3
  Edge e12 = MakeEdge(qx1, qy1, qx2, qy2, top), e23 = MakeEdge(qx2, qy2, qx3, qy3, top);
  Edge e34 = MakeEdge(qx3, qy3, qx4, qy4, top), e41 = MakeEdge(qx4, qy4, qx1, qy1, top);
  between(2);
  const U16 rowStart = (U16)top * Splat<U16>(kScreenWidth);
  I16 wide = rows > 5;
  // Rows past the 5th only for a cell that has them, and it is wide.
  const bool deep = AnyLane(wide);
  U16 start, donorFirst, donorLast, pixelFirst, pixelLast, firstRowStart;
  I16 extra, firstRowExtra, singles = Splat<I16>(0);
#pragma GCC unroll 8
  for (int16_t i = 0; i < 8; ++i) {
    if (i >= 5 && !deep) break;
    const I16 y = top + Splat<I16>(i);
    const I16 a = NextEdgeX(e12), b = NextEdgeX(e23), c = NextEdgeX(e34), d = NextEdgeX(e41);
    const I16 left = Select(y < qy1, a, Select(y <= qy4, d, c));
    const I16 right = Select(y < qy2, a, Select(y <= qy3, b, c));
    const I16 from = Min(left, right);
    const U16 startHere =
        rowStart + Splat<U16>(static_cast<uint16_t>(kScreenWidth * i)) + (U16)from;
    const I16 extraHere = Max(left, right) - from;
    const I16 inside = i < 3 ? Splat<I16>(-1) : Splat<I16>(i) < rows;
    if (i < 3) {
      start = startHere, extra = extraHere;
    } else {
      start = Select(inside, startHere, start), extra = Select(inside, extraHere, extra);
    }
    Store(run.start[i], start);
    Store(run.extra[i], extra);
    if (i >= 5) continue;
    wide |= extra >= 4;
    // A single-pixel row sends its word stores to the cell's second row:
    // the first row's go there once it is known.  Its pixel takes one of
    // the cell's two byte stores, which otherwise repeat a pixel of the
    // first row.
    const I16 several = extra > 0;
    const I16 single = ~several & inside;
    if (i == 0) pixelFirst = start, pixelLast = start, firstRowStart = start, firstRowExtra = extra;
    pixelFirst = Select(single & (singles == 0), start, pixelFirst);
    pixelLast = Select(single, start, pixelLast);
    singles -= single;
    if (i == 1) {
      wide |= ~several;
      donorFirst = start, donorLast = start + (U16)extra - 1;
      const I16 firstRowSeveral = firstRowExtra > 0;
      Store(run.first[0], Select(firstRowSeveral, firstRowStart, donorFirst));
      Store(run.last[0],
            Select(firstRowSeveral, firstRowStart + (U16)firstRowExtra - 1, donorLast));
    }
    if (i >= 1) {
      Store(run.first[i], Select(several, start, donorFirst));
      Store(run.last[i], Select(several, start + (U16)extra - 1, donorLast));
    }
    if (i < 5) between(3 + i);
  }
  wide |= singles > 2;
  Store(run.pixel[0], pixelFirst);
  Store(run.pixel[1], pixelLast);
  Store(run.kind, Select(small, Select(wide, Splat<I16>(kWideCell), Splat<I16>(kNarrowCell)),
                         Select(landed, Splat<I16>(kOtherCell), Splat<I16>(kNoCell))));
}

// Cells begin .. end - 1 of a run, those of them in the grid.
FL_INLINE void PaintRun(const Row& above, const Row& here, int first, const Run& run, int begin,
                        int end, const ClipWindow& clip) {
  end = std::min(end, kGridSize + 1 - first);
  uint8_t* const screen = DisplayMemory;
  for (int k = begin; k < end; ++k) {
    const uint16_t fill = run.fill[k];
    if (run.kind[k] == kNarrowCell) {
      // 3 to 5 rows: the 4th and 5th repeat the last when there are fewer.
      screen[run.pixel[0][k]] = static_cast<uint8_t>(fill);
      screen[run.pixel[1][k]] = static_cast<uint8_t>(fill);
#pragma GCC unroll 5
      for (int i = 0; i < 5; ++i) {
        std::memcpy(screen + run.first[i][k], &fill, 2);
        std::memcpy(screen + run.last[i][k], &fill, 2);
      }
    } else if (run.kind[k] == kWideCell) {
      for (int i = 0; i < run.rows[k]; ++i)
        PaintShortSpan(screen + run.start[i][k], run.extra[i][k] + 1u,
                       fill * 0x0001000100010001ull);
    } else if (run.kind[k] == kOtherCell) {
      const int c = first + k;
      const auto point = [](const Row& r, int column) {
        return ScreenPoint{r.x[column], r.y[column], static_cast<uint8_t>(r.colour[column])};
      };
      const ScreenPoint previous[2] = {point(above, c - 1), point(above, c)};
      const ScreenPoint current[1] = {point(here, c - 1)};
      DrawCellInGeneral(previous, current, point(here, c), clip);
    }
  }
}

// The row buffers as lanes: the render's starting state in, its end state
// out.
inline void LoadRow(const RowBuffer& buffer, Row& row) {
  for (int i = 0; i < kRowSpan; ++i) {
    const bool entry = i >= 1 && i <= kGridSize;
    row.x[i] = entry ? buffer.entry[i].x : kUnsetCoord;
    row.y[i] = entry ? buffer.entry[i].y : 0;
    row.colour[i] = entry ? buffer.entry[i].colour : 0;
  }
}

// How far each point of a row lies from the one above it, across and down
// the screen, summed.
FL_INLINE I16 RowRise(const Row& above, const Row& here) {
  I16 rise = Splat<I16>(0);
  for (int i = 0; i < kRowSpan; i += kCells) {
    // Across an unset x the difference wraps: as unsigned it is large.
    const U16 across = (U16)Abs(Load<I16>(here.x + i) - Load<I16>(above.x + i));
    const I16 down = Abs(Load<I16>(here.y + i) - Load<I16>(above.y + i));
    rise += Min(down + (I16)(across < kScreenWidth ? across : Splat<U16>(kScreenWidth)),
                Splat<I16>(kScreenHeight));
  }
  return rise;
}

template <bool kAboutX, bool kAboutY, bool kAboutZ>
FL_INLINE void RenderRows(const View& v, const Heightmap& map, ViewState& view,
                          const ClipWindow& clip) {
  // Every row is projected first, and the frame's cells then painted in
  // order or, when they are tall, from the last (reverse_paint.h).
  ProjectedFrame& frame = view.projectedFrame;
  Row startingCurrent;
  LoadRow(view.currentRow, startingCurrent);
  LoadRow(view.previousRow, frame.rows[kGridSize + 1]);
  // The current row keeps the y and colour of unset entries from the row
  // before: only the first row reads them from the current row buffer.
  const Row* stale = &startingCurrent;
  I16 rise = Splat<I16>(0);
  int64_t totalRise = 0;
  for (int row = kGridSize; row >= 1; --row) {
    ProjectRow<kAboutX, kAboutY, kAboutZ>(v, map.rowCells(row), row, *stale, frame.rows[row]);
    // A lane gains at most 14 times 200 a row and is emptied every 8 rows.
    rise += RowRise(frame.rows[row + 1], frame.rows[row]);
    if (row % 8 == 1) {
      for (int i = 0; i < kCells; ++i) totalRise += static_cast<uint16_t>(rise[i]);
      rise = Splat<I16>(0);
    }
    stale = &frame.rows[row];
  }
  const bool fullWindow = CoversScreen(clip);
  if (ChoosePaintOrder(view.paintOrder, totalRise) == PaintOrder::kLastToFirst) {
    PaintCellsLastFirst(frame, view.coverage, clip);
  } else {
    // Laying out is arithmetic and painting is stores: each run is painted
    // a few cells at a time while the next is laid out, so that the
    // processor does both at once.
    Run runs[2];
    for (int row = kGridSize; row >= 1; --row) {
      const Row& above = frame.rows[row + 1];
      const Row& here = frame.rows[row];
      const Run* laidOut = nullptr;
      int laidOutFirst = 0;
      for (int first = 2, r = 0; first <= kGridSize; first += kCells, ++r) {
        Run& run = runs[r & 1];
        // Two cells at each of the layout's eight stages.
        const auto paintSome = [&](int stage) __attribute__((always_inline, target("avx2"))) {
          if (laidOut != nullptr)
            PaintRun(above, here, laidOutFirst, *laidOut, 2 * stage, 2 * stage + 2, clip);
        };
        LayOutRun(above, here, first, fullWindow, run, paintSome);
        laidOut = &run;
        laidOutFirst = first;
      }
      PaintRun(above, here, laidOutFirst, *laidOut, 0, kCells, clip);
    }
  }
  // Both buffers end holding row 1; entries past the grid's columns are
  // copied from the current row on every row.
  const Row& last = frame.rows[1];
  for (int i = 1; i <= kGridSize; ++i) {
    const ScreenPoint p{last.x[i], last.y[i], static_cast<uint8_t>(last.colour[i])};
    view.currentRow.entry[i] = p;
    view.previousRow.entry[i] = p;
  }
  std::copy(view.currentRow.entry.begin() + kGridSize + 1, view.currentRow.entry.end(),
            view.previousRow.entry.begin() + kGridSize + 1);
}

FL_INLINE void RenderInView(const View& v, const Heightmap& map, ViewState& view,
                            const ClipWindow& clip, int steps) {
  switch (steps) {
    case 0: RenderRows<false, false, false>(v, map, view, clip); break;
    case 1: RenderRows<false, false, true>(v, map, view, clip); break;
    case 2: RenderRows<false, true, false>(v, map, view, clip); break;
    case 3: RenderRows<false, true, true>(v, map, view, clip); break;
    case 4: RenderRows<true, false, false>(v, map, view, clip); break;
    case 5: RenderRows<true, false, true>(v, map, view, clip); break;
    case 6: RenderRows<true, true, false>(v, map, view, clip); break;
    case 7: RenderRows<true, true, true>(v, map, view, clip); break;
  }
}

#undef FL_INLINE

}  // namespace fl::row_pass

#endif  // FL_ROW_PASS_AVX2
