// Internal to the renderer, part of the row pass (vector_rows.h): the cells
// of a frame painted from the last to the first (reverse_paint.h), on the
// pass's vectors.  A run of cells is laid out a vector's worth at a time
// with the cell's rules (cell_rules.h); then each of its fills, from the
// last, is held to the rows' runs of taken pixels a vector's worth of rows
// at a time: first its box, which hides most rows of most cells, then, in
// the rows the box does not settle, its own sides, which settle all but
// the rows that show.
//
// No include guard: vector_rows.h includes it within its namespace, for
// each instruction set.

namespace reverse_rows {

// What a cell of a run draws.
enum : int16_t { kNothing, kFill, kLine };

// The cells of columns first .. first + kCells - 1, laid out: what each
// draws, its box (the rows and columns its widened corners reach, clipped as
// FillQuad clips them), and a fill's corners 1..4, ordered and widened.
struct Run {
  alignas(32) int16_t kind[kCells];
  alignas(32) int16_t left[kCells];
  alignas(32) int16_t right[kCells];
  alignas(32) int16_t top[kCells];
  alignas(32) int16_t bottom[kCells];
  alignas(32) int16_t x[4][kCells];
  alignas(32) int16_t y[4][kCells];
  alignas(32) int16_t colour[kCells];
};

// v in every lane, as one broadcast (cell_rules' Splat fills lane by lane,
// which only constants fold into one).
template <class V>
FL_INLINE V Broadcast(int v) {
  return V{} + static_cast<std::remove_cvref_t<decltype(V{}[0])>>(v);
}

// Lane k holds k.
FL_INLINE I16 LaneIndex() {
  I16 v;
  for (int k = 0; k < kCells; ++k) v[k] = static_cast<int16_t>(k);
  return v;
}

// Bit k set where lane k of the mask is.
FL_INLINE uint32_t LaneBits(const I16& mask) {
#if defined(FL_ROWS_AVX2)
  const uint32_t bytes =
      static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_packs_epi16((__m256i)mask, __m256i{})));
  return (bytes & 0xFF) | (bytes >> 8 & 0xFF00);
#elif defined(__SSE2__)
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16((__m128i)mask, __m128i{})));
#else
  uint32_t bits = 0;
  for (int k = 0; k < kCells; ++k) bits |= static_cast<uint32_t>(mask[k] != 0) << k;
  return bits;
#endif
}

// The high halves of the lanes' 32-bit products.
FL_INLINE U16 MultiplyHigh(const U16& a, const U16& b) {
#if defined(FL_ROWS_AVX2)
  return (U16)_mm256_mulhi_epu16((__m256i)a, (__m256i)b);
#elif defined(__SSE2__)
  return (U16)_mm_mulhi_epu16((__m128i)a, (__m128i)b);
#else
  typedef uint32_t U32 __attribute__((vector_size(2 * kVectorBytes)));
  return __builtin_convertvector(
      (__builtin_convertvector(a, U32) * __builtin_convertvector(b, U32)) >> 16, U16);
#endif
}

// Of the blocks of kCells rows from `top` on, those in which some row of
// top..bottom is not taken from `left` to `right` by its run, as bits.
FL_INLINE uint32_t ShownBlocks(const Coverage& coverage, int32_t left, int32_t right, int32_t top,
                               int32_t bottom) {
  const I16 l = Broadcast<I16>(left), r = Broadcast<I16>(right), lanes = LaneIndex();
  uint32_t blocks = 0;
  for (int32_t y0 = top, k = 0; y0 <= bottom; y0 += kCells, ++k) {
    const I16 shown = (lanes <= Broadcast<I16>(bottom - y0)) &
                      ((Load<I16>(coverage.solidLeft + y0) > l) |
                       (Load<I16>(coverage.solidRight + y0) < r));
    blocks |= static_cast<uint32_t>(AnyLane(shown)) << k;
  }
  return blocks;
}

// The x of the edge from (xs, ys) to (xe, ye) on rows y0 .. y0 + kCells - 1,
// clamped to xmin..xmax, as FillQuad walks it; lanes whose rows it does not
// span hold anything.  Row y0 is on the edge.  See kRowReciprocals.
FL_INLINE I16 EdgeRows(int32_t xs, int32_t ys, int32_t xe, int32_t ye, int32_t y0, const I16& xmin,
                       const I16& xmax) {
  static_assert(kCells <= kRowLanesMost);
  const int32_t n = std::abs(ye - ys), run = std::abs(xe - xs);
  const int32_t direction = ye < ys ? -1 : 1, sign = xe < xs ? -1 : 1;
  // t at lane 0, and the least t of the lanes on the edge.
  const int32_t t0 = (y0 - ys) * direction;
  const int32_t u = direction > 0 ? t0 : std::max(t0 - (kCells - 1), 0);
  const int32_t xu = MakeCellEdge(xs, ys, xe, ye).At(u);
  const int32_t q = (xu - xs) * sign;
  const U16 lanes = (U16)LaneIndex();
  const U16 j = direction > 0 ? lanes : Broadcast<U16>(t0 - u) - lanes;
  const U16 a = Broadcast<U16>(u * run - q * n) + j * Broadcast<U16>(run);
  const U16 divisor = Broadcast<U16>(n);
  U16 quotient = MultiplyHigh(a, Broadcast<U16>(kRowReciprocals[n]));
  quotient -= (U16)((quotient + 1) * divisor <= a);
  const I16 x = Broadcast<I16>(xu) + (sign > 0 ? (I16)quotient : -(I16)quotient);
  return Max(xmin, Min(xmax, x));
}

// Rows y0 .. y1 (within kCells) of a fill whose sides follow `left` and
// `right` there (corners s and e of each): those not taken by their runs are
// painted where they are not taken yet.
struct Side {
  int32_t xs, ys, xe, ye;
};
FL_INLINE void FillRows(Coverage& coverage, const Side& left, const Side& right, int32_t y0,
                        int32_t y1, uint8_t colour, const I16& xmin, const I16& xmax) {
  const I16 l = EdgeRows(left.xs, left.ys, left.xe, left.ye, y0, xmin, xmax);
  const I16 r = EdgeRows(right.xs, right.ys, right.xe, right.ye, y0, xmin, xmax);
  const I16 from = Min(l, r), to = Max(l, r);
  const I16 shown = (LaneIndex() <= Broadcast<I16>(y1 - y0)) &
                    ((from < Load<I16>(coverage.solidLeft + y0)) |
                     (to > Load<I16>(coverage.solidRight + y0)));
  for (uint32_t rows = LaneBits(shown); rows != 0; rows &= rows - 1) {
    const int k = std::countr_zero(rows);
    PaintUntakenRow(coverage, y0 + k, from[k], to[k], colour);
  }
}

// Cell k of a laid-out run, a fill, in the blocks of its box that ShownBlocks
// found.  Sorted, swapped and widened, corners 1 and 2 lie at least two rows
// above 3 and 4, so edge 2-3 runs down the screen and 4-1 up it, and each
// side of a row is the x of the last edge that writes it in FillQuad:
//   left (upward and flat edges):  1-2 above y1, 4-1 on y1..y4, 3-4 below y4
//   right (downward edges):        1-2 above y2, 2-3 on y2..y3, 3-4 below y3
// which makes three spans of rows, each with one edge a side.  Every edge
// that a row takes spans that row, so none is flat.
FL_INLINE void FillUntaken(Coverage& coverage, const Run& run, int k, uint32_t blocks,
                           const I16& xmin, const I16& xmax) {
  const int32_t x1 = run.x[0][k], y1 = run.y[0][k], x2 = run.x[1][k], y2 = run.y[1][k];
  const int32_t x3 = run.x[2][k], y3 = run.y[2][k], x4 = run.x[3][k], y4 = run.y[3][k];
  const int32_t top = run.top[k], bottom = run.bottom[k];
  const auto colour = static_cast<uint8_t>(run.colour[k]);
  const Side e12{x1, y1, x2, y2}, e23{x2, y2, x3, y3}, e34{x3, y3, x4, y4}, e41{x4, y4, x1, y1};
  const struct {
    int32_t first, last;
    Side left, right;
  } spans[3] = {
      {std::min(y1, y2), std::max(y1, y2) - 1, y1 < y2 ? e41 : e12, y1 < y2 ? e12 : e23},
      {std::max(y1, y2), std::min(y3, y4), e41, e23},
      {std::min(y3, y4) + 1, std::max(y3, y4), y3 < y4 ? e41 : e34, y3 < y4 ? e34 : e23},
  };
  for (; blocks != 0; blocks &= blocks - 1) {
    const int32_t first = top + kCells * std::countr_zero(blocks);
    const int32_t last = std::min(bottom, first + kCells - 1);
    for (const auto& s : spans) {
      const int32_t y0 = std::max(first, s.first), y1 = std::min(last, s.last);
      if (y0 <= y1) FillRows(coverage, s.left, s.right, y0, y1, colour, xmin, xmax);
    }
  }
}

// Cells first .. first + kCells - 1 of a grid row (those of columns 2..200):
// false when none of them can show.
FL_INLINE bool LayOutRun(const Row& above, const Row& here, int first, const ClipWindow& clip,
                         const Coverage& coverage, Run& run) {
  cell_rules::Corners<I16> q{
      {Load<I16>(above.x + first - 1), Load<I16>(above.x + first), Load<I16>(here.x + first),
       Load<I16>(here.x + first - 1)},
      {Load<I16>(above.y + first - 1), Load<I16>(above.y + first), Load<I16>(here.y + first),
       Load<I16>(here.y + first - 1)}};
  const I16 unset = Broadcast<I16>(kUnsetCoord), widen = Broadcast<I16>(cell_rules::kScreenWiden);
  const I16 inGrid = Broadcast<I16>(first) + LaneIndex() <= Broadcast<I16>(kGridSize);
  const I16 landed = inGrid & (q.x[2] != unset);
  const I16 set = (q.x[0] != unset) & (q.x[1] != unset) & (q.x[3] != unset);
  const I16 top =
      Max(Broadcast<I16>(clip.ymin), Min(Min(q.y[0], q.y[1]), Min(q.y[2], q.y[3])) - widen);
  const I16 bottom =
      Min(Broadcast<I16>(clip.ymax), Max(Max(q.y[0], q.y[1]), Max(q.y[2], q.y[3])) + widen);
  const I16 xmin = Broadcast<I16>(clip.xmin), xmax = Broadcast<I16>(clip.xmax);
  const I16 left = Max(xmin, Min(xmax, Min(Min(q.x[0], q.x[1]), Min(q.x[2], q.x[3])) - widen));
  const I16 right = Max(xmin, Min(xmax, Max(Max(q.x[0], q.x[1]), Max(q.x[2], q.x[3])) + widen));
  const I16 fill = landed & set & (top <= bottom);
  const I16 line = landed & ~set;
  if (!AnyLane(line)) {
    if (!AnyLane(fill)) return false;
    // The run's box, of its fills only.
    int32_t l = INT16_MAX, r = INT16_MIN, t = INT16_MAX, b = INT16_MIN;
    for (int k = 0; k < kCells; ++k)
      if (fill[k]) {
        l = std::min<int32_t>(l, left[k]), r = std::max<int32_t>(r, right[k]);
        t = std::min<int32_t>(t, top[k]), b = std::max<int32_t>(b, bottom[k]);
      }
    if (ShownBlocks(coverage, l, r, t, b) == 0) return false;
  }
  Store(run.kind, (fill & Broadcast<I16>(kFill)) | (line & Broadcast<I16>(kLine)));
  Store(run.left, left);
  Store(run.right, right);
  Store(run.top, top);
  Store(run.bottom, bottom);
  Store(run.colour, cell_rules::CellColour(
                        Load<I16>(above.colour + first - 1), Load<I16>(above.colour + first),
                        Load<I16>(here.colour + first), Load<I16>(here.colour + first - 1)));
  cell_rules::OrderCorners(q);
  cell_rules::Widen(q, widen);
  for (int i = 0; i < 4; ++i) Store(run.x[i], q.x[i]), Store(run.y[i], q.y[i]);
  return true;
}

// DrawCellInGeneral for every cell of the frame, in the order of the row
// pass, onto the screen: the same pixels, in any clip window.  `coverage`
// is its working storage.
FL_INLINE void PaintCellsLastFirst(const ProjectedFrame& frame, Coverage& coverage,
                                   const ClipWindow& clip) {
  StartCoverage(coverage);
  const I16 xmin = Broadcast<I16>(clip.xmin), xmax = Broadcast<I16>(clip.xmax);
  constexpr int kLastRun = 2 + (kGridSize - 2) / kCells * kCells;
  const auto point = [](const Row& r, int column) {
    return ScreenPoint{r.x[column], r.y[column], static_cast<uint8_t>(r.colour[column])};
  };
  Run run;
  for (int row = 1; row <= kGridSize; ++row) {
    const Row& above = frame.rows[row + 1];
    const Row& here = frame.rows[row];
    for (int first = kLastRun; first >= 2; first -= kCells) {
      if (!LayOutRun(above, here, first, clip, coverage, run)) continue;
      for (int k = kCells - 1; k >= 0; --k) {
        if (run.kind[k] == kFill) {
          const uint32_t blocks =
              ShownBlocks(coverage, run.left[k], run.right[k], run.top[k], run.bottom[k]);
          if (blocks != 0) FillUntaken(coverage, run, k, blocks, xmin, xmax);
        } else if (run.kind[k] == kLine) {
          const int c = first + k;
          LineUntaken(coverage, point(above, c - 1), point(above, c), point(here, c),
                      point(here, c - 1));
        }
      }
    }
  }
}

}  // namespace reverse_rows
