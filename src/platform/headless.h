// The headless back end: memory display, a virtual clock, scripted keys and a
// speaker that only logs.
#pragma once

#include <memory>

#include "files/tone_log.h"
#include "pc/frame_clock.h"
#include "pc/key_buffer.h"
#include "platform/platform.h"
#include "platform/platform_config.h"
#include "scripts/script_player.h"

namespace fl {

class GifRecorder;

// The clock counts whole ticks of the frame clock: only WaitRetrace and Delay
// move it.  Of the configuration it takes the script (empty: the run ends at
// the first key poll), the tone log and the recorder.
class HeadlessPlatform final : public Platform {
 public:
  // Throws std::runtime_error when the tone log cannot be created.
  explicit HeadlessPlatform(PlatformConfig config);
  ~HeadlessPlatform() override;

  void SetVideoMode(uint16_t mode) override;
  void RestoreTextMode() override;
  bool InGraphicsMode() const override { return graphics_; }
  void WaitRetrace() override;

  bool KeyAvailable() override;
  uint8_t ReadKey() override;
  bool PeekKey(Keystroke& next) override { return keys_.Peek(next); }
  PicturesDue BeginKeyPoll() override;

  void ToneOn(uint16_t frequency_hz) override;
  void Silence() override;
  void Delay(uint16_t ms) override;

  double NowMs() override { return static_cast<double>(ticks_) / kTicksPerMs; }

  uint64_t NowWholeMs() const { return static_cast<uint64_t>(ticks_ / kTicksPerMs); }

 private:
  void ClockMoved();
  void StopRecording();

  int64_t ticks_ = 0;
  bool graphics_ = false;
  KeyBuffer keys_{0};
  ScriptPlayer player_;
  ToneLog toneLog_;
  GifRecorder* recorder_;
};

// Throws std::runtime_error when the tone log cannot be created.
std::unique_ptr<Platform> CreateHeadlessPlatform(PlatformConfig config);

}  // namespace fl
