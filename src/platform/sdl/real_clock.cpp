#include "platform/sdl/real_clock.h"

#include <cerrno>
#include <ctime>

#include "console/lifecycle.h"
#include "pc/frame_clock.h"

namespace fl {

namespace {
constexpr int64_t kNsPerMs = 1000000;
}  // namespace

int64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1000000000 + ts.tv_nsec;
}

int64_t TicksFromNs(int64_t ns) {
  return ns / kNsPerMs * kTicksPerMs + ns % kNsPerMs * kTicksPerMs / kNsPerMs;
}

int64_t NsFromTicks(int64_t ticks) {
  return ticks / kTicksPerMs * kNsPerMs +
         (ticks % kTicksPerMs * kNsPerMs + kTicksPerMs - 1) / kTicksPerMs;
}

void SleepUntilNs(int64_t ns) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(ns / 1000000000);
  ts.tv_nsec = static_cast<long>(ns % 1000000000);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    // A signal (SIGTERM, SIGINT) only sets a flag; the caller looks at it
    // right after this sleep, so there is no need to sleep the rest.
    if (QuitRequested() || BreakRequested()) return;
  }
}

}  // namespace fl
