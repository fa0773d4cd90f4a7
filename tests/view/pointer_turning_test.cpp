// A drag across the picture, a wheel and whole steps as turning steps.
#include "view/pointer_turning.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

namespace fl {
namespace {

// Both angles are degrees in 0..359, a range that Turn keeps. Roll has no angle here, since the
// drags below give steps only across and up or down.
struct Angles {
  int aboutX = 0, aboutY = 0;
};

// The turning keys as the view acts on them: 11 degrees each, modulo 360.
void Turn(int& angle, int steps) {
  // Adding one step at a time keeps the sum below 371 before the remainder is taken, so a large
  // count cannot overflow the angle.
  for (; steps > 0; --steps) angle = (angle + 11) % 360;
  // The % of C++ keeps the sign of its left side, so 360 is added first: one step back from 0
  // gives 349, not -11.
  for (; steps < 0; ++steps) angle = (angle - 11 + 360) % 360;
}

void Turn(Angles& a, const TurnSteps& steps) {
  Turn(a.aboutY, steps.across);  // k adds, h takes away
  Turn(a.aboutX, steps.upDown);  // u adds, n takes away
}

// Lives in the unnamed namespace, where the tests find it by plain lookup. EXPECT_EQ would look
// for it from inside gtest by argument type and miss it, hence the EXPECT_TRUE(a == b) below.
bool operator==(const TurnSteps& a, const TurnSteps& b) {
  return a.across == b.across && a.upDown == b.upDown && a.roll == b.roll;
}

TEST(PointerTurningTest, DragsGiveTheNetStepsOfTheirDirectionOneStepPerDistance) {
  struct Case {
    const char* what;
    // A step takes 10 pixels: 25 to the right give 2 steps, 9.9 give none, and 3610 give 361,
    // which is a full round of 360 and 1 more.
    std::vector<std::pair<double, double>> moves;  // picture pixels, y down
    bool release = false;                          // let go after the first move
    TurnSteps steps;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"right", {{25, 0}}, false, {2, 0, 0}},
      {"left", {{-10, 0}}, false, {-1, 0, 0}},
      {"up in small moves", {{0, -4}, {0, -4}, {0, -4}, {0, -4}, {0, -4}}, false, {0, 2, 0}},
      {"down", {{0, 31}}, false, {0, -3, 0}},
      {"short of a step", {{9.9, -9.9}}, false, {}},
      {"diagonal", {{-20, 20}}, false, {-2, -2, 0}},
      {"there and back", {{35, 0}, {-35, 0}}, false, {}},
      {"jitter", {{6, 0}, {-6, 0}, {6, 0}, {-6, 0}, {6, 0}}, false, {}},
      {"let go between", {{9, 0}, {9, 0}}, true, {}},
      {"not a number", {{inf, 0}, {0, 12}}, false, {0, -1, 0}},
      {"once round and more", {{3610, 0}}, false, {1, 0, 0}},
      {"there and back, far beyond any count", {{1e300, 0}, {-1e300, 0}}, false, {}},
  };
  for (const Case& c : cases) {
    PointerTurning turning;
    for (size_t i = 0; i < c.moves.size(); ++i) {
      turning.Move(c.moves[i].first, c.moves[i].second);
      // Letting go drops travel short of a step. Without it, 9 and 9 would add up to 18 and give
      // one.
      if (c.release && i == 0) turning.Release();
    }
    // Asked before Take, which empties the count. Moves of 35 and -35 must answer no here, because
    // their steps cancel out.
    EXPECT_EQ(turning.HasSteps(), c.steps.Any()) << c.what;
    const TurnSteps taken = turning.Take();
    EXPECT_TRUE(taken == c.steps) << c.what << ": " << taken.across << ", " << taken.upDown;
    EXPECT_FALSE(turning.HasSteps()) << c.what << ": all of them are taken at once";
  }
}

TEST(PointerTurningTest, StepsTakenNowAndThenTurnAsEveryStepTakenOneByOne) {
  // Wild drags, taken at any points: the angles are those of every step.
  const std::vector<std::pair<double, double>> drags[] = {
      {{5000, -3000}},
      {{-17, 3}, {-4000, 2}, {6, 7000}, {-1, -1}},
      {{36000, 0}, {0, -1810}},
      {{3.3, 3.3}, {3.3, 3.3}, {3.3, 3.3}, {3.3, 3.3}, {-40, 0}},
  };
  for (const auto& moves : drags) {
    PointerTurning drag;
    Angles taken, stepByStep;
    double restX = 0, restY = 0;
    for (const auto& [dx, dy] : moves) {
      drag.Move(dx, dy);
      // Taking after every move must leave the travel short of a step in the drag: four moves of
      // 3.3 give one step only at the fourth.
      Turn(taken, drag.Take());
      restX += dx;
      restY += dy;
      for (; restX >= kPointerTurnDistance; restX -= kPointerTurnDistance)
        Turn(stepByStep.aboutY, 1);
      for (; restX <= -kPointerTurnDistance; restX += kPointerTurnDistance)
        Turn(stepByStep.aboutY, -1);
      // Picture y grows downwards, so downward travel takes away from the angle about x.
      for (; restY >= kPointerTurnDistance; restY -= kPointerTurnDistance)
        Turn(stepByStep.aboutX, -1);
      for (; restY <= -kPointerTurnDistance; restY += kPointerTurnDistance)
        Turn(stepByStep.aboutX, 1);
    }
    // Angles are compared, not counts, because counts may differ by whole rounds: 500 steps and
    // 140 steps both turn 0 to 100 degrees.
    EXPECT_EQ(taken.aboutX, stepByStep.aboutX);
    EXPECT_EQ(taken.aboutY, stepByStep.aboutY);
  }
}

TEST(PointerTurningTest, WholeStepsJoinADragsAndWrapAtElevenTurns) {
  const int most = std::numeric_limits<int>::max();  // 127 more than a multiple of 360
  const struct {
    const char* what;
    // Sums fold into half a round either way. In the last row, across is 2 + 127 + 127 = 256,
    // which is -104 after taking off 360.
    std::vector<TurnSteps> added;
    TurnSteps steps;  // with the drag's two steps across
  } cases[] = {
      {"a wheel's notch", {{0, 0, -1}}, {2, 0, -1}},
      {"buttons each way", {{1, 0, 0}, {0, -1, 0}, {-1, 0, 0}, {0, 0, 2}}, {2, -1, 2}},
      {"360 steps are eleven whole turns", {{360, -360, 361}}, {2, 0, 1}},
      {"more than half round is the other way", {{179, -181, 200}}, {-179, 179, -160}},
      {"the most a count holds, twice",
       {{most, most, -most}, {most, most, -most}},
       {-104, -106, 106}},
  };
  for (const auto& c : cases) {
    PointerTurning turning;
    turning.Move(25, 0);  // two steps across, and travel towards a third
    for (const TurnSteps& steps : c.added) turning.Add(steps);
    const TurnSteps taken = turning.Take();
    EXPECT_TRUE(taken == c.steps) << c.what << ": " << taken.across << ", " << taken.upDown << ", "
                                  << taken.roll;
    // The 5 pixels left over from the 25 and these 5 make one more step, so neither Add nor Take
    // may clear the travel.
    turning.Move(5, 0);
    EXPECT_EQ(turning.Take().across, 1) << c.what << ": the drag's travel is kept";
  }
}

}  // namespace
}  // namespace fl
