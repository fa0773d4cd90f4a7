// The state of the view a run draws: where it is seen from, the row
// buffers every picture leaves for the next, how the pictures are drawn,
// and the storage they are drawn in.
#pragma once

#include <cstdint>

#include "render/render_storage.h"
#include "render/screen_point.h"
#include "render/transform.h"

namespace fl {

// How RenderLandscape draws: the best way this processor has (the row pass
// with AVX2), or the row pass on 128-bit vectors, which any processor of its
// kind has.  Both draw the same
// pictures; the choice is there so that both can be tested on one machine.
enum class RenderKernel { kBest, kBaseline };
// In which order the cells are painted: chosen for each picture by how tall
// its cells are, or always one way.  Every order draws the same pictures.
enum class PaintOrder { kChosen, kFirstToLast, kLastToFirst };

struct ViewState {
  ViewAngles viewAngles{};         // set to 0 by every cycle, turned by the keys
  Point3 eyePosition{};            // (0, 0, -100) from every cycle on
  int16_t projectionDistance = 0;  // 100 from start-up on
  // Zero at the start and never cleared: what the last render left in them
  // takes part in the next.
  RowBuffer previousRow{};
  RowBuffer currentRow{};
  // Both as the last render found them, for the large picture of it.
  RowBuffer startPreviousRow{};
  RowBuffer startCurrentRow{};
  RenderKernel kernel = RenderKernel::kBest;
  PaintOrder paintOrder = PaintOrder::kChosen;

  // Working storage of the render in progress.
  ProjectedFrame projectedFrame{};
  Coverage coverage{};
};

}  // namespace fl
