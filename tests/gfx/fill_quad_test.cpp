#include "gfx/fill_quad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gfx/screen.h"

namespace fl {
namespace {

constexpr uint8_t kSentinel = 0xEE;
constexpr uint8_t kColour = 5;

struct RowSpan {
  int row, left, right;
};

// The painted pixels of each touched row as one span; a row with a gap or a
// stray colour is reported as a failure.
std::map<int, std::pair<int, int>> PaintedSpans() {
  std::map<int, std::pair<int, int>> spans;
  for (int y = 0; y < kScreenHeight; ++y) {
    const uint8_t* row = DisplayMemory + y * kScreenWidth;
    int left = -1, right = -1;
    for (int x = 0; x < kScreenWidth; ++x) {
      if (row[x] == kSentinel) continue;
      EXPECT_EQ(row[x], kColour) << "pixel " << x << ", " << y;
      if (left < 0) left = x;
      EXPECT_TRUE(right < 0 || right == x - 1) << "gap in row " << y << " before x " << x;
      right = x;
    }
    if (left >= 0) spans[y] = {left, right};
  }
  return spans;
}

struct QuadCase {
  const char* name;
  int16_t c[8];
  int top, bottom;                // rows expected painted; top > bottom for none
  std::vector<RowSpan> expected;  // exact spans of some of those rows
};

void CheckQuad(const QuadCase& q, const ClipWindow& clip = kWholeScreen) {
  SCOPED_TRACE(q.name);
  std::memset(DisplayMemory, kSentinel, kFramebufferSize);
  FillQuad(clip, q.c[0], q.c[1], q.c[2], q.c[3], q.c[4], q.c[5], q.c[6], q.c[7], kColour);
  const auto spans = PaintedSpans();
  std::vector<int> rows;
  for (const auto& [row, span] : spans) rows.push_back(row);
  std::vector<int> expectedRows;
  for (int y = q.top; y <= q.bottom; ++y) expectedRows.push_back(y);
  EXPECT_EQ(rows, expectedRows);
  for (const RowSpan& e : q.expected) {
    const auto it = spans.find(e.row);
    ASSERT_NE(it, spans.end()) << "row " << e.row;
    EXPECT_EQ(it->second, std::make_pair(e.left, e.right)) << "row " << e.row;
  }
}

std::vector<RowSpan> EveryRow(int top, int bottom, int (*left)(int), int (*right)(int)) {
  std::vector<RowSpan> rows;
  for (int y = top; y <= bottom; ++y) rows.push_back({y, left(y), right(y)});
  return rows;
}

using FillQuadTest = ::testing::Test;

TEST_F(FillQuadTest, PaintsRowsBetweenItsEdges) {
  const auto zero = [](int) { return 0; };
  const QuadCase cases[] = {
      {"square",
       {0, 0, 10, 0, 10, 10, 0, 10},
       0,
       10,
       EveryRow(0, 10, zero, [](int) { return 10; })},
      {"square, other winding",
       {0, 0, 0, 10, 10, 10, 10, 0},
       0,
       10,
       EveryRow(0, 10, zero, [](int) { return 10; })},
      {"slanted", {0, 0, 10, 3, 12, 12, 1, 9}, 0, 12, {{1, 1, 3}, {5, 1, 10}}},
      {"slanted, other winding", {0, 0, 1, 9, 12, 12, 10, 3}, 0, 12, {{1, 0, 4}, {5, 0, 11}}},
      {"repeated corner makes a triangle",
       {0, 0, 10, 10, 10, 10, 0, 10},
       0,
       10,
       EveryRow(0, 10, zero, [](int y) { return y; })},
      {"self-crossing: later edges win",
       {0, 0, 10, 10, 10, 0, 0, 10},
       0,
       10,
       EveryRow(0, 10, zero, [](int y) { return 10 - y; })},
  };
  for (const QuadCase& q : cases) CheckQuad(q);
}

TEST_F(FillQuadTest, TruncatesEachEdgeTowardItsStartCorner) {
  // The edge (0,0)-(3,2) gives x 0, 1, 3 walked down and 3, 2, 0 walked up:
  // row 1 tells the two windings apart, and a floor would give 1 for both.
  const QuadCase cases[] = {
      {"edge walked down", {0, 0, 3, 2, 0, 2, 0, 2}, 0, 2, {{0, 0, 0}, {1, 0, 1}, {2, 0, 3}}},
      {"edge walked up", {0, 0, 0, 2, 0, 2, 3, 2}, 0, 2, {{0, 0, 0}, {1, 0, 2}, {2, 0, 3}}},
  };
  for (const QuadCase& q : cases) CheckQuad(q);
}

TEST_F(FillQuadTest, ClipsToTheWindow) {
  const QuadCase cases[] = {
      {"wholly above", {10, -9, 20, -9, 20, -1, 10, -1}, 1, 0, {}},
      {"wholly below", {10, 200, 20, 200, 20, 230, 10, 230}, 1, 0, {}},
      {"through the bottom",
       {10, 197, 20, 197, 20, 203, 10, 203},
       197,
       199,
       {{197, 10, 20}, {198, 10, 20}, {199, 10, 20}}},
      {"through the top", {10, -3, 20, -3, 20, 1, 10, 1}, 0, 1, {{0, 10, 20}, {1, 10, 20}}},
      {"left of the window squeezes onto x 0",
       {-30, 5, -20, 5, -20, 8, -30, 8},
       5,
       8,
       {{5, 0, 0}, {6, 0, 0}, {7, 0, 0}, {8, 0, 0}}},
      {"right of the window squeezes onto x 319",
       {330, 5, 340, 5, 340, 8, 330, 8},
       5,
       8,
       {{5, 319, 319}, {6, 319, 319}, {7, 319, 319}, {8, 319, 319}}},
      {"beyond every edge",
       {-1, -1, 320, 50, 320, 200, -1, 150},
       0,
       199,
       {{0, 0, 5}, {50, 0, 319}, {100, 0, 319}, {150, 0, 319}, {199, 314, 319}}},
      {"far corners",
       {-32768, -32768, 32767, -32768, 32767, 32767, -32768, 32767},
       0,
       199,
       {{0, 0, 319}, {199, 0, 319}}},
  };
  for (const QuadCase& q : cases) CheckQuad(q);
}

TEST_F(FillQuadTest, FormsEdgeProductsBeyondSixteenBits) {
  // At row 199 the edge (-1,-1)-(320,200) needs 200 * 321, past 32767; the
  // diagonal from corner to corner of the coordinate range needs more than
  // 32 bits and must still land on x = y.
  const QuadCase cases[] = {
      {"long edge",
       {-1, -1, 320, 200, -1, 200, -1, 200},
       0,
       199,
       {{0, 0, 0}, {100, 0, 160}, {199, 0, 318}}},
      {"diagonal of the coordinate range",
       {-32768, -32768, 32767, 32767, -32768, 32767, -32768, 32767},
       0,
       199,
       EveryRow(
           0, 199, [](int) { return 0; }, [](int y) { return y; })},
  };
  for (const QuadCase& q : cases) CheckQuad(q);
}

TEST_F(FillQuadTest, InterpolatesEveryRowOfAnEdgeExactly) {
  // The edge under test runs between (xs, ys) and (xe, ye); the other three
  // close the quad along x = 319, so each row's left end is the edge's x
  // there: xs + trunc((y - ys) * (xe - xs) / (ye - ys)). Walked upward, the
  // edge's start row belongs to the flat edge that closes the quad. Ends
  // far off the screen start the walk part-way along the edge.
  const int16_t xValues[] = {0, 1, 7, 100, 317, 318};
  const int16_t yValues[] = {-30000, -201, -3, 0, 1, 2, 3, 5, 8, 99, 198, 199, 250, 32000};
  int checked = 0;
  for (int16_t xs : xValues)
    for (int16_t xe : xValues)
      for (int16_t ys : yValues)
        for (int16_t ye : yValues) {
          if (ys == ye) continue;
          std::memset(DisplayMemory, kSentinel, kFramebufferSize);
          FillQuad(kWholeScreen, xs, ys, xe, ye, 319, ye, 319, ys, kColour);
          const int first = std::max<int>(0, std::min(ys, ye));
          const int last = std::min<int>(199, std::max(ys, ye));
          for (int y = first; y <= last; ++y) {
            if (ye < ys && y == ys) continue;
            const int64_t want = xs + int64_t{y - ys} * (xe - xs) / (ye - ys);
            const uint8_t* row = DisplayMemory + y * kScreenWidth;
            ASSERT_EQ(row[want], kColour)
                << xs << "," << ys << " to " << xe << "," << ye << " row " << y;
            if (want > 0) {
              ASSERT_EQ(row[want - 1], kSentinel)
                  << xs << "," << ys << " to " << xe << "," << ye << " row " << y;
            }
            ++checked;
          }
        }
  EXPECT_GT(checked, 0);
}

TEST_F(FillQuadTest, ClampsToAClipWindowSmallerThanTheScreen) {
  const QuadCase q{"small window",
                   {0, 0, 30, 0, 30, 30, 0, 30},
                   5,
                   8,
                   {{5, 10, 20}, {6, 10, 20}, {7, 10, 20}, {8, 10, 20}}};
  CheckQuad(q, ClipWindow{10, 20, 5, 8});
}

TEST_F(FillQuadTest, FlatQuadPaintsFromTheLeastToTheGreatestCorner) {
  // A call before leaves a value in the downward column of row 7; nothing
  // stale may reach the flat span.
  std::memset(DisplayMemory, kSentinel, kFramebufferSize);
  FillQuad(kWholeScreen, 300, 0, 300, 0, 300, 9, 300, 9, kColour);
  const QuadCase cases[] = {
      {"flat", {5, 7, 30, 7, 12, 7, -4, 7}, 7, 7, {{7, 0, 30}}},
      {"flat, one point", {40, 7, 40, 7, 40, 7, 40, 7}, 7, 7, {{7, 40, 40}}},
      {"flat, off the window", {5, 200, 30, 200, 12, 200, 4, 200}, 1, 0, {}},
  };
  for (const QuadCase& q : cases) CheckQuad(q);
}

}  // namespace
}  // namespace fl
