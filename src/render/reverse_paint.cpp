/*
 * Decides whether a frame's cells are painted from the last, and paints for that order the pixels
 * not yet taken. The coverage carries the state from one paint to the next, so StartCoverage has
 * to empty it before a frame's first cell. Each paint sets its bits before it grows the row's
 * taken span, because the span's ends are found from those bits.
 */
#include "render/reverse_paint.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>

#include "gfx/screen.h"
#include "gfx/span.h"
#include "render/cell.h"
#include "render/cell_rules.h"

namespace fl {

namespace {

void PaintPixelUntaken(Coverage& coverage, int32_t x, int32_t y, uint8_t colour) {
  uint64_t& taken = coverage.row[y][x >> 6];
  const uint64_t bit = uint64_t{1} << (x & 63);
  if (taken & bit) return;
  taken |= bit;
  DisplayMemory[kScreenWidth * y + x] = colour;
  GrowTakenSpan(coverage, y, x, x);
}

// Measured over many views: the two orders cost about the same at a rise
// near this (granularity 70 to 150 in most views).
constexpr int64_t kLastToFirstRise = 110000;

}  // namespace

PaintOrder ChoosePaintOrder(PaintOrder asked, int64_t rise) {
  if (asked != PaintOrder::kChosen) return asked;
  // Over 40,000 points the threshold is a mean rise of 2.75 pixels a point.
  return rise >= kLastToFirstRise ? PaintOrder::kLastToFirst : PaintOrder::kFirstToLast;
}

void StartCoverage(Coverage& coverage) {
  std::memset(coverage.row, 0, sizeof coverage.row);
  // Left above right marks an empty span; its negative length lets the first pixels taken replace
  // it.
  std::fill(std::begin(coverage.solidLeft), std::end(coverage.solidLeft), INT16_MAX);
  std::fill(std::begin(coverage.solidRight), std::end(coverage.solidRight), INT16_MIN);
}

void PaintUntakenRow(Coverage& coverage, int32_t y, int32_t x1, int32_t x2, uint8_t colour) {
  uint64_t* const taken = coverage.row[y];
  uint8_t* const line = DisplayMemory + kScreenWidth * y;
  const uint64_t fill = colour * 0x0101010101010101ull;
  bool painted = false;
  for (int w = x1 >> 6; w <= x2 >> 6; ++w) {
    const int from = std::max(x1, 64 * w) - 64 * w, to = std::min(x2, 64 * w + 63) - 64 * w;
    // For x1 = 60 and x2 = 70, word 0 gives bits 60 to 63 and word 1 bits 0 to 6.
    const uint64_t span = (~uint64_t{0} >> (63 - to)) & (~uint64_t{0} << from);
    uint64_t open = span & ~taken[w];
    if (open == 0) continue;
    painted = true;
    taken[w] |= span;
    // The open pixels a span at a time: mostly one, the whole span or an end of it.
    while (open != 0) {
      const int first = std::countr_zero(open);
      const uint64_t rest = ~(open >> first);
      const int count = rest == 0 ? 64 - first : std::countr_zero(rest);
      uint8_t* const p = line + 64 * w + first;
      if (count <= 8) {
        PaintShortSpan(p, static_cast<unsigned>(count), fill);
      } else {
        std::memset(p, colour, static_cast<size_t>(count));
      }
      // A shift by 64 is undefined, so a stretch that reaches bit 63 ends the word here.
      open &= first + count >= 64 ? 0 : ~uint64_t{0} << (first + count);
    }
  }
  if (painted) GrowTakenSpan(coverage, y, x1, x2);
}

// Its pixels in reverse, so that of a position plotted twice the later
// colour stays.
void LineUntaken(Coverage& coverage, ScreenPoint a, ScreenPoint b, ScreenPoint c, ScreenPoint d) {
  // The ends are the ordered corners 3 and 4, while the colour starts from c as passed.
  const cell_rules::Corners<int16_t> q = OrderCell(a, b, c, d).corners;
  const Point2 p3{q.x[2], q.y[2]}, p4{q.x[3], q.y[3]};
  ShadedLine line;
  if (p4.x == kUnsetCoord || !MakeShadedLine(p3, p4, c, d, line)) return;
  for (int32_t i = line.n; i >= 1; --i) {
    // Unsigned, a negative position such as -1 becomes 65535, so one comparison rejects both sides
    // of the screen.
    const auto x = static_cast<uint16_t>(p3.x + NearestInt(i * line.stepX));
    const auto y = static_cast<uint16_t>(p3.y + NearestInt(i * line.stepY));
    if (x < kScreenWidth && y < kScreenHeight)
      PaintPixelUntaken(coverage, x, y,
                        static_cast<uint8_t>(c.colour + NearestInt(i * line.stepC)));
  }
}

}  // namespace fl
