// The waits of every back end, on a clock that a test moves: where each
// sleep ends and which frames are served on the way.
#include "platform/pacing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "pc/frame_clock.h"

namespace fl {
namespace {

constexpr int64_t kFrame = kTicksPerFrame;

// A back end's clock and sleep: each sleep wakes `lateBy` ticks late, or not
// at all for the first `shortSleeps` (as a signal cuts a sleep short).
struct FakeMachine {
  int64_t now = 0;
  int64_t lateBy = 0;
  int shortSleeps = 0;
  std::vector<int64_t> sleptUntil;
  std::vector<int64_t> framesServedAt;

  Pacing MakePacing() {
    return Pacing({[this] { return now; },
                   [this](int64_t ticks) {
                     sleptUntil.push_back(ticks);
                     if (shortSleeps > 0) {
                       --shortSleeps;
                       return;
                     }
                     now = std::max(now, ticks + lateBy);
                   },
                   [this] { framesServedAt.push_back(now); }});
  }
};

TEST(Pacing, RetraceWaitEndsAtTheNextFrameStartEvenWhenOneStartsNow) {
  const struct {
    int64_t from, to;
  } cases[] = {{0, kFrame},
               {1, kFrame},
               {kFrame - 1, kFrame},
               {kFrame, 2 * kFrame},
               {5 * kFrame + 7, 6 * kFrame}};
  for (const auto& c : cases) {
    FakeMachine m;
    m.now = c.from;
    Pacing pacing = m.MakePacing();
    pacing.WaitRetrace();
    EXPECT_EQ(m.sleptUntil, std::vector<int64_t>{c.to}) << "from " << c.from;
    EXPECT_EQ(m.framesServedAt, std::vector<int64_t>{c.to}) << "from " << c.from;
  }
}

TEST(Pacing, DelaySleepsFrameByFrameServingEachFrameStartOnTheWay) {
  FakeMachine m;
  Pacing pacing = m.MakePacing();
  pacing.Delay(0);
  EXPECT_TRUE(m.sleptUntil.empty());
  pacing.Delay(30);
  const int64_t end = 30 * kTicksPerMs;
  EXPECT_EQ(m.sleptUntil, (std::vector<int64_t>{kFrame, 2 * kFrame, end}));
  EXPECT_EQ(m.framesServedAt, (std::vector<int64_t>{kFrame, 2 * kFrame}));
  EXPECT_EQ(pacing.NowTicks(), end);
  EXPECT_EQ(pacing.NowWholeMs(), 30u);
  EXPECT_DOUBLE_EQ(pacing.NowMs(), 30.0);
}

TEST(Pacing, FrameThatStartsAsADelayEndsIsServedByTheNextCatchUpOnce) {
  FakeMachine m;
  Pacing pacing = m.MakePacing();
  pacing.CatchUp();
  EXPECT_TRUE(m.framesServedAt.empty()) << "the run begins in frame 0, served";
  // 1007 frames take exactly 14368 ms.
  pacing.Delay(14368);
  EXPECT_EQ(pacing.NowTicks(), 1007 * kFrame);
  EXPECT_EQ(m.framesServedAt.size(), 1006u);
  pacing.CatchUp();
  pacing.CatchUp();
  EXPECT_EQ(m.framesServedAt.size(), 1007u);
  EXPECT_EQ(m.framesServedAt.back(), 1007 * kFrame);
  // Time that passed without a wait (a long drawing) is caught up in one go.
  m.now += 3 * kFrame + 1;
  pacing.CatchUp();
  pacing.CatchUp();
  EXPECT_EQ(m.framesServedAt.size(), 1008u);
}

TEST(Pacing, LateWakeUpsSkipTheFramesTheyOversleptAndTheDelayStillLasts) {
  FakeMachine m;
  m.lateBy = 2 * kFrame + 5;
  Pacing pacing = m.MakePacing();
  pacing.Delay(100);
  const int64_t end = 100 * kTicksPerMs;
  EXPECT_GE(pacing.NowTicks(), end);
  ASSERT_FALSE(m.sleptUntil.empty());
  EXPECT_EQ(m.sleptUntil.back(), end);
  // Every sleep is for a later time than the one before, and no frame is
  // served twice.
  EXPECT_TRUE(std::is_sorted(m.sleptUntil.begin(), m.sleptUntil.end(),
                             [](int64_t a, int64_t b) { return a <= b; }));
  std::vector<int64_t> frames;
  for (const int64_t t : m.framesServedAt) frames.push_back(t / kFrame);
  EXPECT_EQ(std::adjacent_find(frames.begin(), frames.end()), frames.end());
  EXPECT_LT(m.framesServedAt.size(), 7u) << "7 frames in 100 ms when on time";
}

TEST(Pacing, SleepCutShortStillReachesTheFrameWorkWhereStopsAreHonoured) {
  FakeMachine m;
  m.shortSleeps = 1;
  Pacing pacing = m.MakePacing();
  pacing.WaitRetrace();
  EXPECT_EQ(m.framesServedAt, std::vector<int64_t>{0});
  m.shortSleeps = 1;
  pacing.Delay(20);
  // Cut short at 0, then on: the frame at 14.27 ms, the end at 20 ms.
  EXPECT_EQ(m.framesServedAt, (std::vector<int64_t>{0, 0, kFrame}));
  EXPECT_EQ(pacing.NowTicks(), 20 * kTicksPerMs);
}

TEST(Pacing, MillisecondsUntilAFrameAreRoundedUp) {
  const struct {
    int64_t now, frame;
    int ms;
  } cases[] = {
      {0, 1, 15},          // 14.27 ms
      {kFrame - 1, 1, 1},  // a tick away
      {kFrame, 1, 0},      // started
      {3 * kFrame, 1, 0},  // long past
      {0, 1007, 14368},    // exact
  };
  for (const auto& c : cases) {
    FakeMachine m;
    m.now = c.now;
    const Pacing pacing = m.MakePacing();
    EXPECT_EQ(pacing.MsUntilFrame(c.frame), c.ms) << c.now << " to frame " << c.frame;
  }
}

}  // namespace
}  // namespace fl
