/*
 * Joins the shared machine core to a clock that moves only when something sleeps, so a run's
 * timing comes from the waits it asks for.
 */
#include "platform/headless.h"

#include <memory>
#include <utility>

#include "console/terminal.h"
#include "pc/display.h"

namespace fl {

namespace {

// A sleep is the clock set forward: nothing else takes time.
MachineCore::Hooks VirtualClock() {
  // Both hooks share this count and keep it alive: after a sleep until 500, the next reading is
  // 500.
  auto ticks = std::make_shared<int64_t>(0);
  return {[ticks] { return *ticks; }, [ticks](int64_t until) { *ticks = until; }};
}

}  // namespace

HeadlessPlatform::HeadlessPlatform(PlatformConfig config)
    : CoreBackEnd(config, MachineCore::Run::Scripted, VirtualClock()) {}

void HeadlessPlatform::SetVideoMode(uint16_t mode) { core_.SetGraphics(!IsTextMode(mode)); }

void HeadlessPlatform::RestoreTextMode() {
  core_.SetGraphics(false);
  Terminal().ClearScreen();
}

std::unique_ptr<Platform> CreateHeadlessPlatform(PlatformConfig config) {
  return std::make_unique<HeadlessPlatform>(std::move(config));
}

}  // namespace fl
