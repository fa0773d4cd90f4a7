// The headless back end: memory display, a virtual clock, scripted keys and a
// speaker that only logs.
#pragma once

#include <memory>
#include <string>

#include "platform/key_buffer.h"
#include "platform/key_script.h"
#include "platform/platform.h"
#include "platform/script_player.h"
#include "platform/tone_log.h"

namespace fl {

class GifRecorder;

struct HeadlessConfig {
  KeyScript script;          // empty: the run ends at the first key poll
  std::string toneLogPath;   // empty: no log
  GifRecorder* recorder = nullptr;  // fed with the screen as the clock moves; outlives the back end
};

// The virtual clock: a retrace begins every 800 * 449 / 25175 ms.
constexpr int64_t kTicksPerMs = 25175;          // clock ticks of 1 / 25175 ms
constexpr int64_t kTicksPerFrame = 800 * 449;   // one frame of mode 0x13

// The clock counts whole ticks, so frames never drift however long the run:
// only WaitRetrace and Delay move it.
class HeadlessPlatform final : public Platform {
 public:
  // Throws std::runtime_error when the tone log cannot be created.
  explicit HeadlessPlatform(HeadlessConfig config);
  ~HeadlessPlatform() override;

  void SetVideoMode(uint16_t mode) override;
  void RestoreTextMode() override;
  bool InGraphicsMode() const override { return graphics_; }
  void WaitRetrace() override;

  bool KeyAvailable() override;
  uint8_t ReadKey() override;
  KeyPollEvents BeginKeyPoll() override;

  void ToneOn(uint16_t frequency_hz) override;
  void Silence() override;
  void Delay(uint16_t ms) override;

  double NowMs() override { return static_cast<double>(ticks_) / kTicksPerMs; }

  int64_t NowTicks() const { return ticks_; }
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
std::unique_ptr<Platform> CreateHeadlessPlatform(HeadlessConfig config);

}  // namespace fl
