// Screen primitives of mode 0x13: the framebuffer, the clip window, pixels,
// horizontal spans and clearing.  Mode switches and the retrace wait are the
// machine's (platform.h), reached through the run.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace fl {

// Inclusive limits that FillQuad clips against.
struct ClipWindow {
  int16_t xmin, xmax, ymin, ymax;
};
constexpr ClipWindow kWholeScreen{0, kScreenWidth - 1, 0, kScreenHeight - 1};
// Whether `clip` is the whole screen, as InitGraphics sets it.
constexpr bool CoversScreen(const ClipWindow& clip) {
  return clip.xmin == kWholeScreen.xmin && clip.xmax == kWholeScreen.xmax &&
         clip.ymin == kWholeScreen.ymin && clip.ymax == kWholeScreen.ymax;
}

// A picture of its own size, pixel (x, y) at x + width * y, up to
// kMaxCanvasWidth x kMaxCanvasHeight: the screen drawn larger
// (render/large_picture.h).
struct Canvas {
  uint8_t* pixels;
  int32_t width, height;
};

// The display memory, pixel (x, y) at x + 320 * y.
inline uint8_t* const gFramebuffer = DisplayMemory;

// The clip window of the run: the whole screen.
void InitGraphics(ClipWindow& clip);

// No clipping: callers keep x in 0..319 and y in 0..199.
void PutPixel(uint16_t x, uint16_t y, uint8_t colour);
// Paints row y from the smaller to the larger x, both ends included.
void HLine(int16_t x1, int16_t x2, int16_t y, uint8_t colour);
// Sets the 64000 bytes at target to 0.
void ClearScreen(uint8_t* target);

}  // namespace fl
