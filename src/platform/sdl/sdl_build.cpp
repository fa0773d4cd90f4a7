// The build with SDL: a window unless the run asks for none.
#include <exception>
#include <utility>

#include "platform/create_platform.h"
#include "platform/headless.h"
#include "platform/sdl/sdl_platform.h"

namespace fl {

std::unique_ptr<Platform> CreatePlatform(PlatformConfig config, std::string& error) {
  try {
    if (config.headless) return CreateHeadlessPlatform(std::move(config));
    return CreateSdlPlatform(std::move(config), error);
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
}

}  // namespace fl
