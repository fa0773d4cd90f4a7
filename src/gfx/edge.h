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
// product.
#pragma once

#include <array>
#include <cstdint>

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

}  // namespace fl
