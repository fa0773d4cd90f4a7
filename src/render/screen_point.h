// The renderer's shared types: a projected grid point, the row buffers that
// hold a grid row of them, and the rounding of a projection to a pixel.
#pragma once

#include <array>
#include <cstdint>

namespace fl {

struct ScreenPoint {
  int16_t x, y;
  uint8_t colour;
};

// In x only: the entry has no screen position.  Its y and colour stay stale.
constexpr int16_t kUnsetCoord = -32767;
constexpr int kRowBufferSize = 290;
constexpr double kDepthEpsilon = 0.0001;

// Entries 1..290; entry 0 is unused.
struct RowBuffer {
  std::array<ScreenPoint, kRowBufferSize + 1> entry;
};

// Nearest integer, halves away from zero (as std::round).  Values beyond
// +-1e9, and NaN, saturate instead of overflowing: they lie far off the
// screen either way.
inline int32_t NearestInt(double v) {
  constexpr int32_t kLimit = 1000000000;
  if (!(v > -kLimit)) return -kLimit;
  if (v > kLimit) return kLimit;
  const int32_t t = static_cast<int32_t>(v);
  const double fraction = v - t;  // exact
  // Comparisons, not branches: the fraction is as good as random.
  return t + static_cast<int32_t>(fraction >= 0.5) - static_cast<int32_t>(fraction <= -0.5);
}

}  // namespace fl
