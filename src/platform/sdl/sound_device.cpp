/*
 * Feeds an SDL audio device from a SpeakerStream. The caller's side queues each change of divisor
 * with its monotonic time, and SDL's audio thread asks the stream for samples through the
 * callback. Stream and device live and die together, so a nonzero device_ means speaker_ can be
 * used.
 */
#include "platform/sdl/sound_device.h"

#include <cstdio>
#include <string>

#include "platform/sdl/quiet_stderr.h"
#include "platform/sdl/real_clock.h"
#include "view/view_text.h"

namespace fl {

namespace {
constexpr int kAudioRate = 48000;
constexpr int kAudioBufferSamples = 192;  // 4 ms: a tone is heard within 10 ms of its call
}  // namespace

void SoundDevice::Open(uint32_t divisor) {
  if (device_ != 0 || failed_) return;
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, kProgramName);
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "PC speaker");
  std::string problem;
  {
    // The block ends before the report below, so that line reaches the real standard error.
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      problem = SDL_GetError();
    } else {
      SDL_AudioSpec want{};
      want.freq = kAudioRate;
      want.format = AUDIO_F32SYS;
      want.channels = 1;
      want.samples = kAudioBufferSamples;
      want.callback = &SoundDevice::Callback;
      want.userdata = this;
      SDL_AudioSpec have{};
      device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
      if (device_ == 0) {
        problem = SDL_GetError();
      } else {
        // SDL opens devices paused, so the callback cannot run before this stream exists. The rate
        // may differ from the one wanted, so the stream takes the one obtained.
        speaker_ = std::make_unique<SpeakerStream>(have.freq);
      }
    }
  }
  if (device_ == 0) {
    failed_ = true;
    std::fprintf(stderr, "%s: no sound device (%s); running silent\n", kProgramName,
                 OneLine(problem).c_str());
    return;
  }
  divisor_ = 0;
  Set(divisor);
  SDL_PauseAudioDevice(device_, 0);
}

void SoundDevice::Close() {
  if (device_ == 0) return;
  // A tone cut off would click.
  Set(0);
  // A busy machine may keep the sound thread waiting; half a second at most.
  for (int i = 0; i < 250 && !speaker_->Quiet(); ++i) SDL_Delay(2);
  // This waits for a running callback to end, so the stream may be freed only afterwards.
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  speaker_.reset();
}

void SoundDevice::Set(uint32_t divisor) {
  if (device_ == 0 || divisor == divisor_) return;
  speaker_->Queue().Push({MonotonicNs(), divisor});
  divisor_ = divisor;
}

void SoundDevice::Callback(void* self, Uint8* stream, int len) {
  auto* device = static_cast<SoundDevice*>(self);
  // SDL counts bytes: 768 of them are 192 mono float samples.
  device->speaker_->Fill(reinterpret_cast<float*>(stream), len / static_cast<int>(sizeof(float)),
                         MonotonicNs());
}

}  // namespace fl
