// Perspective projection of the heightmap, row by row, into the framebuffer.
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

// Both live for the whole run and are never cleared.
extern RowBuffer gPreviousRow;
extern RowBuffer gCurrentRow;
extern int16_t gProjectionDistance;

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

// Draws the heightmap over whatever the screen shows.
void RenderLandscape();

// How RenderLandscape draws: the best way this processor has (vector row
// passes with AVX2), or the way for any processor.  Both draw the same
// pictures; the choice is there so that both can be tested on one machine.
enum class RenderKernel { kBest, kBaseline };
void UseRenderKernel(RenderKernel kernel);
// In which order the cells are painted: chosen for each picture by how tall
// its cells are, or always one way.  Every order draws the same pictures.
enum class PaintOrder { kChosen, kFirstToLast, kLastToFirst };
void UsePaintOrder(PaintOrder order);

}  // namespace fl
