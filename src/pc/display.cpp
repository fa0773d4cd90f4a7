/*
 * Defines the screen and colour register arrays, zeroed before any code runs.
 */
#include "pc/display.h"

namespace fl {

uint8_t DisplayMemory[kFramebufferSize];
DacRegister ColourRegisters[256];

}  // namespace fl
