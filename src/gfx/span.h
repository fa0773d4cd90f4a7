// Painting one row of the screen, shared by HLine and the fills that paint
// rows inline (a call per row would cost more than most rows).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/platform.h"

namespace fl {

// 1..8 bytes from p in at most two overlapping stores of the same bytes.
// Most rows of a landscape cell are 3 or 4 wide: both take the same branch.
[[gnu::always_inline]] inline void PaintShortSpan(uint8_t* p, unsigned count, uint64_t fill) {
  if (count >= 5) {
    std::memcpy(p, &fill, 4);
    std::memcpy(p + count - 4, &fill, 4);
  } else if (count >= 2) {
    std::memcpy(p, &fill, 2);
    std::memcpy(p + count - 2, &fill, 2);
  } else {
    *p = static_cast<uint8_t>(fill);
  }
}

// The row's bytes from x1 to x2 of a picture `width` x `height` at
// `pixels`, as a leading byte and word stores leave them: ends ordered as
// unsigned words, so anything negative lands past the right edge and, like
// anything else off the picture, is not painted.
[[gnu::always_inline]] inline void PaintRowOn(uint8_t* pixels, int32_t width, int32_t height,
                                              int16_t x1, int16_t x2, int32_t y, uint8_t colour) {
  // Either end may be the left one, as good as at random: no branch.
  const uint16_t left = std::min(static_cast<uint16_t>(x1), static_cast<uint16_t>(x2));
  const uint16_t right = std::max(static_cast<uint16_t>(x1), static_cast<uint16_t>(x2));
  if (right >= width || y < 0 || y >= height) return;
  uint8_t* p = pixels + static_cast<ptrdiff_t>(width) * y + left;
  const unsigned count = right - left + 1u;
  const uint64_t fill = colour * 0x0101010101010101ull;
  if (count <= 8) {
    PaintShortSpan(p, count, fill);
    return;
  }
  uint8_t* const last = p + count - 8;
  for (; p < last; p += 8) std::memcpy(p, &fill, 8);
  std::memcpy(last, &fill, 8);
}

// The same on the screen.
[[gnu::always_inline]] inline void PaintRow(int16_t x1, int16_t x2, int32_t y, uint8_t colour) {
  PaintRowOn(DisplayMemory, kScreenWidth, kScreenHeight, x1, x2, y, colour);
}

}  // namespace fl
