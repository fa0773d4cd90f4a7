#include "gfx/screen.h"

#include <cstring>
#include <utility>

namespace fl {

ClipWindow gClipWindow;

void InitGraphics() { gClipWindow = ClipWindow{0, kScreenWidth - 1, 0, kScreenHeight - 1}; }

void SetVideoMode(uint16_t mode) { gPlatform->SetVideoMode(mode); }

void RestoreTextMode() { gPlatform->RestoreTextMode(); }

void WaitRetrace() { gPlatform->WaitRetrace(); }

// Off-screen coordinates would write outside display memory; no caller
// passes them, and they are ignored rather than trusted.
void PutPixel(uint16_t x, uint16_t y, uint8_t colour) {
  if (x >= kScreenWidth || y >= kScreenHeight) return;
  DisplayMemory[kScreenWidth * y + x] = colour;
}

void HLine(int16_t x1, int16_t x2, int16_t y, uint8_t colour) {
  // Ordered as unsigned words: inside the screen that is the plain order,
  // and anything negative lands past the right edge and is refused below.
  uint16_t left = static_cast<uint16_t>(x1);
  uint16_t right = static_cast<uint16_t>(x2);
  if (left >= right) std::swap(left, right);
  if (right >= kScreenWidth || y < 0 || y >= kScreenHeight) return;

  uint8_t* p = DisplayMemory + kScreenWidth * y + left;
  unsigned count = right - left + 1u;
  if (count & 1u) *p++ = colour;
  const uint16_t word = static_cast<uint16_t>(colour * 0x0101u);
  for (count /= 2; count != 0; --count, p += 2) std::memcpy(p, &word, sizeof word);
}

void ClearScreen(uint8_t* target) {
  const uint16_t zero = 0;
  for (int i = 0; i < kFramebufferSize / 2; ++i) std::memcpy(target + 2 * i, &zero, sizeof zero);
}

}  // namespace fl
