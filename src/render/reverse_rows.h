// Internal to the renderer, part of the row pass (vector_rows.h): the cells
// of a frame painted from the last to the first (reverse_paint.h), on the
// pass's vectors.  A batch of cells is laid out a vector's worth at a time
// with the cell's rules (cell_rules.h); then each of its fills, from the
// last, is held to the rows' taken spans a vector's worth of rows at a
// time: first its box, then, in the rows the box does not settle, its own
// sides, which settle all but the rows that show.
//
// No include guard: vector_rows.h includes it within its namespace, for
// each instruction set.

namespace reverse_rows {

// What a cell of a batch draws.
enum : int16_t { kNothing, kFill, kLine };

// A value for each cell of a batch, kept so that it fills a vector fast:
// with AVX2 a broadcast of a 16-bit value takes one instruction, on SSE2
// three, and two from the value twice over in 32 bits, as kept there.
#if defined(FL_ROWS_SSE2) && defined(__x86_64__)
using CellValue = uint32_t;
FL_INLINE void StoreCells(CellValue* p, const I16& v) {
  Store(p, __builtin_shufflevector(v, v, 0, 0, 1, 1, 2, 2, 3, 3));
  Store(p + kCells / 2, __builtin_shufflevector(v, v, 4, 4, 5, 5, 6, 6, 7, 7));
}
template <class V>
FL_INLINE V CellSplat(const CellValue* p, int k) {
  return (V)_mm_set1_epi32(static_cast<int>(p[k]));
}
#else
using CellValue = int16_t;
FL_INLINE void StoreCells(CellValue* p, const I16& v) { Store(p, v); }
template <class V>
FL_INLINE V CellSplat(const CellValue* p, int k);  // below, after Broadcast
#endif

// The cells of columns first .. first + kCells - 1, laid out: what each
// draws, its box (the rows and columns its widened corners reach, clipped as
// FillQuad clips them), and of a fill, with its corners 1..4 ordered and
// widened, the rows its caps take (below) and its edges, edge e from corner
// e to corner e + 1 (so 0 is 1-2, 3 is 4-1): its height n and whether it
// goes up the screen (all bits set) or not; and for walking edge e on the
// rows (ShortEdge): its |dx| signed for t (negated for an edge that goes
// up), its x + 1 less 1 where it goes left, whether it goes left, for the
// sides (edges 1 and 3) t |dx| on the box's top row and for the caps (edges
// 0 and 2) the y of their start, where t is 0.
struct ReverseBatch {
  alignas(32) int16_t kind[kCells];
  alignas(32) CellValue left[kCells];
  alignas(32) CellValue right[kCells];
  alignas(32) int16_t top[kCells];
  alignas(32) int16_t bottom[kCells];
  // The row after the top cap's last and the row before the bottom cap's
  // first, also kept to fill a vector: whether a row is a cap's is then one
  // comparison (SSE2 has no "at most").
  alignas(32) int16_t pastAbove[kCells];
  alignas(32) int16_t beforeBelow[kCells];
  alignas(32) CellValue pastAboveLanes[kCells];
  alignas(32) CellValue beforeBelowLanes[kCells];
  alignas(32) int16_t height[4][kCells];
  alignas(32) int16_t up[4][kCells];
  alignas(32) CellValue run[4][kCells];
  alignas(32) CellValue base[4][kCells];
  alignas(32) CellValue leftwardLanes[4][kCells];
  alignas(32) CellValue topDividend[4][kCells];
  alignas(32) CellValue start[2][kCells];
  alignas(32) int16_t colour[kCells];
  // Whether the widened corners reach past the clip window's columns.
  alignas(32) int16_t clamped[kCells];
};

// v in every lane, as one broadcast (cell_rules' Splat fills lane by lane,
// which only constants fold into one).
template <class V>
FL_INLINE V Broadcast(int v) {
  return V{} + static_cast<std::remove_cvref_t<decltype(V{}[0])>>(v);
}

#if !(defined(FL_ROWS_SSE2) && defined(__x86_64__))
template <class V>
FL_INLINE V CellSplat(const CellValue* p, int k) {
  return Broadcast<V>(p[k]);
}
#endif

// Lane k holds k: a constant, where a loop of lane stores is left as one
// (clang, and so the page, keeps them and reloads the vector after each).
template <int... k>
FL_INLINE I16 LaneIndexOf(std::integer_sequence<int, k...>) {
  return I16{static_cast<int16_t>(k)...};
}
FL_INLINE I16 LaneIndex() { return LaneIndexOf(std::make_integer_sequence<int, kCells>{}); }

// The least and the greatest lane, folding the lanes in halves.
template <bool kLeast>
FL_INLINE int16_t FoldLanes(I16 v) {
  const auto fold = [](const I16& a, const I16& b)
                        FL_LAMBDA { return kLeast ? Min(a, b) : Max(a, b); };
#if defined(FL_ROWS_AVX2)
  v = fold(v, __builtin_shufflevector(v, v, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7));
  v = fold(v, __builtin_shufflevector(v, v, 4, 5, 6, 7, 0, 1, 2, 3, 12, 13, 14, 15, 8, 9, 10, 11));
  v = fold(v, __builtin_shufflevector(v, v, 2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13));
  v = fold(v, __builtin_shufflevector(v, v, 1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14));
#else
  v = fold(v, __builtin_shufflevector(v, v, 4, 5, 6, 7, 0, 1, 2, 3));
  v = fold(v, __builtin_shufflevector(v, v, 2, 3, 0, 1, 6, 7, 4, 5));
  v = fold(v, __builtin_shufflevector(v, v, 1, 0, 3, 2, 5, 4, 7, 6));
#endif
  return v[0];
}
FL_INLINE int16_t LeastLane(const I16& v) { return FoldLanes<true>(v); }
FL_INLINE int16_t MostLane(const I16& v) { return FoldLanes<false>(v); }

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

// Lanes 0..n set (n below kCells), from a table: a vector of n and a
// comparison take more.
inline constexpr auto kFirstLanes = [] {
  std::array<std::array<int16_t, kCells>, kCells> table{};
  for (int n = 0; n < kCells; ++n)
    for (int k = 0; k <= n; ++k) table[n][k] = -1;
  return table;
}();
FL_INLINE I16 FirstLanes(int32_t n) { return Load<I16>(kFirstLanes[n].data()); }

// The rows that a mask holds, as bits kRowBitStep apart from bit 0 for
// lane 0: on SSE2 (and so in the page) its bytes' high bits, in one
// instruction, every other one kept.
#if !defined(FL_ROWS_AVX2) && defined(__SSE2__)
constexpr int kRowBitStep = 2;
FL_INLINE uint32_t RowBits(const I16& mask) {
  return static_cast<uint32_t>(_mm_movemask_epi8((__m128i)mask)) & 0x5555;
}
#else
constexpr int kRowBitStep = 1;
FL_INLINE uint32_t RowBits(const I16& mask) { return AnyLane(mask) ? LaneBits(mask) : 0; }
#endif

// Bits a..b (of the same word) of a row's coverage.
FL_INLINE uint64_t SpanBits(int32_t a, int32_t b) {
  return (~uint64_t{0} >> (63 - (b & 63))) & (~uint64_t{0} << (a & 63));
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

// Whether every row top..bottom is taken from `left` to `right` by its
// taken span.
FL_INLINE bool BoxHidden(const Coverage& coverage, int32_t left, int32_t right, int32_t top,
                         int32_t bottom) {
  const I16 l = Broadcast<I16>(left), r = Broadcast<I16>(right);
  for (int32_t y0 = top; y0 <= bottom; y0 += kCells) {
    I16 shown =
        (Load<I16>(coverage.solidLeft + y0) > l) | (Load<I16>(coverage.solidRight + y0) < r);
    if (y0 + kCells - 1 > bottom) shown &= FirstLanes(bottom - y0);
    if (AnyLane(shown)) return false;
  }
  return true;
}

// Edge e of cell k of a batch, as FillQuad walks it, on the lanes of a
// vector of rows from y0 on (gfx/edge.h's ShortEdge), from t = 0 at its
// start corner; t grows up the screen for an edge walked up it (4-1 always,
// 2-3 never, a cap where it goes up).  Stepped on a vector of rows at a
// time, the dividend t |dx| wraps
// where t is negative and comes out exact on the rows the edge spans.
using RowEdge = ShortEdge<I16, U16>;
// n and m' of an edge n rows high (0..255) in every lane: with AVX2 each
// is a broadcast from memory, on 128-bit vectors a load of a vector from
// a table (a broadcast takes three instructions there).
struct alignas(16) RowDivisor {
  uint16_t height[kCells], reciprocal[kCells];
};
inline constexpr auto kRowDivisors = [] {
  std::array<RowDivisor, 256> table{};
  for (int n = 0; n < 256; ++n)
    for (int k = 0; k < kCells; ++k)
      table[n].height[k] = static_cast<uint16_t>(n),
      table[n].reciprocal[k] = kShortEdgeReciprocals[n];
  return table;
}();
FL_INLINE void LoadDivisor(int n, U16& height, U16& reciprocal) {
#if defined(FL_ROWS_AVX2)
  height = Broadcast<U16>(n), reciprocal = Broadcast<U16>(kShortEdgeReciprocals[n]);
#else
  height = Load<U16>(kRowDivisors[n].height), reciprocal = Load<U16>(kRowDivisors[n].reciprocal);
#endif
}

// From t |dx| on row y0 (in every lane).
FL_INLINE RowEdge MakeRowEdge(const ReverseBatch& batch, int e, int k, const U16& dividend) {
  const U16 run = CellSplat<U16>(batch.run[e], k);
  RowEdge edge{dividend + (U16)LaneIndex() * run,
               run * kCells,
               {},
               {},
               CellSplat<U16>(batch.leftwardLanes[e], k),
               CellSplat<I16>(batch.base[e], k)};
  LoadDivisor(batch.height[e][k] & 0xFF, edge.height, edge.reciprocal);
  return edge;
}
// A side (edge 1 or 3) from the box's top row.
FL_INLINE RowEdge MakeSideEdge(const ReverseBatch& batch, int e, int k) {
  return MakeRowEdge(batch, e, k, CellSplat<U16>(batch.topDividend[e], k));
}
// A cap (edge 0 or 2) on the rows whose y `rows` holds: t |dx| is (y - y_e)
// times |dx| signed for t.
FL_INLINE RowEdge MakeCapEdge(const ReverseBatch& batch, int e, int k, const I16& rows) {
  const U16 run = CellSplat<U16>(batch.run[e], k);
  RowEdge edge{(U16)(rows - CellSplat<I16>(batch.start[e / 2], k)) * run,
               {},
               {},
               {},
               CellSplat<U16>(batch.leftwardLanes[e], k),
               CellSplat<I16>(batch.base[e], k)};
  LoadDivisor(batch.height[e][k] & 0xFF, edge.height, edge.reciprocal);
  return edge;
}
// The edge's x on its current vector of rows.
FL_INLINE I16 EdgeRows(const RowEdge& edge) {
  return edge.At(MultiplyHigh(edge.dividend, edge.reciprocal));
}

// Cell k of a laid-out batch, a fill, painted where it is not taken yet, one
// block of kCells rows of its box at a time.  Sorted, swapped and widened,
// corners 1 and 2 lie at least two rows above 3 and 4, so edge 2-3 goes
// down the screen and 4-1 up it, and each side of a row is the x of the last
// edge that writes it in FillQuad:
//   left (upward and flat edges):  1-2 above y1, 4-1 on y1..y4, 3-4 below y4
//   right (downward edges):        1-2 above y2, 2-3 on y2..y3, 3-4 below y3
// So the sides are 4-1 and 2-3, but on the rows above both y1 and y2 edge
// 1-2 takes the side it goes along (up: the left), and below both y3 and y4
// edge 3-4 does.  Every edge that a row takes spans that row, so none is
// flat.  A block whose rows the taken spans cover across the whole box
// needs no sides.
FL_INLINE void FillUntaken(Coverage& coverage, const ReverseBatch& batch, int k, const I16& xmin,
                           const I16& xmax) {
  const int32_t top = batch.top[k], bottom = batch.bottom[k];
  const I16 boxLeft = CellSplat<I16>(batch.left, k), boxRight = CellSplat<I16>(batch.right, k);
  const int32_t lastAbove = batch.pastAbove[k] - 1, firstBelow = batch.beforeBelow[k] + 1;
  const auto colour = static_cast<uint8_t>(batch.colour[k]);
  const I16 lanes = LaneIndex();
  RowEdge e41 = MakeSideEdge(batch, 3, k), e23 = MakeSideEdge(batch, 1, k);
  const bool clamped = batch.clamped[k];
  const I16 pastAbove = CellSplat<I16>(batch.pastAboveLanes, k);
  const I16 beforeBelow = CellSplat<I16>(batch.beforeBelowLanes, k);
  for (int32_t y0 = top; y0 <= bottom; y0 += kCells, e41.Advance(), e23.Advance()) {
    const I16 spanLeft = Load<I16>(coverage.solidLeft + y0);
    const I16 spanRight = Load<I16>(coverage.solidRight + y0);
    // Rows whose taken spans cover the box's columns are hidden.
    I16 open = (spanLeft > boxLeft) | (spanRight < boxRight);
    if (y0 + kCells - 1 > bottom) open &= FirstLanes(bottom - y0);
    if (!AnyLane(open)) continue;
    I16 left = EdgeRows(e41), right = EdgeRows(e23);
    if (y0 <= lastAbove) {
      const I16 rows = Broadcast<I16>(y0) + lanes;
      const I16 x = EdgeRows(MakeCapEdge(batch, 0, k, rows));
      const I16 above = pastAbove > rows;
      if (batch.up[0][k])
        left = Pick(above, x, left);
      else
        right = Pick(above, x, right);
    }
    if (y0 + kCells - 1 >= firstBelow) {
      const I16 rows = Broadcast<I16>(y0) + lanes;
      const I16 x = EdgeRows(MakeCapEdge(batch, 2, k, rows));
      const I16 below = rows > beforeBelow;
      if (batch.up[2][k])
        left = Pick(below, x, left);
      else
        right = Pick(below, x, right);
    }
    if (clamped) left = Max(xmin, Min(xmax, left)), right = Max(xmin, Min(xmax, right));
    const I16 from = Min(left, right), to = Max(left, right);
    const I16 shown = open & ((from < spanLeft) | (to > spanRight));
    uint32_t bits = RowBits(shown);
    if (bits == 0) continue;
    for (; bits != 0; bits &= bits - 1) {
      const int i = std::countr_zero(bits) / kRowBitStep;
      const int32_t y = y0 + i, a = from[i], b = to[i];
      // A row within one word, taken there (outside the row's taken span)
      // or open in one span, is painted here; the rest row by row.
      if (a >> 6 == b >> 6) {
        uint64_t& taken = coverage.row[y][a >> 6];
        const uint64_t span = SpanBits(a, b), open = span & ~taken;
        if (open == 0) continue;
        const int first = std::countr_zero(open);
        const uint64_t stretch = open >> first;
        if ((stretch & (stretch + 1)) == 0) {
          const int count = std::countr_one(stretch);
          uint8_t* const p = DisplayMemory + kScreenWidth * y + (a & ~63) + first;
          if (count <= 8)
            PaintShortSpan(p, static_cast<unsigned>(count), colour * 0x0101010101010101ull);
          else
            std::memset(p, colour, static_cast<size_t>(count));
          taken |= span;
          GrowTakenSpan(coverage, y, a, b);
          continue;
        }
      }
      PaintUntakenRow(coverage, y, a, b, colour);
    }
  }
}

// Cells first .. first + kCells - 1 of a grid row (those of columns 2..200):
// false when none of them can show.
FL_INLINE bool LayOutBatch(const Row& above, const Row& here, int first, const ClipWindow& clip,
                           const Coverage& coverage, ReverseBatch& batch) {
  cell_rules::Corners<I16> q{{Load<I16>(above.x + first - 1), Load<I16>(above.x + first),
                              Load<I16>(here.x + first), Load<I16>(here.x + first - 1)},
                             {Load<I16>(above.y + first - 1), Load<I16>(above.y + first),
                              Load<I16>(here.y + first), Load<I16>(here.y + first - 1)}};
  const I16 unset = Broadcast<I16>(kUnsetCoord), widen = Broadcast<I16>(cell_rules::kScreenWiden);
  const I16 inGrid = Broadcast<I16>(first) + LaneIndex() <= Broadcast<I16>(kGridSize);
  const I16 landed = inGrid & (q.x[2] != unset);
  const I16 set = (q.x[0] != unset) & (q.x[1] != unset) & (q.x[3] != unset);
  const I16 top =
      Max(Broadcast<I16>(clip.ymin), Min(Min(q.y[0], q.y[1]), Min(q.y[2], q.y[3])) - widen);
  const I16 bottom =
      Min(Broadcast<I16>(clip.ymax), Max(Max(q.y[0], q.y[1]), Max(q.y[2], q.y[3])) + widen);
  const I16 xmin = Broadcast<I16>(clip.xmin), xmax = Broadcast<I16>(clip.xmax);
  const I16 least = Min(Min(q.x[0], q.x[1]), Min(q.x[2], q.x[3])) - widen;
  const I16 most = Max(Max(q.x[0], q.x[1]), Max(q.x[2], q.x[3])) + widen;
  const I16 left = Max(xmin, Min(xmax, least)), right = Max(xmin, Min(xmax, most));
  const I16 fill = landed & set & (top <= bottom);
  const I16 line = landed & ~set;
  if (!AnyLane(line)) {
    if (!AnyLane(fill)) return false;
    // The batch's box, of its fills only.
    const I16 high = Broadcast<I16>(INT16_MAX), low = Broadcast<I16>(INT16_MIN);
    if (BoxHidden(coverage, LeastLane(Pick(fill, left, high)), MostLane(Pick(fill, right, low)),
                  LeastLane(Pick(fill, top, high)), MostLane(Pick(fill, bottom, low))))
      return false;
  }
  Store(batch.kind, (fill & Broadcast<I16>(kFill)) | (line & Broadcast<I16>(kLine)));
  StoreCells(batch.left, left);
  StoreCells(batch.right, right);
  Store(batch.clamped, (least < xmin) | (most > xmax));
  Store(batch.top, top);
  Store(batch.bottom, bottom);
  Store(batch.colour,
        cell_rules::CellColour(Load<I16>(above.colour + first - 1), Load<I16>(above.colour + first),
                               Load<I16>(here.colour + first), Load<I16>(here.colour + first - 1)));
  cell_rules::OrderCorners(q);
  cell_rules::Widen(q, widen);
  const I16 pastAbove = Max(q.y[0], q.y[1]), beforeBelow = Min(q.y[2], q.y[3]);
  Store(batch.pastAbove, pastAbove), StoreCells(batch.pastAboveLanes, pastAbove);
  Store(batch.beforeBelow, beforeBelow), StoreCells(batch.beforeBelowLanes, beforeBelow);
  for (int e = 0; e < 4; ++e) {
    const I16 dx = q.x[(e + 1) % 4] - q.x[e], dy = q.y[(e + 1) % 4] - q.y[e];
    const I16 height = Abs(dy);
    Store(batch.height[e], height);
    Store(batch.up[e], dy < 0);
    // Edge 4-1 is walked up the screen, 2-3 down it, the caps as they go.
    const I16 up = e == 3 ? Broadcast<I16>(-1) : e == 1 ? I16{} : (I16)(dy < 0);
    const I16 run = (Abs(dx) ^ up) - up;
    StoreCells(batch.run[e], run);
    StoreCells(batch.base[e], q.x[e] + 1 + (I16)(dx < 0));
    StoreCells(batch.leftwardLanes[e], (I16)(dx < 0));
    if (e == 1 || e == 3) StoreCells(batch.topDividend[e], (((top - q.y[e]) ^ up) - up) * Abs(dx));
    if (e == 0 || e == 2) StoreCells(batch.start[e / 2], q.y[e]);
  }
  return true;
}

// DrawCellInGeneral for every cell of the frame, in the order of the row
// pass, onto the screen: the same pixels, in any clip window.  `coverage`
// is its working storage.
FL_APART void PaintCellsLastFirst(const ProjectedFrame& frame, Coverage& coverage,
                                  const ClipWindow& clip) {
  StartCoverage(coverage);
  const I16 xmin = Broadcast<I16>(clip.xmin), xmax = Broadcast<I16>(clip.xmax);
  constexpr int kLastBatch = 2 + (kGridSize - 2) / kCells * kCells;
  const auto point = [](const Row& r, int column) {
    return ScreenPoint{r.x[column], r.y[column], static_cast<uint8_t>(r.colour[column])};
  };
  ReverseBatch batch;
  for (int row = 1; row <= kGridSize; ++row) {
    const Row& above = frame.rows[row + 1];
    const Row& here = frame.rows[row];
    for (int first = kLastBatch; first >= 2; first -= kCells) {
      if (!LayOutBatch(above, here, first, clip, coverage, batch)) continue;
      for (int k = kCells - 1; k >= 0; --k) {
        if (batch.kind[k] == kFill) {
          FillUntaken(coverage, batch, k, xmin, xmax);
        } else if (batch.kind[k] == kLine) {
          const int c = first + k;
          LineUntaken(coverage, point(above, c - 1), point(above, c), point(here, c),
                      point(here, c - 1));
        }
      }
    }
  }
}

}  // namespace reverse_rows
