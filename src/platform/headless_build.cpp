// The build without a window: every run is headless.
#include <exception>
#include <utility>

#include "platform/create_platform.h"
#include "platform/headless.h"

namespace fl {

std::unique_ptr<Platform> CreatePlatform(PlatformConfig config, std::string& error) {
  if (!config.headless) {
    error = "this build has no window; run it with --headless";
    return nullptr;
  }
  try {
    return CreateHeadlessPlatform(std::move(config));
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
}

}  // namespace fl
