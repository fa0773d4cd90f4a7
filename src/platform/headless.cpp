#include "platform/headless.h"

#include <utility>

#include "console/terminal.h"
#include "pc/display.h"

namespace fl {

// A sleep is the clock set forward: nothing else takes time.
HeadlessPlatform::HeadlessPlatform(PlatformConfig config)
    : core_(config, MachineCore::Run::Scripted,
            {[this] { return ticks_; }, [this](int64_t ticks) { ticks_ = ticks; }}) {}

void HeadlessPlatform::SetVideoMode(uint16_t mode) { core_.SetGraphics(!IsTextMode(mode)); }

void HeadlessPlatform::RestoreTextMode() {
  core_.SetGraphics(false);
  Terminal().ClearScreen();
}

std::unique_ptr<Platform> CreateHeadlessPlatform(PlatformConfig config) {
  return std::make_unique<HeadlessPlatform>(std::move(config));
}

}  // namespace fl
