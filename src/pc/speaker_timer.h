// The PC speaker's pitch: the programmable interval timer divides its input
// clock by a whole count, so a tone sounds at 1193182 / count Hz, not at the
// frequency asked for.  Shared by every back end that makes sound.
#pragma once

#include <cstdint>

namespace fl {

// The timer's input clock.  A tone of f Hz loads the divisor 1193182 / f and
// sounds at 1193182 / divisor Hz.
constexpr uint32_t kTimerHz = 1193182;

// 0 Hz and anything below 19 Hz gives the largest count the 16-bit timer
// takes (written as 0, it counts 65536).
uint32_t TimerDivisor(uint16_t frequency_hz);

// What the speaker really sounds for a tone of `frequency_hz`.
double SoundingHz(uint16_t frequency_hz);

}  // namespace fl
