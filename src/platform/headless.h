// The headless back end: memory display, a virtual clock, scripted keys and a
// speaker that only logs.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/machine_core.h"
#include "platform/platform.h"
#include "platform/platform_config.h"

namespace fl {

// The clock counts whole ticks of the frame clock: only WaitRetrace and Delay
// move it.  Of the configuration it takes the script (empty: the run ends at
// the first key poll), the tone log and the recorder.
class HeadlessPlatform final : public CoreBackEnd {
 public:
  explicit HeadlessPlatform(PlatformConfig config);

  void SetVideoMode(uint16_t mode) override;
  void RestoreTextMode() override;

  uint64_t NowWholeMs() const { return core_.Clock().NowWholeMs(); }
};

std::unique_ptr<Platform> CreateHeadlessPlatform(PlatformConfig config);

}  // namespace fl
