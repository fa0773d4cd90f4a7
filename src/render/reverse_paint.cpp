#include "render/reverse_paint.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>

#include "gfx/screen.h"
#include "gfx/edge.h"
#include "render/cell.h"
#include "render/cell_rules.h"

namespace fl {

namespace {

// A cell's corners lie on the screen, so an edge's t * |dx| stays below
// 2^17, and its height within 256.
constexpr int kEdgeShift = 32;
static_assert(EdgeDivisionIsExact(kEdgeShift, uint64_t{1} << 17, 256));
using CellEdge = Edge<kEdgeShift, int32_t, int64_t>;
CellEdge MakeCellEdge(int32_t xs, int32_t ys, int32_t xe, int32_t ye) {
  const int32_t height = std::abs(ye - ys);
  const auto m =
      static_cast<int64_t>(height == 0 ? 0 : kEdgeReciprocals<kEdgeShift, 256>[height]);
  return MakeEdge<kEdgeShift>(xs, int64_t{xe - xs}, m, int64_t{0}, int64_t{1}, xe < xs);
}

// The edge's x on row y, clamped to the clip window's columns, which are
// passed in: the screen's bytes may alias anything, so a global would be
// read again after every pixel.
inline int32_t EdgeX(const CellEdge& e, int32_t ys, int32_t y, int32_t xmin, int32_t xmax) {
  return std::clamp(e.At(std::abs(y - ys)), xmin, xmax);
}

// Pixel (x, y), just taken in its row's bits, is taken in its column's and,
// once its row of the group is taken throughout, in its group's.
inline void Take(Coverage& coverage, int32_t x, int32_t y) {
  const int w = y >> 6;
  const uint64_t bit = uint64_t{1} << (y & 63);
  coverage.column[x][w] |= bit;
  const uint64_t groupRow = coverage.row[y][x >> 6] >> (x & 56) & 0xFF;
  if (groupRow == 0xFF) coverage.group[x / kGroupColumns][w] |= bit;
}

// Paints the pixels of row y from x1 to x2 (within the screen) that are not
// taken yet, and takes them.
[[gnu::noinline]] void PaintUntakenSpan(Coverage& coverage, int32_t y, int32_t x1, int32_t x2,
                                        uint8_t colour);

// Most rows of a hidden cell lie in one word that is taken throughout:
// those end here without a call.
[[gnu::always_inline]] inline void PaintUntaken(Coverage& coverage, int32_t y, int32_t x1,
                                                int32_t x2, uint8_t colour) {
  if (x1 >> 6 == x2 >> 6) {
    const uint64_t span = (~uint64_t{0} >> (63 - (x2 & 63))) & (~uint64_t{0} << (x1 & 63));
    if ((span & ~coverage.row[y][x1 >> 6]) == 0) return;
  }
  PaintUntakenSpan(coverage, y, x1, x2, colour);
}

void PaintUntakenSpan(Coverage& coverage, int32_t y, int32_t x1, int32_t x2, uint8_t colour) {
  uint64_t* const taken = coverage.row[y];
  uint8_t* const line = DisplayMemory + kScreenWidth * y;
  if (x1 >> 6 == x2 >> 6) {
    const int w = x1 >> 6;
    const uint64_t span = (~uint64_t{0} >> (63 - (x2 & 63))) & (~uint64_t{0} << (x1 & 63));
    uint64_t open = span & ~taken[w];
    if (open == 0) return;
    taken[w] |= span;
    for (; open != 0; open &= open - 1) {
      const int x = 64 * w + std::countr_zero(open);
      line[x] = colour;
      Take(coverage, x, y);
    }
    return;
  }
  for (int w = x1 >> 6; w <= x2 >> 6; ++w) {
    const int from = std::max(x1, 64 * w) - 64 * w, to = std::min(x2, 64 * w + 63) - 64 * w;
    const uint64_t span = (~uint64_t{0} >> (63 - to)) & (~uint64_t{0} << from);
    uint64_t open = span & ~taken[w];
    if (open == 0) continue;
    taken[w] |= span;
    for (; open != 0; open &= open - 1) {
      const int x = 64 * w + std::countr_zero(open);
      line[x] = colour;
      Take(coverage, x, y);
    }
  }
}

inline void PaintPixelUntaken(Coverage& coverage, int32_t x, int32_t y, uint8_t colour) {
  uint64_t& taken = coverage.row[y][x >> 6];
  const uint64_t bit = uint64_t{1} << (x & 63);
  if (taken & bit) return;
  taken |= bit;
  Take(coverage, x, y);
  DisplayMemory[kScreenWidth * y + x] = colour;
}

// The rows top..bottom that may be open somewhere in the columns
// left..right, as bits by row: those open in a group of 8 columns that
// reaches into them.  Most cells lie where the groups around them are taken
// throughout, which a few words show.
[[gnu::always_inline]] inline bool GroupOpenRows(const Coverage& coverage, int32_t left,
                                                 int32_t right, int32_t top, int32_t bottom,
                                                 uint64_t (&open)[kColumnWords]) {
  const unsigned firstGroup = static_cast<unsigned>(left) / kGroupColumns;
  const unsigned lastGroup = static_cast<unsigned>(right) / kGroupColumns;
  const int firstWord = top >> 6, lastWord = bottom >> 6;
  uint64_t any = 0;
  for (int w = 0; w < kColumnWords; ++w) open[w] = 0;
  for (int w = firstWord; w <= lastWord; ++w) {
    uint64_t untaken = 0;
    for (unsigned g = firstGroup; g <= lastGroup; ++g) untaken |= ~coverage.group[g][w];
    const uint64_t rows = (w == firstWord ? ~uint64_t{0} << (top & 63) : ~uint64_t{0}) &
                          (w == lastWord ? ~uint64_t{0} >> (63 - (bottom & 63)) : ~uint64_t{0});
    open[w] = untaken & rows;
    any |= open[w];
  }
  return any != 0;
}

// Below this width a cell's rows are found open by its own columns.
constexpr int kNarrowColumns = 16;

// Of `rows` (bits of word w), those open in some column left..right.
inline uint64_t OpenInColumns(const Coverage& coverage, int32_t left, int32_t right, int w,
                              uint64_t rows) {
  uint64_t found = 0;
  for (int32_t x = left; x <= right; ++x) found |= rows & ~coverage.column[x][w];
  return found;
}

// DrawCellInGeneral's fill, of the pixels not yet taken.  Sorted, swapped and widened,
// corners 1 and 2 lie at least two rows above 3 and 4, so in FillQuad edge 2-3
// runs down the screen and 4-1 up it, and each side of a row is the x of the
// last edge that writes it:
//   left (upward and flat edges):  1-2 above y1, 4-1 on y1..y4, 3-4 below y4
//   right (downward edges):        1-2 above y2, 2-3 on y2..y3, 3-4 below y3
// Every edge that a row takes spans that row, so none is flat.  left..right
// and top..bottom are the cell's box, the columns and rows its widened
// corners reach, clipped as FillQuad clips them; `open` holds the rows that
// GroupOpenRows found open in it, and of a narrow cell those open in its
// own columns.  Out of line: most cells end before it.
[[gnu::noinline]] void FillUntaken(Coverage& coverage, const ClipWindow& clip, ScreenPoint a,
                                   ScreenPoint b, ScreenPoint c, ScreenPoint d, int32_t left,
                                   int32_t right, int32_t top, int32_t bottom,
                                   const uint64_t (&open)[kColumnWords]) {
  OrderedCell cell = OrderCell(a, b, c, d);
  cell_rules::Widen(cell.corners, cell_rules::kScreenWiden);
  const cell_rules::Corners<int16_t>& q = cell.corners;
  const int32_t x1 = q.x[0], y1 = q.y[0], x2 = q.x[1], y2 = q.y[1];
  const int32_t x3 = q.x[2], y3 = q.y[2], x4 = q.x[3], y4 = q.y[3];
  enum { k12, k23, k34, k41 };
  const CellEdge edges[4] = {MakeCellEdge(x1, y1, x2, y2), MakeCellEdge(x2, y2, x3, y3),
                             MakeCellEdge(x3, y3, x4, y4), MakeCellEdge(x4, y4, x1, y1)};
  const int32_t startY[4] = {y1, y2, y3, y4};
  const uint8_t colour = cell.colour;
  const int32_t xmin = clip.xmin, xmax = clip.xmax;
  // The cell a band of rows at a time: a band's pixels lie between its first
  // and last rows' ends and the corners within it (each side follows an edge
  // from one corner to the next, and an edge's x moves one way), so only the
  // rows open in those columns are laid out.  Tall cells lean, and a band's
  // columns are far fewer than the whole cell's.
  constexpr int kBandRows = 16;
  const int32_t cornerX[4] = {std::clamp(x1, xmin, xmax), std::clamp(x2, xmin, xmax),
                              std::clamp(x3, xmin, xmax), std::clamp(x4, xmin, xmax)};
  const int32_t cornerY[4] = {y1, y2, y3, y4};
  const auto leftAt = [&](int32_t y) {
    const int e = y < y1 ? k12 : (y <= y4 ? k41 : k34);
    return EdgeX(edges[e], startY[e], y, xmin, xmax);
  };
  const auto rightAt = [&](int32_t y) {
    const int e = y < y2 ? k12 : (y <= y3 ? k23 : k34);
    return EdgeX(edges[e], startY[e], y, xmin, xmax);
  };
  if (right - left < kNarrowColumns) {
    // Narrow: `open` holds the rows open in the cell's own columns.
    for (int w = 0; w < kColumnWords; ++w)
      for (uint64_t rows = open[w]; rows != 0; rows &= rows - 1) {
        const int32_t y = 64 * w + std::countr_zero(rows);
        const int32_t l = leftAt(y), r = rightAt(y);
        PaintUntaken(coverage, y, std::min(l, r), std::max(l, r), colour);
      }
    return;
  }
  for (int32_t first = top; first <= bottom; first = (first | (kBandRows - 1)) + 1) {
    const int32_t last = std::min(bottom, first | (kBandRows - 1));
    const int w = first >> 6;
    const uint64_t band = (~uint64_t{0} << (first & 63)) & (~uint64_t{0} >> (63 - (last & 63)));
    uint64_t rows = open[w] & band;
    if (rows == 0) continue;
    const int32_t l1 = leftAt(first), r1 = rightAt(first), l2 = leftAt(last), r2 = rightAt(last);
    int32_t from = std::min({l1, r1, l2, r2}), to = std::max({l1, r1, l2, r2});
    for (int k = 0; k < 4; ++k)
      if (cornerY[k] >= first && cornerY[k] <= last)
        from = std::min(from, cornerX[k]), to = std::max(to, cornerX[k]);
    uint64_t inGroups = 0;
    for (int g = from / kGroupColumns; g <= to / kGroupColumns; ++g)
      inGroups |= rows & ~coverage.group[g][w];
    if (inGroups == 0) continue;
    for (rows = OpenInColumns(coverage, from, to, w, inGroups); rows != 0; rows &= rows - 1) {
      const int32_t y = 64 * w + std::countr_zero(rows);
      const int32_t l = leftAt(y), r = rightAt(y);
      PaintUntaken(coverage, y, std::min(l, r), std::max(l, r), colour);
    }
  }
}

// DrawCellInGeneral's shaded line for a cell with a corner unset, its pixels in
// reverse, so that of a position plotted twice the later colour stays.
void LineUntaken(Coverage& coverage, ScreenPoint a, ScreenPoint b, ScreenPoint c, ScreenPoint d) {
  const cell_rules::Corners<int16_t> q = OrderCell(a, b, c, d).corners;
  const Point2 p3{q.x[2], q.y[2]}, p4{q.x[3], q.y[3]};
  ShadedLine line;
  if (p4.x == kUnsetCoord || !MakeShadedLine(p3, p4, c, d, line)) return;
  for (int32_t i = line.n; i >= 1; --i) {
    const auto x = static_cast<uint16_t>(p3.x + NearestInt(i * line.stepX));
    const auto y = static_cast<uint16_t>(p3.y + NearestInt(i * line.stepY));
    if (x < kScreenWidth && y < kScreenHeight)
      PaintPixelUntaken(coverage, x, y,
                        static_cast<uint8_t>(c.colour + NearestInt(i * line.stepC)));
  }
}

// Measured over many views: the two orders cost about the same at a rise
// near this (granularity 70 to 150 in most views).
constexpr int64_t kLastToFirstRise = 145000;

typedef int16_t Lanes __attribute__((vector_size(16)));

}  // namespace

PaintOrder ChoosePaintOrder(PaintOrder asked, int64_t rise) {
  if (asked != PaintOrder::kChosen) return asked;
  return rise >= kLastToFirstRise ? PaintOrder::kLastToFirst : PaintOrder::kFirstToLast;
}

void PaintCellsLastFirst(const ProjectedFrame& frame, Coverage& coverage, const ClipWindow& clip) {
  std::memset(&coverage, 0, sizeof coverage);
  const auto point = [](const PointRow& r, int column) {
    return ScreenPoint{r.x[column], r.y[column], static_cast<uint8_t>(r.colour[column])};
  };
  const auto splat = [](int16_t v) { return Lanes{v, v, v, v, v, v, v, v}; };
  const auto load = [](const int16_t* p) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
  };
  const auto least = [](Lanes a, Lanes b) { return a < b ? a : b; };
  const auto most = [](Lanes a, Lanes b) { return a > b ? a : b; };
  const Lanes unset = splat(kUnsetCoord), xmin = splat(clip.xmin), xmax = splat(clip.xmax);
  const Lanes ymin = splat(clip.ymin), ymax = splat(clip.ymax);
  // A fill's box: its corners' widened to every side.
  const Lanes widen = splat(cell_rules::kScreenWiden);
  // Each row's cells, by column: what each draws, and a fill's box.
  enum : int16_t { kNothing, kFill, kLine };
  alignas(16) int16_t kind[kRowSpan], left[kRowSpan], right[kRowSpan], top[kRowSpan],
      bottom[kRowSpan];
  // And for each run of 8 cells (columns 2 + 8k on): whether one draws a
  // line, and the box of all its fills, which hides the whole run when it
  // is taken (most runs of a rough picture are).
  constexpr int kRuns = (kGridSize + 6) / 8;
  bool runHasLine[kRuns];
  int16_t runLeft[kRuns], runRight[kRuns], runTop[kRuns], runBottom[kRuns];
  for (int row = 1; row <= kGridSize; ++row) {
    const PointRow& above = frame.rows[row + 1];
    const PointRow& here = frame.rows[row];
    for (int column = 2; column <= kGridSize; column += 8) {
      const Lanes xa = load(above.x + column - 1), xb = load(above.x + column);
      const Lanes xc = load(here.x + column), xd = load(here.x + column - 1);
      const Lanes ya = load(above.y + column - 1), yb = load(above.y + column);
      const Lanes yc = load(here.y + column), yd = load(here.y + column - 1);
      const Lanes t = most(ymin, least(least(ya, yb), least(yc, yd)) - widen);
      const Lanes b = least(ymax, most(most(ya, yb), most(yc, yd)) + widen);
      const Lanes l = least(xa, xb), r = most(xa, xb), l2 = least(xc, xd), r2 = most(xc, xd);
      const Lanes lo = least(l, l2) - widen, hi = most(r, r2) + widen;
      const Lanes set = (xa != unset) & (xb != unset) & (xd != unset);
      const Lanes landed = xc != unset;
      const Lanes k = landed & ((set & (t <= b) & splat(kFill)) | (~set & splat(kLine)));
      std::memcpy(kind + column, &k, sizeof k);
      const Lanes cl = most(xmin, least(xmax, lo)), cr = most(xmin, least(xmax, hi));
      std::memcpy(left + column, &cl, sizeof cl);
      std::memcpy(right + column, &cr, sizeof cr);
      std::memcpy(top + column, &t, sizeof t);
      std::memcpy(bottom + column, &b, sizeof b);
      // The run's box from its fills only: other lanes widen nothing.
      const Lanes fill = k == splat(kFill);
      const Lanes runL = fill ? cl : splat(INT16_MAX), runR = fill ? cr : splat(INT16_MIN);
      const Lanes runT = fill ? t : splat(INT16_MAX), runB = fill ? b : splat(INT16_MIN);
      const int run = (column - 2) / 8;
      int16_t l0 = INT16_MAX, r0 = INT16_MIN, t0 = INT16_MAX, b0 = INT16_MIN;
      bool line = false;
      for (int i = 0; i < 8; ++i) {
        l0 = std::min(l0, runL[i]), r0 = std::max(r0, runR[i]);
        t0 = std::min(t0, runT[i]), b0 = std::max(b0, runB[i]);
        line |= k[i] == kLine;
      }
      runHasLine[run] = line;
      runLeft[run] = l0, runRight[run] = r0, runTop[run] = t0, runBottom[run] = b0;
    }
    for (int run = kRuns - 1; run >= 0; --run) {
      uint64_t open[kColumnWords];
      if (!runHasLine[run] &&
          (runTop[run] > runBottom[run] || !GroupOpenRows(coverage, runLeft[run], runRight[run],
                                                          runTop[run], runBottom[run], open)))
        continue;
      for (int column = std::min(kGridSize, 2 + 8 * run + 7); column >= 2 + 8 * run; --column) {
        if (kind[column] == kNothing) continue;
        if (kind[column] == kFill) {
          if (!GroupOpenRows(coverage, left[column], right[column], top[column], bottom[column],
                             open))
            continue;
          // A narrow cell's own columns say whether it shows before its
          // corners are sorted: most tall narrow cells are hidden.
          if (right[column] - left[column] < kNarrowColumns) {
            uint64_t any = 0;
            for (int w = 0; w < kColumnWords; ++w)
              if (open[w] != 0)
                any |= open[w] = OpenInColumns(coverage, left[column], right[column], w, open[w]);
            if (any == 0) continue;
          }
        }
        const ScreenPoint a = point(above, column - 1), b = point(above, column);
        const ScreenPoint c = point(here, column), d = point(here, column - 1);
        if (kind[column] == kFill)
          FillUntaken(coverage, clip, a, b, c, d, left[column], right[column], top[column],
                      bottom[column], open);
        else
          LineUntaken(coverage, a, b, c, d);
      }
    }
  }
}

}  // namespace fl
