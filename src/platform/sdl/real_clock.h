// The window's program clock: the monotonic clock since the run began, in
// the frame clock's ticks (pc/frame_clock.h), and a sleep on it.
#pragma once

#include <cstdint>

namespace fl {

int64_t MonotonicNs();

// Rounded down, and up: a sleep to NsFromTicks(t) wakes at tick t or later.
// Exact for any time a run reaches.
int64_t TicksFromNs(int64_t ns);
int64_t NsFromTicks(int64_t ticks);

// Until the monotonic clock reads `ns`, or sooner when a signal has asked for
// a break or quit.
void SleepUntilNs(int64_t ns);

}  // namespace fl
