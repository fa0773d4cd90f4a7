// The rules of a cell, written once for every painter: on scalars for one
// cell, on lanes of the compiler's vectors for many at once (the same
// operators act on both, and a comparison gives a bool or a lane mask).
//
// A cell's corners A, B (the previous row's columns c-1, c), C, D (the
// current row's columns c, c-1) are sorted by y, the top pair then put left
// to right and the bottom pair right to left, a loop around the cell; a
// fill reaches one pixel beyond each corner, outward, so that neighbouring
// cells overlap; it is painted in the average of the four colours.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

namespace fl::cell_rules {

#define FL_RULE [[gnu::always_inline]] inline

// Lanes of a where `mask` is set, else of b.
template <class M, class V>
FL_RULE V Pick(const M& mask, const V& a, const V& b) {
  return mask ? a : b;
}

// Positions 0..3 of a cell's corners, each an x and a y.
template <class L>
struct Corners {
  L x[4], y[4];
};

template <class L>
struct LaneOf {
  using type = L;
};
template <class L>
requires requires(L v) { v[0]; }
struct LaneOf<L> {
  using type = std::remove_cvref_t<decltype(std::declval<L>()[0])>;
};

// v in every lane.
template <class L>
FL_RULE L Splat(int v) {
  if constexpr (std::is_arithmetic_v<L>) {
    return static_cast<L>(v);
  } else {
    L r;
#pragma GCC unroll 32
    for (unsigned k = 0; k < sizeof r / sizeof r[0]; ++k)
      r[k] = static_cast<typename LaneOf<L>::type>(v);
    return r;
  }
}

// One pass of the selection sort: the first least y of positions i..3
// (strict comparisons) exchanged into position i.
template <int i, class L>
FL_RULE void SelectLeast(Corners<L>& c) {
  L lx = c.x[i], ly = c.y[i], m = Splat<L>(i);
  if constexpr (i < 1) {
    const auto less = c.y[1] < ly;
    lx = Pick(less, c.x[1], lx), ly = Pick(less, c.y[1], ly), m = Pick(less, Splat<L>(1), m);
  }
  if constexpr (i < 2) {
    const auto less = c.y[2] < ly;
    lx = Pick(less, c.x[2], lx), ly = Pick(less, c.y[2], ly), m = Pick(less, Splat<L>(2), m);
  }
  {
    const auto less = c.y[3] < ly;
    lx = Pick(less, c.x[3], lx), ly = Pick(less, c.y[3], ly), m = Pick(less, Splat<L>(3), m);
  }
  if constexpr (i < 1) {
    const auto here = m == Splat<L>(1);
    c.x[1] = Pick(here, c.x[i], c.x[1]), c.y[1] = Pick(here, c.y[i], c.y[1]);
  }
  if constexpr (i < 2) {
    const auto here = m == Splat<L>(2);
    c.x[2] = Pick(here, c.x[i], c.x[2]), c.y[2] = Pick(here, c.y[i], c.y[2]);
  }
  {
    const auto here = m == Splat<L>(3);
    c.x[3] = Pick(here, c.x[i], c.x[3]), c.y[3] = Pick(here, c.y[i], c.y[3]);
  }
  c.x[i] = lx, c.y[i] = ly;
}

// The selection sort by ascending y: each pass takes the first least y of
// the positions left and exchanges it into place.
template <class L>
FL_RULE void SortByY(Corners<L>& c) {
  SelectLeast<0>(c);
  SelectLeast<1>(c);
  SelectLeast<2>(c);
}

// Exchanges positions i and j where `mask` is set.
template <class M, class L>
FL_RULE void SwapWhere(const M& mask, Corners<L>& c, int i, int j) {
  const L x = c.x[i], y = c.y[i];
  c.x[i] = Pick(mask, c.x[j], x), c.y[i] = Pick(mask, c.y[j], y);
  c.x[j] = Pick(mask, x, c.x[j]), c.y[j] = Pick(mask, y, c.y[j]);
}

// Sorted, then the top pair left to right and the bottom pair right to
// left: corners 1..4 of the fill.  An unset corner of the bottom pair (its
// x the least there is) always ends last.
template <class L>
FL_RULE void OrderCorners(Corners<L>& c) {
  SortByY(c);
  SwapWhere(c.x[0] > c.x[1], c, 0, 1);
  SwapWhere(c.x[2] < c.x[3], c, 2, 3);
}

// How far a fill on the screen reaches past its corners.
inline constexpr int16_t kScreenWiden = 1;

// Each ordered corner `across` and `down` pixels outward (or `widen` both
// ways): 1 up-left, 2 up-right, 3 down-right, 4 down-left.
template <class L>
FL_RULE void Widen(Corners<L>& c, const L& across, const L& down) {
  c.x[0] -= across, c.y[0] -= down;
  c.x[1] += across, c.y[1] -= down;
  c.x[2] += across, c.y[2] += down;
  c.x[3] -= across, c.y[3] += down;
}
template <class L>
FL_RULE void Widen(Corners<L>& c, const L& widen) {
  Widen(c, widen, widen);
}

// The fill's colour from the corners' colours (each 0..255).  The sum is
// never negative, so a shift divides it; WebAssembly has no vector division
// and would divide lane by lane.
template <class L>
FL_RULE L CellColour(const L& a, const L& b, const L& c, const L& d) {
  return (a + b + c + d) >> 2;
}

#undef FL_RULE

}  // namespace fl::cell_rules
