// The window's clock in ticks: a sleep to a tick's nanosecond wakes at that
// tick, not one before, however long the run.
#include "platform/sdl/real_clock.h"

#include <gtest/gtest.h>

#include "pc/frame_clock.h"

namespace fl {
namespace {

TEST(RealClock, SleepTargetsRoundUpToTheirTickAndTicksNeverDrift) {
  const int64_t hundredHours = int64_t{100} * 3600 * 1000 * kTicksPerMs;
  for (const int64_t ticks : {int64_t{0}, int64_t{1}, int64_t{25174}, int64_t{25175},
                              int64_t{kTicksPerFrame}, hundredHours + 12345}) {
    const int64_t ns = NsFromTicks(ticks);
    EXPECT_EQ(TicksFromNs(ns), ticks) << ticks;
    if (ticks > 0) {
      EXPECT_EQ(TicksFromNs(ns - 1), ticks - 1) << "the earliest nanosecond of " << ticks;
    }
  }
  EXPECT_EQ(TicksFromNs(1000000), kTicksPerMs);
  EXPECT_EQ(NsFromTicks(25175 * kTicksPerFrame), int64_t{359200} * 1000000) << "whole frames";
}

}  // namespace
}  // namespace fl
