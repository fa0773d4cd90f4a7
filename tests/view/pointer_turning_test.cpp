// A drag across the picture as turning keys.
#include "view/pointer_turning.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace fl {
namespace {

struct Angles {
  int aboutX = 0, aboutY = 0;
};

// The turning keys as the view acts on them: 11 degrees each, modulo 360.
void Turn(Angles& a, char key) {
  const auto by = [](int& angle, int step) { angle = (angle + step + 360) % 360; };
  switch (key) {
    case 'u': by(a.aboutX, 11); break;
    case 'n': by(a.aboutX, -11); break;
    case 'h': by(a.aboutY, -11); break;
    case 'k': by(a.aboutY, 11); break;
    default: break;
  }
}

std::string AllKeys(PointerTurning& turning, bool live) {
  std::string all;
  for (std::string keys; !(keys = turning.TakeKeys(live)).empty();) all += keys;
  return all;
}

TEST(PointerTurningTest, DragsGiveTheKeysOfTheirDirectionOneStepPerDistance) {
  struct Case {
    const char* what;
    std::vector<std::pair<double, double>> moves;  // picture pixels, y down
    bool release = false;                          // let go after the first move
    const char* keys;                              // not live
  };
  const Case cases[] = {
      {"right", {{25, 0}}, false, "kkr"},
      {"left", {{-10, 0}}, false, "hr"},
      {"up in small moves", {{0, -4}, {0, -4}, {0, -4}, {0, -4}, {0, -4}}, false, "uur"},
      {"down", {{0, 31}}, false, "nnnr"},
      {"short of a step", {{9.9, -9.9}}, false, ""},
      {"diagonal", {{-20, 20}}, false, "hhnnr"},
      {"there and back", {{35, 0}, {-35, 0}}, false, ""},
      {"jitter", {{6, 0}, {-6, 0}, {6, 0}, {-6, 0}, {6, 0}}, false, ""},
      {"let go between", {{9, 0}, {9, 0}}, true, ""},
      {"not a number", {{1.0 / 0.0, 0}, {0, 12}}, false, "nr"},
  };
  for (const Case& c : cases) {
    for (const bool live : {false, true}) {
      PointerTurning turning;
      for (size_t i = 0; i < c.moves.size(); ++i) {
        turning.Move(c.moves[i].first, c.moves[i].second);
        if (c.release && i == 0) turning.Release();
      }
      std::string expected = c.keys;
      if (live && !expected.empty()) expected.pop_back();  // live turns draw themselves
      EXPECT_EQ(AllKeys(turning, live), expected) << c.what << (live ? ", live" : "");
      EXPECT_FALSE(turning.HasSteps()) << c.what;
    }
  }
}

TEST(PointerTurningTest, LongDragsComeInBatchesThatFitTheKeyBufferAndTurnAsEveryStepWould) {
  PointerTurning turning;
  turning.Move(300, 0);  // 30 steps
  const std::string first = turning.TakeKeys(false);
  EXPECT_EQ(first, std::string(kPointerTurnKeysAtOnce - 1, 'k') + "r");
  EXPECT_TRUE(turning.HasSteps());
  EXPECT_EQ(turning.TakeKeys(true), std::string(kPointerTurnKeysAtOnce, 'k'));
  EXPECT_EQ(turning.TakeKeys(false), std::string(30 - 2 * kPointerTurnKeysAtOnce + 1, 'k') + "r");
  EXPECT_FALSE(turning.HasSteps());

  // Wild drags, however long: the angles the keys handed out give are those
  // of every step taken one by one.
  const std::vector<std::pair<double, double>> drags[] = {
      {{5000, -3000}},
      {{-17, 3}, {-4000, 2}, {6, 7000}, {-1, -1}},
      {{36000, 0}, {0, -1810}},
  };
  for (const auto& moves : drags) {
    PointerTurning drag;
    Angles viaKeys, stepByStep;
    double restX = 0, restY = 0;
    for (const auto& [dx, dy] : moves) {
      drag.Move(dx, dy);
      for (const char key : AllKeys(drag, false)) Turn(viaKeys, key);
      restX += dx;
      restY += dy;
      for (; restX >= kPointerTurnDistance; restX -= kPointerTurnDistance) Turn(stepByStep, 'k');
      for (; restX <= -kPointerTurnDistance; restX += kPointerTurnDistance) Turn(stepByStep, 'h');
      for (; restY >= kPointerTurnDistance; restY -= kPointerTurnDistance) Turn(stepByStep, 'n');
      for (; restY <= -kPointerTurnDistance; restY += kPointerTurnDistance) Turn(stepByStep, 'u');
    }
    EXPECT_EQ(viaKeys.aboutX, stepByStep.aboutX);
    EXPECT_EQ(viaKeys.aboutY, stepByStep.aboutY);
  }
}

TEST(PointerTurningTest, TheWheelRollsANotchAKeyDrawnAtOnce) {
  const struct {
    int notches;
    bool live;
    std::string keys;
  } cases[] = {
      {0, false, ""},
      {1, false, "9r"},
      {3, true, "999"},
      {-2, false, "00r"},
      {-2, true, "00"},
      // However far it spins, the keys fit the key buffer with the redraw.
      {1000, false, std::string(kPointerTurnKeysAtOnce - 1, '9') + "r"},
      {std::numeric_limits<int>::min(), true, std::string(kPointerTurnKeysAtOnce - 1, '0')},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WheelTurnKeys(c.notches, c.live), c.keys) << c.notches << (c.live ? " live" : "");
}

}  // namespace
}  // namespace fl
