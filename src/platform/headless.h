// The headless back end: memory display, a virtual clock, scripted keys and a
// speaker that only logs.
#pragma once

#include <memory>
#include <string>

#include "platform/key_script.h"
#include "platform/platform.h"

namespace fl {

struct HeadlessConfig {
  KeyScript script;          // empty: the run ends at the first key poll
  std::string toneLogPath;   // empty: no log
};

// The virtual clock: a retrace begins every 800 * 449 / 25175 ms.
constexpr int64_t kTicksPerMs = 25175;          // clock ticks of 1 / 25175 ms
constexpr int64_t kTicksPerFrame = 800 * 449;   // one frame of mode 0x13

// Throws std::runtime_error when the tone log cannot be created.
std::unique_ptr<Platform> CreateHeadlessPlatform(HeadlessConfig config);

}  // namespace fl
