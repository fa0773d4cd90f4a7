/*
 * Defines the display's zero-initialised storage and compares register sets bytewise, as
 * DacRegister has no padding.
 */
#include "pc/display.h"

#include <cstring>

namespace fl {

uint8_t DisplayMemory[kFramebufferSize];
DacRegister ColourRegisters[256];

bool SameColours(const DacRegister* a, const DacRegister* b) {
  return std::memcmp(a, b, 256 * sizeof *a) == 0;
}

}  // namespace fl
