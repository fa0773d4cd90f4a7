/*
 * Checks how one landscape cell is painted into DisplayMemory: the order of its corners, the
 * widening and colour of its quad, and the shaded line drawn instead when a corner is unset. The
 * drawing tests fill the screen with a sentinel, paint one cell and compare the whole screen, so a
 * stray pixel fails as surely as a missing one. The expected screen comes from a direct FillQuad
 * call or from a list of pixels. DisplayMemory is shared, so it must be refilled before each
 * drawing. One further test holds the rules on vector lanes to the results of the same rules on
 * single cells.
 */
#include "render/cell.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "gfx/fill_quad.h"
#include "gfx/screen.h"
#include "render/cell_rules.h"

namespace fl {
namespace {

constexpr uint8_t kSentinel = 0xEE;  // so that colour 0 shows
constexpr int16_t U = kUnsetCoord;

using Screen = std::array<uint8_t, kFramebufferSize>;

// A copy is needed because the next fill and drawing overwrite DisplayMemory.
Screen Snapshot() {
  Screen s;
  std::memcpy(s.data(), DisplayMemory, kFramebufferSize);
  return s;
}

// Lists only the pixels that differ, so a failure names places instead of dumping two screens.
// Offset 6419, for example, is reported as (19, 20), since 6419 = 20 * 320 + 19.
std::vector<std::string> Differences(const Screen& got, const Screen& want) {
  std::vector<std::string> out;
  for (int i = 0; i < kFramebufferSize; ++i)
    if (got[i] != want[i])
      out.push_back("(" + std::to_string(i % kScreenWidth) + ", " +
                    std::to_string(i / kScreenWidth) + ") is " + std::to_string(got[i]) +
                    ", want " + std::to_string(want[i]));
  return out;
}

// The cell with A, B on the row above and C, D on this row, as the
// renderer draws it.
void DrawCell(ScreenPoint a, ScreenPoint b, ScreenPoint c, ScreenPoint d) {
  // The corners run round the cell, A to B above and C to D back below, so D lies under A and C
  // under B.
  const ScreenPoint previous[2] = {a, b};
  DrawCellInGeneral(previous, &d, c, kWholeScreen);
}

class CellTest : public ::testing::Test {
 protected:
  void SetUp() override { std::memset(DisplayMemory, kSentinel, kFramebufferSize); }
};

TEST_F(CellTest, SortCornersIsAStrictSelectionSort) {
  // x names the corner's input position; equal y values show which of
  // them each pass picks and how a swap carries a corner past its equals.
  const struct {
    std::array<int16_t, 4> y;
    std::array<int16_t, 4> order;
  } cases[] = {
      {{1, 2, 3, 4}, {0, 1, 2, 3}},
      {{4, 3, 2, 1}, {3, 2, 1, 0}},
      {{5, 5, 5, 5}, {0, 1, 2, 3}},
      {{2, 2, 1, 3}, {2, 1, 0, 3}},  // a stable sort would give 2, 0, 1, 3
      {{3, 1, 1, 2}, {1, 2, 3, 0}},
      {{20, 20, 10, 10}, {2, 3, 0, 1}},
      {{0, 0, 20, 20}, {0, 1, 2, 3}},
      {{150, 150, 20, 20}, {2, 3, 0, 1}},
  };
  for (const auto& c : cases) {
    Point2 corners[4];
    for (int i = 0; i < 4; ++i) corners[i] = Point2{static_cast<int16_t>(i), c.y[i]};
    // Traced for y {3, 1, 1, 2}: the first pass swaps corners 0 and 1, giving 1, 0, 2, 3; the
    // second swaps 0 with 2, giving 1, 2, 0, 3; the third swaps 0 with 3, giving 1, 2, 3, 0. A
    // swap only for a strictly smaller y leaves equal corners where they are.
    SortCorners(corners);
    std::array<int16_t, 4> order;
    for (int i = 0; i < 4; ++i) order[i] = corners[i].x;
    EXPECT_EQ(order, c.order) << "y " << c.y[0] << " " << c.y[1] << " " << c.y[2] << " " << c.y[3];
  }
}

TEST_F(CellTest, TheRulesOnLanesActAsOnEachCellAlone) {
  // The painters apply the same rules to many cells at once: every lane
  // must end as the cell would alone, ties and unset corners included.
  typedef int16_t Lanes __attribute__((vector_size(16)));
  // The fixed seed makes a failing trial come back under the same number.
  std::mt19937 random(11);
  std::uniform_int_distribution<int> coordinate(-3, 6), colour(0, 255);
  for (int trial = 0; trial < 2000; ++trial) {
    cell_rules::Corners<Lanes> lanes{};
    // One per lane: a 16-byte vector holds eight int16_t values.
    cell_rules::Corners<int16_t> alone[8];
    Lanes colours[4];
    for (int k = 0; k < 8; ++k)
      for (int i = 0; i < 4; ++i) {
        // Small values, so that ties are common; now and then an unset x.
        const int16_t x = trial % 5 == 0 && i == 3 && k % 3 == 0
                              ? kUnsetCoord
                              : static_cast<int16_t>(coordinate(random));
        // Drawn for an unset corner too, because ordering goes by y and still has to place that
        // corner.
        const auto y = static_cast<int16_t>(coordinate(random));
        lanes.x[i][k] = alone[k].x[i] = x;
        lanes.y[i][k] = alone[k].y[i] = y;
        colours[i][k] = static_cast<int16_t>(colour(random));
      }
    cell_rules::OrderCorners(lanes);
    // Adding the scalar to a zero vector spreads it over all eight lanes.
    cell_rules::Widen(lanes, Lanes{} + cell_rules::kScreenWiden);
    const Lanes mixed = cell_rules::CellColour(colours[0], colours[1], colours[2], colours[3]);
    for (int k = 0; k < 8; ++k) {
      cell_rules::OrderCorners(alone[k]);
      cell_rules::Widen(alone[k], cell_rules::kScreenWiden);
      for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(lanes.x[i][k], alone[k].x[i]) << "trial " << trial << " lane " << k;
        ASSERT_EQ(lanes.y[i][k], alone[k].y[i]) << "trial " << trial << " lane " << k;
      }
      ASSERT_EQ(mixed[k], cell_rules::CellColour<int16_t>(colours[0][k], colours[1][k],
                                                          colours[2][k], colours[3][k]));
    }
  }
}

TEST_F(CellTest, FillsTheWidenedQuadInTheAverageColour) {
  const struct {
    const char* name;
    ScreenPoint a, b, c, d;
    // The corners expected after ordering and widening: upper left, upper right, lower right,
    // lower left. Each moves one pixel outwards, so a square from 10 to 20 becomes 9 to 21. Where
    // two corners of a pair share an x, one still goes left and the other right, as 10 and 10
    // become 9 and 11.
    int16_t quad[8];
    // The average of the four colours, rounded down: 10 + 11 + 12 + 13 = 46 gives 11. In the
    // slanted case the sum is 1019 and gives 254, so it must not be held in 8 bits.
    uint8_t colour;
  } cases[] = {
      {"square",
       {10, 10, 10},
       {20, 10, 11},
       {20, 20, 12},
       {10, 20, 13},
       {9, 9, 21, 9, 21, 21, 9, 21},
       11},
      {"square given turned",
       {20, 20, 1},
       {10, 20, 2},
       {10, 10, 3},
       {20, 10, 5},
       {9, 9, 21, 9, 21, 21, 9, 21},
       2},
      {"slanted",
       {10, 10, 255},
       {20, 10, 255},
       {25, 20, 255},
       {15, 20, 254},
       {9, 9, 21, 9, 26, 21, 14, 21},
       254},
      // The upper pair is A and D, not A and B: the corners run D, A, B, C.
      {"kite",
       {30, 40, 0},
       {44, 52, 0},
       {30, 60, 0},
       {18, 49, 3},
       {17, 48, 31, 39, 45, 53, 29, 61},
       0},
      {"upper pair one above the other",
       {10, 5, 0},
       {10, 8, 0},
       {20, 20, 0},
       {5, 20, 0},
       {9, 4, 11, 7, 21, 21, 4, 21},
       0},
      {"lower pair one above the other",
       {10, 5, 0},
       {30, 5, 0},
       {20, 15, 0},
       {20, 20, 0},
       {9, 4, 31, 4, 21, 16, 19, 21},
       0},
      {"on the screen's edges",
       {0, 0, 8},
       {319, 0, 8},
       {319, 199, 8},
       {0, 199, 8},
       {-1, -1, 320, -1, 320, 200, -1, 200},
       8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(DisplayMemory, kSentinel, kFramebufferSize);
    // The expected screen uses the same fill the cell should end in, so this test judges the
    // corners and the colour and not the fill's own edges.
    FillQuad(kWholeScreen, c.quad[0], c.quad[1], c.quad[2], c.quad[3], c.quad[4], c.quad[5],
             c.quad[6], c.quad[7], c.colour);
    const Screen want = Snapshot();
    std::memset(DisplayMemory, kSentinel, kFramebufferSize);
    DrawCell(c.a, c.b, c.c, c.d);
    EXPECT_EQ(Differences(Snapshot(), want), std::vector<std::string>{});
  }
}

struct Pixel {
  int x, y, colour;
};

// The cases fit one rule: the corners are ordered by y, unset ones included, and the line joins
// the lower two. So the y left in an unset corner matters: with D unset at y 5 the line runs from
// C to A, but at y 25 D is itself in the lower pair and nothing is drawn.
TEST_F(CellTest, DrawsAShadedLineWhenACornerIsUnset) {
  const struct {
    const char* name;
    ScreenPoint a, b, c, d;
    // The starting point is not plotted: from C at x 20 to D at x 10 there are ten steps, the
    // first at 19 with colour 95. Offsets from the start are rounded, not positions, so half a
    // step left of 20 gives 19. Towards A there are 14 steps over 10 pixels: steps 1 and 2 both
    // land on (19, 19), and the second leaves its colour, 100 - 14 = 86.
    std::vector<Pixel> pixels;  // the final state; later plots win
  } cases[] = {
      {"along the current row",
       {U, 0, 0},
       {U, 0, 0},
       {20, 20, 100},
       {10, 20, 50},
       {{19, 20, 95},
        {18, 20, 90},
        {17, 20, 85},
        {16, 20, 80},
        {15, 20, 75},
        {14, 20, 70},
        {13, 20, 65},
        {12, 20, 60},
        {11, 20, 55},
        {10, 20, 50}}},
      {"unset corners below: nothing", {U, 150, 0}, {U, 150, 0}, {20, 20, 100}, {10, 20, 50}, {}},
      {"C and D coincide: nothing", {U, 0, 0}, {U, 0, 0}, {20, 20, 100}, {20, 20, 50}, {}},
      {"halves go away from zero",
       {U, 0, 0},
       {U, 0, 0},
       {20, 20, 100},
       {19, 22, 97},
       {{19, 21, 98}, {19, 22, 97}}},
      {"the length truncates: root 8 gives 2 steps",
       {U, 0, 0},
       {U, 0, 0},
       {20, 20, 100},
       {18, 22, 90},
       {{19, 21, 95}, {18, 22, 90}}},
      // C right of D stays right: the line starts beside D and ends on C,
      // and the colours still run from C's to D's.
      {"lower pair given left to right",
       {U, 0, 0},
       {U, 0, 0},
       {20, 20, 100},
       {21, 22, 103},
       {{20, 21, 102}, {20, 20, 103}}},
      {"towards A, some positions twice",
       {10, 10, 10},
       {20, 10, 11},
       {20, 20, 100},
       {U, 5, 0},
       {{19, 19, 86},
        {18, 18, 79},
        {17, 17, 71},
        {16, 16, 57},
        {15, 15, 50},
        {14, 14, 36},
        {13, 13, 29},
        {12, 12, 21},
        {11, 11, 7},
        {10, 10, 0}}},
      {"only D unset, stale y below", {10, 10, 10}, {20, 10, 11}, {20, 20, 100}, {U, 25, 0}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(DisplayMemory, kSentinel, kFramebufferSize);
    Screen want;
    // What the list does not name must keep the sentinel, the line's own starting pixel included.
    want.fill(kSentinel);
    for (const Pixel& p : c.pixels) want[p.x + kScreenWidth * p.y] = static_cast<uint8_t>(p.colour);
    DrawCell(c.a, c.b, c.c, c.d);
    EXPECT_EQ(Differences(Snapshot(), want), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace fl
