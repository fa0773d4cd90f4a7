#include "gfx/screen.h"

#include <algorithm>
#include <cstring>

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
  const uint16_t left = std::min(static_cast<uint16_t>(x1), static_cast<uint16_t>(x2));
  const uint16_t right = std::max(static_cast<uint16_t>(x1), static_cast<uint16_t>(x2));
  if (right >= kScreenWidth || y < 0 || y >= kScreenHeight) return;

  // The bytes of a leading byte and then words, in wide overlapping stores.
  uint8_t* p = DisplayMemory + kScreenWidth * y + left;
  const unsigned count = right - left + 1u;
  const uint64_t fill = colour * 0x0101010101010101ull;
  if (count <= 8) {
    if (count >= 4) {
      std::memcpy(p, &fill, 4);
      std::memcpy(p + count - 4, &fill, 4);
    } else if (count >= 2) {
      std::memcpy(p, &fill, 2);
      std::memcpy(p + count - 2, &fill, 2);
    } else {
      *p = colour;
    }
    return;
  }
  uint8_t* const last = p + count - 8;
  for (; p < last; p += 8) std::memcpy(p, &fill, 8);
  std::memcpy(last, &fill, 8);
}

void ClearScreen(uint8_t* target) { std::memset(target, 0, kFramebufferSize); }

}  // namespace fl
