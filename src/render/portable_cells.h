// Internal to the renderer: the cells of a picture for processors the
// vector row passes are not built for, one cell at a time with SSE2 where
// there is SSE2.  A cell is small when its corners lie inside the screen
// (1..318, 1..198) and no more than 5 columns and 5 rows apart; every
// other cell takes the general path in cell.cpp, which would give a small
// cell the same pixels.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "gfx/screen.h"
#include "gfx/span.h"
#include "render/corner_sort.h"
#include "render/screen_point.h"

namespace fl::portable_cells {

// Packed corners: x in the low, y in the high 16 bits.
[[gnu::always_inline]] inline uint32_t Pack(ScreenPoint p) {
  return static_cast<uint16_t>(p.x) | static_cast<uint32_t>(static_cast<uint16_t>(p.y)) << 16;
}

// The same from a row buffer entry, whose x and y lead it.
[[gnu::always_inline]] inline uint32_t LoadPacked(const ScreenPoint& p) {
  if constexpr (std::endian::native == std::endian::little) {
    uint32_t packed;
    std::memcpy(&packed, &p, sizeof packed);
    return packed;
  } else {
    return Pack(p);
  }
}

// Widened by a pixel each way, a small cell spans at most 8 rows, and no
// edge of it runs 8 or more columns either way: it fits a frame of 8 rows.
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

// A small cell ready to paint: the x of both sides for each of its rows,
// left at frame[8 + i] and right at frame[32 + i] for the cell's row top +
// i (the margins take the edges' spill).
struct CellFrame {
  alignas(16) int16_t frame[6 * kFrameRows];
  int top, rows;
};
constexpr int kLeft = kFrameRows, kRight = 4 * kFrameRows;

#if defined(__SSE2__)
// Lanes 0..3 of the result hold x of corner j, lanes 4..7 its y.
template <int j>
[[gnu::always_inline]] inline __m128i Corner(__m128i v) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, j * 0x55), j * 0x55);
}
#endif

// DrawCellInGeneral's work for a small cell, up to the painting.  Returns whether
// the cell is small; for any other cell the frame holds nothing of use.  ab
// holds the packed corners A and B, dc the packed D and C.
//
// Sorted, swapped and widened as DrawCellInGeneral does, corners 1 and 2 lie at
// least two rows above 3 and 4, so in FillQuad edge 2-3 runs down the
// screen and 4-1 up it, and each side of a row is decided by one edge, the
// last to write it:
//   left (upward and flat edges):  1-2 above y1, 4-1 on y1..y4, 3-4 below y4
//   right (downward edges):        1-2 above y2, 2-3 on y2..y3, 3-4 below y3
// Where one edge hands over to the next, both give the shared corner's x.
// Here each edge writes a whole frame of 8 rows at once, with no branch, in
// an order where every row is written last by the edge that decides it:
// 4-1 on the left, then 1-2 (on the left when it runs up, else on the
// right), then 2-3 on the right, then 3-4 (on the left when it runs up,
// else on the right).  Rows an edge writes past its own end lie outside the
// cell or are written again by a later edge.
[[gnu::always_inline]] inline bool FrameSmallCell(const uint32_t* ab, const uint32_t* dc,
                                                  CellFrame& cell) {
#if defined(__SSE2__)
  // xA xB xC xD yA yB yC yD
  __m128i v = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(ab)),
                                 _mm_loadl_epi64(reinterpret_cast<const __m128i*>(dc)));
  v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 1, 2, 0));
  v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(1, 3, 0, 2));
  v = _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 1, 2, 0));

  // Least and greatest x in lane 0, y in lane 4.  An unset corner (x =
  // -32767) fails the first test.
  __m128i least = _mm_min_epi16(v, _mm_srli_epi64(v, 32));
  least = _mm_min_epi16(least, _mm_srli_epi64(least, 16));
  __m128i most = _mm_max_epi16(v, _mm_srli_epi64(v, 32));
  most = _mm_max_epi16(most, _mm_srli_epi64(most, 16));
  __m128i fits = _mm_and_si128(
      _mm_cmpgt_epi16(least, _mm_setzero_si128()),
      _mm_cmplt_epi16(most, _mm_set_epi16(0, 0, 0, kScreenHeight - 1, 0, 0, 0, kScreenWidth - 1)));
  fits = _mm_and_si128(fits, _mm_cmplt_epi16(_mm_sub_epi16(most, least), _mm_set1_epi16(6)));
  const bool small = (_mm_movemask_epi8(fits) & 0x0303) == 0x0303;
  // No branch on it: for a cell that does not fit, everything below runs on
  // and writes only inside its own frame, from the table's first entry.
  const __m128i keep = _mm_set1_epi16(static_cast<int16_t>(-static_cast<int>(small)));

  // The sort, from the pairwise comparisons of y: pairs (A,B) (A,C) (A,D)
  // (B,C) (B,D) (C,D) in lanes 0..5.
  const __m128i ys = _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 2, 3, 2));
  const __m128i yi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(ys, _MM_SHUFFLE(1, 0, 0, 0)),
                                         _MM_SHUFFLE(0, 0, 2, 1));
  const __m128i yj = _mm_shufflehi_epi16(_mm_shufflelo_epi16(ys, _MM_SHUFFLE(2, 3, 2, 1)),
                                         _MM_SHUFFLE(0, 0, 3, 3));
  const unsigned bits = static_cast<unsigned>(
      _mm_movemask_epi8(_mm_packs_epi16(_mm_cmpgt_epi16(yi, yj), _mm_cmplt_epi16(yi, yj))));
  const int order = kCornerSortOrder[(bits & 0x3F) | (bits >> 2 & 0xFC0)];
  // Lane k (of both quads) names the corner at position k: the 2-bit field
  // k of order, moved to the top of the lane and back down.
  const __m128i named = _mm_srli_epi16(
      _mm_mullo_epi16(
          _mm_set1_epi16(static_cast<int16_t>(order)),
          _mm_set_epi16(1 << 8, 1 << 10, 1 << 12, 1 << 14, 1 << 8, 1 << 10, 1 << 12, 1 << 14)),
      14);
  // x1 x2 x3 x4 y1 y2 y3 y4 in sorted order.
  __m128i p = _mm_and_si128(_mm_cmpeq_epi16(named, _mm_setzero_si128()), Corner<0>(v));
  p = _mm_or_si128(p, _mm_and_si128(_mm_cmpeq_epi16(named, _mm_set1_epi16(1)), Corner<1>(v)));
  p = _mm_or_si128(p, _mm_and_si128(_mm_cmpeq_epi16(named, _mm_set1_epi16(2)), Corner<2>(v)));
  p = _mm_or_si128(p, _mm_and_si128(_mm_cmpeq_epi16(named, _mm_set1_epi16(3)), Corner<3>(v)));

  // Top pair left to right (swap when x1 > x2), bottom pair right to left
  // (swap when x3 < x4): a loop around the cell.
  const __m128i partner =
      _mm_shufflehi_epi16(_mm_shufflelo_epi16(p, _MM_SHUFFLE(2, 3, 0, 1)), _MM_SHUFFLE(2, 3, 0, 1));
  const __m128i greater = _mm_cmpgt_epi16(p, partner);
  const __m128i swap = _mm_shuffle_epi32(_mm_shufflelo_epi16(greater, _MM_SHUFFLE(3, 3, 0, 0)),
                                         _MM_SHUFFLE(1, 0, 1, 0));
  p = _mm_xor_si128(p, _mm_and_si128(_mm_xor_si128(p, partner), swap));
  // Each corner one pixel outward, so neighbouring cells overlap.
  p = _mm_add_epi16(p, _mm_set_epi16(1, 1, -1, -1, -1, 1, 1, -1));

  // The edges 4-1, 1-2, 2-3, 3-4 in lanes 0..3: start corners, and the
  // ends' offsets from them (x in lanes 0..3, y in 4..7).
  const __m128i start =
      _mm_shufflehi_epi16(_mm_shufflelo_epi16(p, _MM_SHUFFLE(2, 1, 0, 3)), _MM_SHUFFLE(2, 1, 0, 3));
  const __m128i delta = _mm_sub_epi16(p, start);
  const __m128i up = _mm_cmpgt_epi16(_mm_setzero_si128(), delta);
  const __m128i height = _mm_max_epi16(delta, _mm_sub_epi16(_mm_setzero_si128(), delta));
  // Which table: 4-1 walks up (reversed), 1-2 reversed when it runs up,
  // 2-3 forward, 3-4 from its end when it runs up.
  const __m128i walk = _mm_and_si128(up, _mm_set_epi16(2, 0, 1, 1, 0, 0, 0, 0));
  const __m128i steps = _mm_and_si128(
      keep, _mm_slli_epi16(
                _mm_add_epi16(_mm_slli_epi16(_mm_add_epi16(delta, _mm_set1_epi16(kFrameRun)), 3),
                              _mm_srli_si128(_mm_add_epi16(height, _mm_slli_epi16(walk, 7)), 8)),
                4));

  // Top row, and the last one: the least of y1, y2, the greatest of y3, y4.
  const __m128i yq = _mm_srli_si128(p, 8);
  const __m128i yPartner = _mm_shufflelo_epi16(yq, _MM_SHUFFLE(2, 3, 0, 1));
  const __m128i topRow = _mm_shuffle_epi32(_mm_shufflelo_epi16(_mm_min_epi16(yq, yPartner), 0), 0);
  const int top = _mm_cvtsi128_si32(topRow) & 0xFFFF;
  cell.top = top;
  cell.rows = _mm_extract_epi16(_mm_max_epi16(yq, yPartner), 2) - top + 1;

  // Where each edge's 8 rows go (in lanes 4..7): 4-1 upward ending at y4;
  // 1-2 upward ending at y1 on the left, else downward from y1 on the
  // right; 2-3 downward from y2; 3-4 downward from y4 on the left, else
  // from y3 on the right.
  const __m128i lastOf34 = _mm_and_si128(up, _mm_set_epi16(-1, 0, 0, 0, 0, 0, 0, 0));
  const __m128i anchor = _mm_xor_si128(start, _mm_and_si128(_mm_xor_si128(start, p), lastOf34));
  const __m128i place = _mm_xor_si128(
      _mm_set_epi16(kRight, kRight, kRight, kLeft - (kFrameRows - 1), 0, 0, 0, 0),
      _mm_and_si128(up, _mm_set_epi16(kRight ^ kLeft, 0, kRight ^ (kLeft - (kFrameRows - 1)), 0, 0,
                                      0, 0, 0)));
  const __m128i at =
      _mm_and_si128(keep, _mm_slli_epi16(_mm_add_epi16(_mm_sub_epi16(anchor, topRow), place), 1));

  char* const frame = reinterpret_cast<char*>(cell.frame);
  const char* const table = reinterpret_cast<const char*>(&kEdgeSteps);
  const auto write = [&](int offset, int from, __m128i xs) {
    _mm_storeu_si128(
        reinterpret_cast<__m128i*>(frame + offset),
        _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table + from)), xs));
  };
  write(_mm_extract_epi16(at, 4), _mm_extract_epi16(steps, 0),
        _mm_shuffle_epi32(Corner<0>(start), 0));
  write(_mm_extract_epi16(at, 5), _mm_extract_epi16(steps, 1),
        _mm_shuffle_epi32(Corner<1>(start), 0));
  write(_mm_extract_epi16(at, 6), _mm_extract_epi16(steps, 2),
        _mm_shuffle_epi32(Corner<2>(start), 0));
  write(_mm_extract_epi16(at, 7), _mm_extract_epi16(steps, 3),
        _mm_shuffle_epi32(Corner<3>(start), 0));
  return small;
#else
  (void)ab, (void)dc, (void)cell;
  return false;
#endif
}

// Each row of a framed cell from the lesser to the greater of its sides.
// It reads the frame 8 rows at a time, rows past the cell's last included
// (so the frame must have been initialised once), and best well after the
// frame's stores: a wide read of several narrower stores just made waits
// for them.  A small cell's rows are at most 8 pixels wide.
[[gnu::always_inline]] inline void PaintSmallCell(const CellFrame& cell, uint8_t colour) {
  alignas(16) int16_t from[kFrameRows], extra[kFrameRows];
#if defined(__SSE2__)
  const __m128i left = _mm_load_si128(reinterpret_cast<const __m128i*>(cell.frame + kLeft));
  const __m128i right = _mm_load_si128(reinterpret_cast<const __m128i*>(cell.frame + kRight));
  const __m128i least = _mm_min_epi16(left, right);
  _mm_store_si128(reinterpret_cast<__m128i*>(from), least);
  _mm_store_si128(reinterpret_cast<__m128i*>(extra),
                  _mm_sub_epi16(_mm_max_epi16(left, right), least));
#else
  for (int i = 0; i < kFrameRows; ++i) {
    from[i] = std::min(cell.frame[kLeft + i], cell.frame[kRight + i]);
    extra[i] =
        static_cast<int16_t>(std::max(cell.frame[kLeft + i], cell.frame[kRight + i]) - from[i]);
  }
#endif
  const uint64_t fill = colour * 0x0101010101010101ull;
  uint8_t* row = DisplayMemory + kScreenWidth * cell.top;
  for (int i = 0; i < cell.rows; ++i, row += kScreenWidth)
    PaintShortSpan(row + from[i], static_cast<unsigned>(extra[i]) + 1, fill);
}

}  // namespace fl::portable_cells
