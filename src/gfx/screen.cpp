#include "gfx/screen.h"

#include <algorithm>
#include <cstring>

#include "gfx/span.h"

namespace fl {

void InitGraphics(ClipWindow& clip) { clip = kWholeScreen; }

// Off-screen coordinates would write outside display memory; no caller
// passes them, and they are ignored rather than trusted.
void PutPixel(uint16_t x, uint16_t y, uint8_t colour) {
  if (x >= kScreenWidth || y >= kScreenHeight) return;
  DisplayMemory[kScreenWidth * y + x] = colour;
}

void HLine(int16_t x1, int16_t x2, int16_t y, uint8_t colour) { PaintRow(x1, x2, y, colour); }

void ClearScreen(uint8_t* target) { std::memset(target, 0, kFramebufferSize); }

}  // namespace fl
