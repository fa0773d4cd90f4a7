/*
 * Rounds a tone to a whole timer count: 440 Hz loads 2711, sounding at about 440.13 Hz.
 */
#include "pc/speaker_timer.h"

namespace fl {

uint32_t TimerDivisor(uint16_t frequency_hz) {
  // At 18 Hz the quotient would be 66287, too large for 16 bits; 19 Hz gives 62799.
  if (frequency_hz < 19) return 65536;
  return kTimerHz / frequency_hz;
}

double SoundingHz(uint16_t frequency_hz) {
  return static_cast<double>(kTimerHz) / static_cast<double>(TimerDivisor(frequency_hz));
}

}  // namespace fl
