// Internal to the renderer: the whole picture one grid row at a time, on
// the compiler's vectors.  A row is projected four points at a time
// (doubles) and its cells are laid out sixteen at a time (16-bit lanes),
// then painted one by one in column order, or from the last cell
// (reverse_paint.h) when the cells are tall.  The point's turn, the cell's
// rules and its edges are the program's one copy of each (view_terms.h,
// cell_rules.h, gfx/edge.h), on lanes.
//
// No include guard: a kernel file includes this once for each instruction
// set, with FL_ROWS_NAMESPACE naming its copy, and FL_ROWS_AVX2 defined
// for the copy built for AVX2 (rows_avx2.cpp, rows_128bit.cpp).
// Every function here is inlined into that file's entry point.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

#include "gfx/edge.h"
#include "gfx/screen.h"
#include "gfx/span.h"
#include "render/cell.h"
#include "render/cell_rules.h"
#include "render/render_storage.h"
#include "render/reverse_paint.h"
#include "render/screen_point.h"
#include "render/view_state.h"
#include "render/view_terms.h"
#include "terrain/heightmap.h"

#if defined(FL_ROWS_AVX2)
#include <immintrin.h>
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#define FL_ROWS_WASM 1
#endif
// SSE2's, on x86-64 and (emscripten carries them onto WebAssembly SIMD) in
// the page.
#if !defined(FL_ROWS_AVX2) && defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace fl::FL_ROWS_NAMESPACE {

#if defined(FL_ROWS_AVX2)
#define FL_INLINE [[gnu::always_inline, gnu::target("avx2")]] inline
#define FL_APART [[gnu::noinline, gnu::target("avx2")]] inline
#define FL_LAMBDA __attribute__((always_inline, target("avx2")))
#else
#define FL_INLINE [[gnu::always_inline]] inline
#define FL_APART [[gnu::noinline]] inline
#define FL_LAMBDA __attribute__((always_inline))
#endif

// A vector as wide as the instruction set's registers: the lanes do not
// wait on one another, and more of them than registers would hold go to
// memory and back.
#if defined(FL_ROWS_AVX2)
constexpr int kVectorBytes = 32;
#else
constexpr int kVectorBytes = 16;
#endif
constexpr int kCells = kVectorBytes / 2;   // cells per vector
constexpr int kPoints = kVectorBytes / 8;  // points per vector
typedef int16_t I16 __attribute__((vector_size(kVectorBytes)));
typedef uint16_t U16 __attribute__((vector_size(kVectorBytes)));
typedef double F64 __attribute__((vector_size(kVectorBytes)));
typedef int64_t I64 __attribute__((vector_size(kVectorBytes)));
typedef int32_t PointsI32 __attribute__((vector_size(4 * kPoints)));
typedef int16_t PointsI16 __attribute__((vector_size(2 * kPoints)));
typedef uint8_t PointsU8 __attribute__((vector_size(kPoints)));
typedef uint8_t CellsU8 __attribute__((vector_size(kCells)));

using cell_rules::Pick;
using cell_rules::Splat;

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
FL_INLINE I16 Min(const I16& a, const I16& b) { return a < b ? a : b; }
FL_INLINE I16 Max(const I16& a, const I16& b) { return a > b ? a : b; }
FL_INLINE I16 Abs(const I16& a) { return a < 0 ? -a : a; }

// The conversions the projection needs.  With AVX2 each is an instruction
// or two, and so on WebAssembly SIMD, whose compiler makes slow ones of its
// own (one lane at a time); elsewhere the compiler's own conversions of
// these vectors.
FL_INLINE F64 BytesToDoubles(const uint8_t* p) {
#if defined(FL_ROWS_AVX2)
  int32_t four;
  std::memcpy(&four, p, 4);
  return (F64)_mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(four)));
#elif defined(FL_ROWS_WASM)
  static_assert(kPoints == 2);
  return (F64)wasm_f64x2_convert_low_u32x4(
      wasm_u32x4_extend_low_u16x8(wasm_u16x8_extend_low_u8x16(wasm_v128_load16_splat(p))));
#else
  return __builtin_convertvector(Load<PointsU8>(p), F64);
#endif
}
FL_INLINE I16 WidenBytes(const uint8_t* p) {
#if defined(FL_ROWS_AVX2)
  return (I16)_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
#elif defined(FL_ROWS_WASM)
  return (I16)wasm_u16x8_load8x8(p);
#else
  return __builtin_convertvector(Load<CellsU8>(p), I16);
#endif
}

// v, made where it is kept and then used as it stands.  The page's compiler
// makes a vector constant anew at each use, three or four instructions each
// time, inside loops too; a value it cannot see through is made once, before
// the loop, and kept.
template <class V>
FL_INLINE V Kept(V v) {
#if defined(FL_ROWS_WASM)
  __asm__("" : "+r"(v));
#endif
  return v;
}

// The projection's constants in every lane.
struct ProjectionConstants {
  F64 half, one, heightMiddle, screenMiddleX, screenMiddleY;
  FL_INLINE static ProjectionConstants Make() {
    const auto splat = [](double v) FL_LAMBDA { return Kept(Splat<F64>(0) + v); };
    return {splat(0.5), splat(1.0), splat(127.0), splat(160.0), splat(100.0)};
  }
};

// NearestInt on four lanes, as whole doubles: halves away from zero, and
// anything beyond +-1e9 (NaN too) held there, far off the screen either way.
FL_INLINE F64 Nearest(F64 v, const ProjectionConstants& k) {
#if defined(FL_ROWS_AVX2)
  // Here the rounding takes any double, and the store saturates.
  const F64 whole = (F64)_mm256_round_pd((__m256d)v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
#elif defined(FL_ROWS_WASM)
  const F64 whole = (F64)wasm_f64x2_trunc((v128_t)v);  // as with AVX2
#else
  constexpr double kLimit = 1000000000.0;
  v = v > -kLimit ? v : Splat<F64>(0) - kLimit;
  v = v > kLimit ? Splat<F64>(0) + kLimit : v;
  const F64 whole = __builtin_convertvector(__builtin_convertvector(v, PointsI32), F64);
#endif
  const F64 fraction = v - whole;  // exact
  return whole + (F64)((I64)k.one & (fraction >= k.half)) -
         (F64)((I64)k.one & (fraction <= -k.half));
}
// Whole doubles within 32 bits into 16-bit lanes, saturated: beyond 16
// bits a position is off the screen.
FL_INLINE void StoreWhole(int16_t* p, const F64& v) {
#if defined(FL_ROWS_AVX2)
  const __m128i i32 = _mm256_cvttpd_epi32((__m256d)v);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packs_epi32(i32, i32));
#elif defined(FL_ROWS_WASM)
  // Beyond 32 bits WebAssembly saturates where AVX2 gives -2^31: off the
  // screen either way.  (No position is NaN: its divisor is at least
  // kDepthEpsilon from 0.)
  const v128_t i32 = wasm_i32x4_trunc_sat_f64x2_zero((v128_t)v);
  wasm_v128_store32_lane(p, wasm_i16x8_narrow_i32x4(i32, i32), 0);
#else
  PointsI32 i32 = __builtin_convertvector(v, PointsI32);
  i32 = i32 < -32768 ? Splat<PointsI32>(-32768) : i32;
  i32 = i32 > 32767 ? Splat<PointsI32>(32767) : i32;
  Store(p, __builtin_convertvector(i32, PointsI16));
#endif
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
  constexpr int kPadded = 208;  // whole vectors of 16
  alignas(32) int16_t screenX[kPadded], screenY[kPadded];
  alignas(32) uint8_t bytes[kPadded];
  std::memcpy(bytes, heights, kGridSize);
  // Past the last column: off the screen, so never landed.
  for (int i = kGridSize; i < kPadded; ++i) screenX[i] = -1, screenY[i] = -1, bytes[i] = 0;

  const F64 z = Splat<F64>(0) + static_cast<double>(row - 100);
  const ProjectionConstants k = ProjectionConstants::Make();
  for (int i = 0; i < kGridSize; i += kPoints) {
    // gridHeight / 2.0, as the height byte - 127 halved (exactly, as a
    // product by 0.5 is).
    const F64 y = (BytesToDoubles(bytes + i) - k.heightMiddle) * k.half;
    F64 xEye, yEye, depth;
    TurnAndMove(v, kAboutX, kAboutY, kAboutZ, Load<F64>(v.columnX + i), y, z, xEye, yEye, depth);
    const F64 scale = ProjectionScale(v, depth);
    StoreWhole(screenX + i, Nearest(xEye * scale, k) + k.screenMiddleX);
    StoreWhole(screenY + i, k.screenMiddleY - Nearest(yEye * scale, k));
  }

  for (int i = 0; i < kPadded; i += kCells) {
    const int column = i + 1;
    const I16 sx = Load<I16>(screenX + i), sy = Load<I16>(screenY + i);
    const I16 landed = ((U16)sx <= 319) & ((U16)sy <= 199);
    Store(out.x + column, Pick(landed, sx, Splat<I16>(kUnsetCoord)));
    Store(out.y + column, Pick(landed, sy, Load<I16>(stale.y + column)));
    Store(out.colour + column,
          Pick(landed, WidenBytes(bytes + i), Load<I16>(stale.colour + column)));
  }
}

// A batch of 16 cells (8 on the 128-bit kernel) laid out for painting.  A
// small cell has its corners inside the screen (1..318, 1..198), no more
// than 5 columns and 5 rows apart: widened it spans 3..8 rows, each at most
// 8 pixels wide.  Row i of such a cell starts at DisplayMemory + start[i]
// and goes on for extra[i] pixels; rows past its last repeat the last one.
// A narrow cell (5 rows or fewer, up to 4 pixels each, at most two of them
// single pixels, and a second row of two or more) is painted with two word
// stores a row, at first[i] and last[i], both inside the row or, for a
// single pixel, inside the second row; and two byte stores at pixel[0] and
// pixel[1], the single pixels or else a pixel of the first row.  A wide
// cell is painted row by row from start and extra.
static_assert(cell_rules::kScreenWiden == 1, "the small cells' sizes follow from it");
enum : int16_t { kNoCell, kNarrowCell, kWideCell, kOtherCell };
struct CellBatch {
  alignas(32) uint16_t start[8][kCells];
  alignas(32) uint16_t first[8][kCells];
  alignas(32) uint16_t last[8][kCells];
  alignas(32) uint16_t pixel[2][kCells];
  alignas(32) int16_t extra[8][kCells];
  alignas(32) int16_t rows[kCells];
  alignas(32) uint16_t fill[kCells];  // the colour in both bytes
  alignas(32) int16_t kind[kCells];
};

// A small cell's edges are at most 7 rows high and t * |dx| at most 7 * 7,
// so 9 bits of shift divide exactly and t * |dx| * m stays within 15 bits.
constexpr int kSmallEdgeShift = 9;
static_assert(EdgeDivisionIsExact(kSmallEdgeShift, 49, 7));
static_assert(49 * EdgeReciprocal<kSmallEdgeShift>(1) < (1 << 15));
using SmallEdge = Edge<kSmallEdgeShift, I16, I16>;

// m of an edge n rows high, for n = 1..7 (garbage beyond, in lanes never
// picked).
FL_INLINE I16 SmallEdgeReciprocal(const I16& n) {
  constexpr auto m = [](int k) { return static_cast<int>(EdgeReciprocal<kSmallEdgeShift>(k)); };
#if defined(FL_ROWS_AVX2)
  // As a byte shuffle: low bytes of m at 0..7, high bytes at 8..15, in both
  // halves.
  constexpr auto lo = [m](int k) { return static_cast<char>(k == 0 ? 0 : m(k) & 0xFF); };
  constexpr auto hi = [m](int k) { return static_cast<char>(k == 0 ? 0 : m(k) >> 8); };
  const __m256i table =
      _mm256_setr_epi8(lo(0), lo(1), lo(2), lo(3), lo(4), lo(5), lo(6), lo(7), hi(0), hi(1), hi(2),
                       hi(3), hi(4), hi(5), hi(6), hi(7), lo(0), lo(1), lo(2), lo(3), lo(4), lo(5),
                       lo(6), lo(7), hi(0), hi(1), hi(2), hi(3), hi(4), hi(5), hi(6), hi(7));
  return (I16)_mm256_shuffle_epi8(table, (__m256i)((n & 7) * 0x0101 + 0x0800));
#elif defined(FL_ROWS_WASM)
  // The same byte shuffle on one 128-bit half.
  constexpr auto lo = [m](int k) { return static_cast<int8_t>(k == 0 ? 0 : m(k) & 0xFF); };
  constexpr auto hi = [m](int k) { return static_cast<int8_t>(k == 0 ? 0 : m(k) >> 8); };
  const v128_t table = wasm_i8x16_make(lo(0), lo(1), lo(2), lo(3), lo(4), lo(5), lo(6), lo(7),
                                       hi(0), hi(1), hi(2), hi(3), hi(4), hi(5), hi(6), hi(7));
  return (I16)wasm_i8x16_swizzle(table, (v128_t)((n & 7) * 0x0101 + 0x0800));
#else
  I16 r = Splat<I16>(0);
#pragma GCC unroll 7
  for (int k = 1; k <= 7; ++k) r = Pick(n == Splat<I16>(k), Splat<I16>(m(k)), r);
  return r;
#endif
}

// The edge from corner s to corner e of a small cell, walked down from the
// row `top`.
FL_INLINE SmallEdge MakeSmallEdge(const I16& xs, const I16& ys, const I16& xe, const I16& ye,
                                  const I16& top) {
  const I16 dx = xe - xs, dy = ye - ys;
  // +1 down the screen, -1 up it (a mask is -1 where true).
  const I16 direction = (dy < 0) - (dy > 0);
  return MakeEdge<kSmallEdgeShift>(xs, dx, SmallEdgeReciprocal(Abs(dy)),
                                   I16((top - ys) * direction), direction, dx < 0);
}

// Whether any lane of a mask is set, in an instruction or two.
FL_INLINE bool AnyLane(const I16& mask) {
#if defined(FL_ROWS_AVX2)
  return !_mm256_testz_si256((__m256i)mask, (__m256i)mask);
#elif defined(__SSE2__)
  return _mm_movemask_epi8((__m128i)mask) != 0;
#else
  uint64_t part[kVectorBytes / 8];
  std::memcpy(part, &mask, sizeof part);
  uint64_t any = 0;
  for (const uint64_t p : part) any |= p;
  return any != 0;
#endif
}

// DrawCellInGeneral's work up to the painting for the cells of columns
// first .. first + kCells - 1 (A, B from `above`, C, D from `here`), in
// steps: what one step leaves the next.
struct BatchLayout {
  cell_rules::Corners<I16> q;
  I16 small, landed;
  I16 top, rows;
  SmallEdge e12, e23, e34, e41;
  U16 rowStart;
  bool deep;  // whether any cell has rows past the 5th
  I16 wide;
  // The row last laid out, and what the rows after it take from rows 0 and 1.
  U16 start, donorFirst, donorLast, pixelFirst, pixelLast, firstRowStart;
  I16 extra, firstRowExtra, singles;
};

// The corners, whether each cell is small, and its colour.
FL_INLINE void ReadBatchCorners(const Row& above, const Row& here, int first, bool fullWindow,
                                BatchLayout& l, CellBatch& batch) {
  l.singles = Splat<I16>(0);
  cell_rules::Corners<I16>& q = l.q;
  q = {{Load<I16>(above.x + first - 1), Load<I16>(above.x + first), Load<I16>(here.x + first),
        Load<I16>(here.x + first - 1)},
       {Load<I16>(above.y + first - 1), Load<I16>(above.y + first), Load<I16>(here.y + first),
        Load<I16>(here.y + first - 1)}};
  l.landed = q.x[2] != kUnsetCoord;
  const I16 leastX = Min(Min(q.x[0], q.x[1]), Min(q.x[2], q.x[3]));
  const I16 mostX = Max(Max(q.x[0], q.x[1]), Max(q.x[2], q.x[3]));
  const I16 leastY = Min(Min(q.y[0], q.y[1]), Min(q.y[2], q.y[3]));
  const I16 mostY = Max(Max(q.y[0], q.y[1]), Max(q.y[2], q.y[3]));
  // An unset corner (x = -32767) fails the first test.
  I16 small = (leastX > 0) & (mostX < Splat<I16>(kScreenWidth - 1)) & (leastY > 0) &
              (mostY < Splat<I16>(kScreenHeight - 1));
  small &= ((U16)mostX - (U16)leastX < 6) & ((U16)mostY - (U16)leastY < 6);
  l.small = fullWindow ? small : Splat<I16>(0);
  const I16 colour =
      cell_rules::CellColour(Load<I16>(above.colour + first - 1), Load<I16>(above.colour + first),
                             Load<I16>(here.colour + first), Load<I16>(here.colour + first - 1));
  Store(batch.fill, colour * 0x0101);
}

// After the corners are ordered: widened, the cells' first row, how many
// rows each has, and their edges.
FL_INLINE void StartBatchEdges(BatchLayout& l, CellBatch& batch) {
  cell_rules::Corners<I16>& q = l.q;
  cell_rules::Widen(q, Splat<I16>(cell_rules::kScreenWiden));
  l.top = Min(q.y[0], q.y[1]);
  l.rows = Max(q.y[2], q.y[3]) - l.top + 1;
  Store(batch.rows, l.rows);
  // Corners 1 and 2 lie at least two rows above 3 and 4, so edge 2-3 goes
  // down the screen and 4-1 up it, and each side of a row is the x of the
  // last edge that writes it in FillQuad:
  //   left (upward and flat edges):  1-2 above y1, 4-1 on y1..y4, 3-4 below y4
  //   right (downward edges):        1-2 above y2, 2-3 on y2..y3, 3-4 below y3
  l.e12 = MakeSmallEdge(q.x[0], q.y[0], q.x[1], q.y[1], l.top);
  l.e23 = MakeSmallEdge(q.x[1], q.y[1], q.x[2], q.y[2], l.top);
  l.e34 = MakeSmallEdge(q.x[2], q.y[2], q.x[3], q.y[3], l.top);
  l.e41 = MakeSmallEdge(q.x[3], q.y[3], q.x[0], q.y[0], l.top);
  l.rowStart = (U16)l.top * Splat<U16>(kScreenWidth);
  l.wide = l.rows > 5;
  l.deep = AnyLane(l.wide);
}

// Row i (0..7) of every cell: where it starts and how far it goes on, and
// for rows 0..4 the narrow cells' word and byte stores.
template <int i>
FL_INLINE void LayOutBatchRow(BatchLayout& l, CellBatch& batch) {
  const cell_rules::Corners<I16>& q = l.q;
  const I16 y = l.top + Splat<I16>(i);
  const I16 a = l.e12.Next(), b = l.e23.Next(), c = l.e34.Next(), d = l.e41.Next();
  const I16 left = Pick(y < q.y[0], a, Pick(y <= q.y[3], d, c));
  const I16 right = Pick(y < q.y[1], a, Pick(y <= q.y[2], b, c));
  const I16 from = Min(left, right);
  const U16 startHere =
      l.rowStart + Splat<U16>(static_cast<uint16_t>(kScreenWidth * i)) + (U16)from;
  const I16 extraHere = Max(left, right) - from;
  const I16 inside = i < 3 ? Splat<I16>(-1) : Splat<I16>(i) < l.rows;
  if constexpr (i < 3) {
    l.start = startHere, l.extra = extraHere;
  } else {
    l.start = Pick(inside, startHere, l.start), l.extra = Pick(inside, extraHere, l.extra);
  }
  Store(batch.start[i], l.start);
  Store(batch.extra[i], l.extra);
  if constexpr (i >= 5) return;
  l.wide |= l.extra >= 4;
  // A single-pixel row sends its word stores to the cell's second row: the
  // first row's go there once it is known.  Its pixel takes one of the
  // cell's two byte stores, which otherwise repeat a pixel of the first row.
  const I16 several = l.extra > 0;
  const I16 single = ~several & inside;
  if constexpr (i == 0)
    l.pixelFirst = l.start, l.pixelLast = l.start, l.firstRowStart = l.start,
    l.firstRowExtra = l.extra;
  l.pixelFirst = Pick(single & (l.singles == 0), l.start, l.pixelFirst);
  l.pixelLast = Pick(single, l.start, l.pixelLast);
  l.singles -= single;
  if constexpr (i == 1) {
    l.wide |= ~several;
    l.donorFirst = l.start, l.donorLast = l.start + (U16)l.extra - 1;
    const I16 firstRowSeveral = l.firstRowExtra > 0;
    Store(batch.first[0], Pick(firstRowSeveral, l.firstRowStart, l.donorFirst));
    Store(batch.last[0],
          Pick(firstRowSeveral, l.firstRowStart + (U16)l.firstRowExtra - 1, l.donorLast));
  }
  if constexpr (i >= 1) {
    Store(batch.first[i], Pick(several, l.start, l.donorFirst));
    Store(batch.last[i], Pick(several, l.start + (U16)l.extra - 1, l.donorLast));
  }
}

// After rows 0..4: rows 5..7 where a cell has them, and each cell's kind.
FL_INLINE void FinishBatch(BatchLayout& l, CellBatch& batch) {
  if (l.deep) {
    LayOutBatchRow<5>(l, batch);
    LayOutBatchRow<6>(l, batch);
    LayOutBatchRow<7>(l, batch);
  }
  l.wide |= l.singles > 2;
  Store(batch.pixel[0], l.pixelFirst);
  Store(batch.pixel[1], l.pixelLast);
  Store(batch.kind, Pick(l.small, Pick(l.wide, Splat<I16>(kWideCell), Splat<I16>(kNarrowCell)),
                         Pick(l.landed, Splat<I16>(kOtherCell), Splat<I16>(kNoCell))));
}

// Cells begin .. end - 1 of a batch, those of them in the grid.
FL_INLINE void PaintBatch(const Row& above, const Row& here, int first, const CellBatch& batch,
                          int begin, int end, const ClipWindow& clip) {
  end = std::min(end, kGridSize + 1 - first);
  uint8_t* const screen = DisplayMemory;
  for (int k = begin; k < end; ++k) {
    const uint16_t fill = batch.fill[k];
    if (batch.kind[k] == kNarrowCell) {
      // 3 to 5 rows: the 4th and 5th repeat the last when there are fewer.
      screen[batch.pixel[0][k]] = static_cast<uint8_t>(fill);
      screen[batch.pixel[1][k]] = static_cast<uint8_t>(fill);
#pragma GCC unroll 5
      for (int i = 0; i < 5; ++i) {
        std::memcpy(screen + batch.first[i][k], &fill, 2);
        std::memcpy(screen + batch.last[i][k], &fill, 2);
      }
    } else if (batch.kind[k] == kWideCell) {
      for (int i = 0; i < batch.rows[k]; ++i)
        PaintShortSpan(screen + batch.start[i][k], batch.extra[i][k] + 1u,
                       fill * 0x0001000100010001ull);
    } else if (batch.kind[k] == kOtherCell) {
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

// The cells of columns first .. first + kCells - 1 laid out, while those
// of `before` (if any, of the same grid row, from column beforeFirst) are
// painted a share at a time between the steps: laying out is arithmetic and
// painting is stores, so the processor does both at once.
FL_INLINE void LayOutBatch(const Row& above, const Row& here, int first, bool fullWindow,
                           CellBatch& batch, const CellBatch* before, int beforeFirst,
                           const ClipWindow& clip) {
  constexpr int kShare = kCells / 8;  // the layout has eight steps to paint after
  const auto paintShare = [&](int step) FL_LAMBDA {
    if (before != nullptr)
      PaintBatch(above, here, beforeFirst, *before, kShare * step, kShare * step + kShare, clip);
  };
  BatchLayout l;
  ReadBatchCorners(above, here, first, fullWindow, l, batch);
  paintShare(0);
  cell_rules::OrderCorners(l.q);
  paintShare(1);
  StartBatchEdges(l, batch);
  paintShare(2);
  LayOutBatchRow<0>(l, batch);
  paintShare(3);
  LayOutBatchRow<1>(l, batch);
  paintShare(4);
  LayOutBatchRow<2>(l, batch);
  paintShare(5);
  LayOutBatchRow<3>(l, batch);
  paintShare(6);
  LayOutBatchRow<4>(l, batch);
  paintShare(7);
  FinishBatch(l, batch);
}

// The row buffers as lanes: the render's starting state in, its end state
// out.
FL_INLINE void LoadRow(const RowBuffer& buffer, Row& row) {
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

#include "render/reverse_rows.h"

// Every cell of the frame in column order, each batch painted while the
// next is laid out.  Built once, not in each of RenderRows' turns.
FL_APART void PaintCellsFirstLast(const ProjectedFrame& frame, const ClipWindow& clip) {
  const bool fullWindow = CoversScreen(clip);
  CellBatch batches[2];
  for (int row = kGridSize; row >= 1; --row) {
    const Row& above = frame.rows[row + 1];
    const Row& here = frame.rows[row];
    const CellBatch* laidOut = nullptr;
    int laidOutFirst = 0;
    for (int first = 2, r = 0; first <= kGridSize; first += kCells, ++r) {
      CellBatch& batch = batches[r & 1];
      LayOutBatch(above, here, first, fullWindow, batch, laidOut, laidOutFirst, clip);
      laidOut = &batch;
      laidOutFirst = first;
    }
    PaintBatch(above, here, laidOutFirst, *laidOut, 0, kCells, clip);
  }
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
    // A lane gains at most 224 / kCells times 200 a row (14 or 28 times) and
    // is emptied every 8 rows: within 16 bits, read unsigned.
    rise += RowRise(frame.rows[row + 1], frame.rows[row]);
    if (row % 8 == 1) {
      for (int i = 0; i < kCells; ++i) totalRise += static_cast<uint16_t>(rise[i]);
      rise = Splat<I16>(0);
    }
    stale = &frame.rows[row];
  }
  if (ChoosePaintOrder(view.paintOrder, totalRise) == PaintOrder::kLastToFirst)
    reverse_rows::PaintCellsLastFirst(frame, view.coverage, clip);
  else
    PaintCellsFirstLast(frame, clip);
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

// The whole picture, after the row buffers are marked.
FL_INLINE void Render(const Heightmap& map, ViewState& view, const ClipWindow& clip) {
  View v;
  static_cast<ViewTerms&>(v) =
      ReadViewTerms(view.viewAngles, view.eyePosition, view.projectionDistance);
  for (int i = 0; i < kGridSize; ++i) v.columnX[i] = static_cast<double>(i + 1 - 100);
  const ViewAngles& a = view.viewAngles;
  switch ((a.aboutX > 0) * 4 + (a.aboutY > 0) * 2 + (a.aboutZ > 0)) {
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

// Cell `cell` (0..15) of columns first .. first + 15, laid out with its
// batch and painted alone, on a full screen.
FL_INLINE void PaintCellOfBatch(const Row& above, const Row& here, int first, int cell) {
  CellBatch batch;
  first += cell / kCells * kCells;
  LayOutBatch(above, here, first, true, batch, nullptr, 0, kWholeScreen);
  PaintBatch(above, here, first, batch, cell % kCells, cell % kCells + 1, kWholeScreen);
}

#undef FL_INLINE
#undef FL_APART
#undef FL_LAMBDA

}  // namespace fl::FL_ROWS_NAMESPACE
