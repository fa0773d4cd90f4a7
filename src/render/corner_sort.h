// Internal to the renderer: the selection sort of a cell's corners by y,
// and the table that gives its outcome from how the y values compare.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

namespace fl {

// Packed corners: x in the low, y in the high 16 bits.
[[gnu::always_inline]] constexpr int PackedX(uint32_t p) { return static_cast<int16_t>(p); }
[[gnu::always_inline]] constexpr int PackedY(uint32_t p) { return static_cast<int16_t>(p >> 16); }

// The selection sort of the cell drawing.  Each pass picks the first smallest y
// (strict comparisons) and exchanges it into place; exchanging a position
// with itself changes nothing, so the "if m differs" tests fall away.
[[gnu::always_inline]] constexpr void SortByPackedY(uint32_t& c0, uint32_t& c1, uint32_t& c2,
                                                    uint32_t& c3) {
  uint32_t least = c0;
  int m = 0;
  if (PackedY(c1) < PackedY(least)) least = c1, m = 1;
  if (PackedY(c2) < PackedY(least)) least = c2, m = 2;
  if (PackedY(c3) < PackedY(least)) least = c3, m = 3;
  const uint32_t first = c0;
  c0 = least;
  c1 = m == 1 ? first : c1;
  c2 = m == 2 ? first : c2;
  c3 = m == 3 ? first : c3;

  least = c1;
  m = 1;
  if (PackedY(c2) < PackedY(least)) least = c2, m = 2;
  if (PackedY(c3) < PackedY(least)) least = c3, m = 3;
  const uint32_t second = c1;
  c1 = least;
  c2 = m == 2 ? second : c2;
  c3 = m == 3 ? second : c3;

  if (PackedY(c2) > PackedY(c3)) std::swap(c2, c3);
}

// Where the sort puts corners A, B, C, D (numbered 0..3) depends only on
// how their y values compare, pair by pair: (A,B) (A,C) (A,D) (B,C) (B,D)
// (C,D), "greater" in bits 0..5 and "less" in bits 6..11.  Every such
// pattern occurs among y values 0..3, so sorting all of those fills the
// table: entry bits 2k..2k+1 name the corner the sort puts at position k.
inline constexpr auto kCornerSortOrder = [] {
  std::array<uint8_t, 4096> order{};
  constexpr int kPair[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
  for (int code = 0; code < 256; ++code) {
    const int y[4] = {code & 3, code >> 2 & 3, code >> 4 & 3, code >> 6 & 3};
    unsigned pattern = 0;
    for (int p = 0; p < 6; ++p) {
      pattern |= static_cast<unsigned>(y[kPair[p][0]] > y[kPair[p][1]]) << p;
      pattern |= static_cast<unsigned>(y[kPair[p][0]] < y[kPair[p][1]]) << (6 + p);
    }
    // Corner k as x = k, so the sorted positions name the corners.
    uint32_t c[4];
    for (int k = 0; k < 4; ++k) c[k] = static_cast<uint32_t>(k) | static_cast<uint32_t>(y[k]) << 16;
    SortByPackedY(c[0], c[1], c[2], c[3]);
    order[pattern] = static_cast<uint8_t>(PackedX(c[0]) | PackedX(c[1]) << 2 | PackedX(c[2]) << 4 |
                                          PackedX(c[3]) << 6);
  }
  return order;
}();

}  // namespace fl
