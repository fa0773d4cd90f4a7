// One edge of a filled quadrilateral, walked row by row: at t rows from its
// start corner (xs, ys), an edge to (xe, ye) lies at xs + trunc(t * dx / n),
// dx = xe - xs and n = |ye - ys|.  The division is a multiplication by
// m = floor(2^kShift / n) + 1 and a shift: m exceeds 2^kShift / n by at most
// 1, which adds less than a / 2^kShift to the quotient of a = t * |dx|, so
// while a stays below 2^kShift / n the sum never reaches the next whole
// number.  Where dx is negative the signed product t * dx * m gets a bias of
// 2^kShift - 1, so that the shift (which rounds down) truncates toward zero.
// Every fill of the program walks its edges with this one type, on scalars
// or on lanes of the compiler's vectors alike: Lanes holds x, Wide the
// product.  The painter of the last cell first walks the same edges on
// 16-bit lanes, where this product does not fit: ShortEdge, below, divides
// its own way to the same x.
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

namespace fl {

template <int kShift>
constexpr uint64_t EdgeReciprocal(uint64_t n) {
  return (uint64_t{1} << kShift) / n + 1;
}

// m for the edge heights up to kHeights, so that no fill divides.
template <int kShift, int kHeights>
inline constexpr auto kEdgeReciprocals = [] {
  std::array<uint64_t, kHeights + 1> m{};
  for (uint64_t n = 1; n <= kHeights; ++n) m[n] = EdgeReciprocal<kShift>(n);
  return m;
}();

// Whether every a = t * |dx| up to `most` divides exactly by every height
// up to `heights` with this shift: with a = q n + r, the excess a (m n -
// 2^shift) / (n 2^shift) must keep r / n below 1 even for r = n - 1.
constexpr bool EdgeDivisionIsExact(int shift, uint64_t most, uint64_t heights) {
  for (uint64_t n = 1; n <= heights; ++n) {
    const uint64_t excess = ((uint64_t{1} << shift) / n + 1) * n - (uint64_t{1} << shift);
    if (most * excess >= (uint64_t{1} << shift)) return false;
  }
  return true;
}

template <int kShift, class Lanes, class Wide>
struct Edge {
  Lanes xs;      // the start corner's x
  Wide perRow;   // dx * m
  Wide bias;     // 2^kShift - 1 where dx is negative, so that the shift truncates toward 0
  Wide product;  // t * perRow + bias for the next row walked
  Wide step;     // perRow, or -perRow for an edge walked against t

  // x at t rows along the edge, for any t it spans.
  [[gnu::always_inline]] Lanes At(const Wide& t) const {
    return xs + static_cast<Lanes>((t * perRow + bias) >> kShift);
  }
  // x on the next row walked, then on to the row after.
  [[gnu::always_inline]] Lanes Next() {
    const Lanes x = xs + static_cast<Lanes>(product >> kShift);
    product += step;
    return x;
  }
};

// From the start corner's x, dx, m for the edge's height, the first row's t,
// the walk's direction (1 with growing t, -1 against it) and where dx is
// negative (true, or all bits set in a lane).  Wide is signed.
template <int kShift, class Lanes, class Wide, class Mask>
[[gnu::always_inline]] inline Edge<kShift, Lanes, Wide> MakeEdge(const Lanes& xs, const Wide& dx,
                                                                 const Wide& m, const Wide& t,
                                                                 const Wide& direction,
                                                                 const Mask& negative) {
  const Wide perRow = dx * m, one = Wide{} + 1;
  const Wide bias = negative ? (one << kShift) - one : Wide{};
  return Edge<kShift, Lanes, Wide>{xs, perRow, bias, t * perRow + bias, direction * perRow};
}

// The painter of the last cell first (render/reverse_rows.h) holds 16 rows
// in a vector of 16-bit lanes (with AVX2; 32-bit lanes would hold 8), and
// there no product of Edge fits: an exact m for its edges (a = t |dx| up
// to 2^16, heights up to 201) needs 24 bits of shift.  So on those lanes an
// edge carries a itself from row to row, modulo 2^16 (exact on every row
// it spans), and divides by the 16-bit m' = floor(2^16 / n) (65535 for n =
// 1): the high half h of a m' falls short of q = floor(a / n) by at most
// a / 2^16 < 1, so the rest a - h n is below 2n, within 16 signed bits,
// and one comparison, whether it is still n or more, makes q exact.  x is
// xs + q, negated where dx is: Edge's xs + trunc(t dx / n) on every edge
// between corners of the screen, widened by a pixel (tests/gfx/edge_test.cpp
// holds the two to each other).
constexpr int32_t kShortEdgeHeightMost = 201;
constexpr int32_t kShortEdgeDividendMost = kShortEdgeHeightMost * 321;
static_assert(kShortEdgeDividendMost < 65536 && 2 * kShortEdgeHeightMost < 32768);
inline constexpr auto kShortEdgeReciprocals = [] {
  std::array<uint16_t, 257> m{};
  m[1] = 65535;
  for (uint32_t n = 2; n <= 256; ++n) m[n] = static_cast<uint16_t>(65536 / n);
  return m;
}();

// A comparison's result with all bits set where it holds: a lane mask is
// one already, a bool becomes -1.
template <class Mask>
[[gnu::always_inline]] constexpr auto AllBitsWhere(const Mask& holds) {
  if constexpr (std::is_same_v<Mask, bool>)
    return -static_cast<int>(holds);
  else
    return holds;
}

// Lanes and Unsigned are 16 bits wide, a scalar or lanes of a vector.
// Lanes whose rows the edge does not span hold anything.
template <class Lanes, class Unsigned>
struct ShortEdge {
  Unsigned dividend;    // t |dx| on the lanes' rows
  Unsigned advance;     // what steps dividend on to the next rows walked
  Unsigned height;      // n
  Unsigned reciprocal;  // m'
  Unsigned leftward;    // all bits set where dx is negative
  Lanes base;           // xs + 1, less 1 where dx is negative (see At)

  // x on the lanes' rows, from the high half of dividend * reciprocal
  // (each instruction set has its own way to take it): q - 1 is h, less 1
  // where the rest is below n, and x is xs + 1 + (q - 1), or xs + ~(q - 1)
  // where dx is negative, whence base.
  [[gnu::always_inline]] Lanes At(const Unsigned& high) const {
    const Unsigned rest = (Unsigned)(dividend - high * height);
    const Unsigned less = (Unsigned)(high + (Unsigned)AllBitsWhere((Lanes)height > (Lanes)rest));
    return (Lanes)(base + (Lanes)(less ^ leftward));
  }
  [[gnu::always_inline]] void Advance() { dividend += advance; }
};

}  // namespace fl
