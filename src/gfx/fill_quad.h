// Scan fill of a four-cornered polygon, clipped to the clip window.
#pragma once

#include <cstdint>

#include "gfx/screen.h"

namespace fl {

// Corners in the order given; edges 1-2, 2-3, 3-4, 4-1.
void FillQuad(const ClipWindow& clip, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3,
              int16_t y3, int16_t x4, int16_t y4, uint8_t colour);
// The same on a canvas no taller than kMaxCanvasHeight, `clip` inside it.
void FillQuad(const Canvas& canvas, const ClipWindow& clip, int16_t x1, int16_t y1, int16_t x2,
              int16_t y2, int16_t x3, int16_t y3, int16_t x4, int16_t y4, uint8_t colour);

}  // namespace fl
