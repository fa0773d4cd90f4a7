// A drag or the wheel as the turning keys: the steps, their order, the rest
// of a step kept, and bad input.
#include "platform/pointer_turning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace fl {
namespace {

TEST(PointerTurning, EachStepOfADragIsOneTurningKeyTheNearEdgeFollowingThePointer) {
  struct Move {
    double x, y;
    const char* keys;
  };
  const struct {
    const char* what;
    std::vector<Move> moves;
  } cases[] = {
      {"less than a step", {{115.9, 100, ""}, {100, 84.1, ""}}},
      {"right turns as h, left as k", {{116, 100, "h"}, {148, 100, "hh"}, {100, 100, "kkk"}}},
      {"up tilts as u, down as n", {{100, 68, "uu"}, {100, 132, "nnnn"}}},
      {"the rest of a step is kept",
       {{110, 100, ""}, {120, 100, "h"}, {131, 100, ""}, {132, 100, "h"}}},
      {"a diagonal alternates", {{132, 132, "hnhn"}, {100, 116, "kku"}}},
      {"steps in the order they fall due", {{148, 116, "hhhn"}, {100, 164, "knknkn"}}},
      {"back and forth", {{84, 100, "k"}, {116, 100, "hh"}, {84, 100, "kk"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PointerTurning turning;
    turning.Press(100, 100);
    for (const Move& m : c.moves) EXPECT_EQ(turning.Move(m.x, m.y), m.keys) << m.x << "," << m.y;
  }
}

TEST(PointerTurning, OnlyADragTurnsAndBadMotionTurnsNothing) {
  PointerTurning turning;
  EXPECT_FALSE(turning.Dragging());
  EXPECT_EQ(turning.Move(500, 500), "") << "no button down";
  turning.Press(0, 0);
  EXPECT_TRUE(turning.Dragging());
  EXPECT_EQ(turning.Move(std::numeric_limits<double>::quiet_NaN(), 50), "");
  EXPECT_EQ(turning.Move(std::numeric_limits<double>::infinity(), 0), "");
  // A jump of the pointer is at most a whole turn each way.
  EXPECT_LE(turning.Move(1e9, -1e9).size(), 2u * (360 / 11 + 1));
  turning.Release();
  EXPECT_EQ(turning.Move(0, 0), "") << "released";
  // A new press counts from where it is.
  turning.Press(0, 0);
  EXPECT_EQ(turning.Move(16, 0), "h");
}

// However the pointer wanders, the keys add up to where it is: the turns
// about each axis are the whole steps between the press and the pointer.
TEST(PointerTurning, TheKeysAddUpToTheWholeStepsTheDragCovered) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> step(-40.0, 40.0);
  for (int run = 0; run < 50; ++run) {
    PointerTurning turning;
    double x = 300, y = 200;
    turning.Press(x, y);
    long across = 0, down = 0;
    for (int i = 0; i < 40; ++i) {
      x += step(random);
      y += step(random);
      for (const char k : turning.Move(x, y)) {
        across += k == 'h' ? 1 : k == 'k' ? -1 : 0;
        down += k == 'n' ? 1 : k == 'u' ? -1 : 0;
      }
      ASSERT_LE(std::abs((x - 300) / kDragStepPixels - static_cast<double>(across)), 1.0);
      ASSERT_LE(std::abs((y - 200) / kDragStepPixels - static_cast<double>(down)), 1.0);
    }
  }
}

TEST(PointerTurning, TheWheelRollsANotchAKey) {
  const struct {
    int notches;
    std::string keys;
  } cases[] = {{0, ""},
               {1, "9"},
               {3, "999"},
               {-2, "00"},
               {std::numeric_limits<int>::min(), std::string(360 / 11 + 1, '0')}};
  for (const auto& c : cases) EXPECT_EQ(PointerTurning::Wheel(c.notches), c.keys) << c.notches;
}

}  // namespace
}  // namespace fl
