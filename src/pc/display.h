// The VGA display of the emulated PC: mode 0x13's memory and colour
// registers, which BIOS modes are text, the registers' 6-bit intensities in 8
// bits, and where the 4:3 picture goes in a drawable of any size.
#pragma once

#include <cstdint>

namespace fl {

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;
constexpr int kFramebufferSize = kScreenWidth * kScreenHeight;
// The largest picture of the screen drawn larger: 24 times its size.
constexpr int kMaxCanvasWidth = 7680;
constexpr int kMaxCanvasHeight = 4800;

// One colour register: three 6-bit intensities, 0..63.
struct DacRegister {
  uint8_t r, g, b;
};

// Display memory of mode 0x13 and the 256 colour registers.  Plain memory that
// the core writes directly (pixel (x, y) at x + 320 * y); a back end shows it.
extern uint8_t DisplayMemory[kFramebufferSize];
extern DacRegister ColourRegisters[256];

// Whether two sets of 256 colour registers hold the same colours.
bool SameColours(const DacRegister* a, const DacRegister* b);

// BIOS modes 0..3 and 7 are the text modes; every other mode shows graphics.
constexpr bool IsTextMode(uint16_t mode) {
  const unsigned m = mode & 0xFFu;
  return m <= 3 || m == 7;
}

// A 6-bit DAC intensity widened to 8 bits so that 0 stays 0 and 63 becomes
// 255: the top bits repeat in the new low ones.
constexpr uint8_t WidenIntensity(uint8_t v) {
  v &= 0x3F;
  return static_cast<uint8_t>((v << 2) | (v >> 4));
}

// The height of the 4:3 picture of the 320-pixel-wide screen, in square
// pixels: a window of scale N is 320N x 240N.
constexpr int kPictureHeight = 240;

struct PictureArea {
  int x, y, w, h;
};

// The shape of a picture's pixels as PNG's pHYs gives it: pixels per unit
// across and down.  Mode 0x13's filled a 4:3 monitor with 320 x 200, each
// 1.2 times as tall as wide: 6 across to 5 down.
struct PixelShape {
  int across, down;
  bool operator==(const PixelShape&) const = default;
};
inline constexpr PixelShape kScreenPixels{6, 5};
inline constexpr PixelShape kSquarePixels{1, 1};

// Mode 0x13 filled a 4:3 monitor, each pixel 1.2 times as tall as wide: the
// largest 4:3 area of a w x h drawable, centred (black around it).
constexpr PictureArea PictureRect(int w, int h) {
  PictureArea r{0, 0, w, h};
  if (int64_t{w} * 3 > int64_t{h} * 4) {
    r.w = (h * 4 + 1) / 3;
  } else {
    r.h = (w * 3 + 2) / 4;
  }
  r.x = (w - r.w) / 2;
  r.y = (h - r.h) / 2;
  return r;
}

}  // namespace fl
