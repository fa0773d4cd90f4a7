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

void RenderLandscape();
void ProjectGridPoint(int16_t column, int16_t gridX, int16_t gridHeight, int16_t gridZ);

}  // namespace fl
