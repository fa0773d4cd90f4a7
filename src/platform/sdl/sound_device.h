// The PC speaker on the sound device: the device open only while a picture
// is shown (its thread wakes every few milliseconds, which a waiting prompt
// should not pay for), and the timer divisor carried to its thread.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>

#include "pc/speaker_sound.h"

namespace fl {

class SoundDevice {
 public:
  SoundDevice() = default;
  ~SoundDevice() { Close(); }
  SoundDevice(const SoundDevice&) = delete;
  SoundDevice& operator=(const SoundDevice&) = delete;

  // Sounds `divisor` (0: silence) from the start.  A device that failed to
  // open is reported once and not tried again: the run goes on silent.
  void Open(uint32_t divisor);
  // Lets a sounding tone fade out first.
  void Close();
  // From now on; nothing while the device is closed.
  void Set(uint32_t divisor);

 private:
  static void Callback(void* self, Uint8* stream, int len);

  SDL_AudioDeviceID device_ = 0;
  bool failed_ = false;
  std::unique_ptr<SpeakerStream> speaker_;
  uint32_t divisor_ = 0;
};

}  // namespace fl
