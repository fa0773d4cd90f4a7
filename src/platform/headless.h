// The headless back end: memory display, a virtual clock, scripted keys and a
// speaker that only logs.
#pragma once

#include <cstdint>
#include <memory>

#include "pc/frame_clock.h"
#include "platform/machine_core.h"
#include "platform/platform.h"
#include "platform/platform_config.h"

namespace fl {

// The clock counts whole ticks of the frame clock: only WaitRetrace and Delay
// move it.  Of the configuration it takes the script (empty: the run ends at
// the first key poll), the tone log and the recorder.
class HeadlessPlatform final : public Platform {
 public:
  explicit HeadlessPlatform(PlatformConfig config);

  void SetVideoMode(uint16_t mode) override;
  void RestoreTextMode() override;
  bool InGraphicsMode() const override { return core_.Graphics(); }
  void WaitRetrace() override { core_.WaitRetrace(); }

  bool KeyAvailable() override { return core_.KeyAvailable(); }
  uint8_t ReadKey() override { return core_.ReadKey(); }
  bool PeekKey(Keystroke& next) override { return core_.PeekKey(next); }
  PicturesDue BeginKeyPoll() override { return core_.BeginKeyPoll(); }

  void ToneOn(uint16_t frequency_hz) override { core_.ToneOn(frequency_hz); }
  void Silence() override { core_.Silence(); }
  void Delay(uint16_t ms) override { core_.Delay(ms); }

  double NowMs() override { return core_.NowMs(); }

  uint64_t NowWholeMs() const { return core_.Clock().NowWholeMs(); }

 private:
  int64_t ticks_ = 0;
  MachineCore core_;
};

std::unique_ptr<Platform> CreateHeadlessPlatform(PlatformConfig config);

}  // namespace fl
