// The display's 70.086 Hz frame clock: mode 0x13 refreshes at a dot clock of
// 25.175 MHz with 800 x 449 dots a frame.  Kept as whole ticks of 1 / 25175 ms
// (one dot each), so frames never drift however long a run lasts.
#pragma once

#include <cstdint>

namespace fl {

constexpr int64_t kTicksPerMs = 25175;
constexpr int64_t kTicksPerFrame = 800 * 449;

// The first frame start strictly after `ticks`: a retrace starting exactly
// now is already under way, so a wait is for the next one.
constexpr int64_t NextFrameTicks(int64_t ticks) {
  return (ticks / kTicksPerFrame + 1) * kTicksPerFrame;
}

}  // namespace fl
