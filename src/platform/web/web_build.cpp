// The web page's build: the browser back end is the only one.
#include <exception>
#include <utility>

#include "platform/create_platform.h"
#include "platform/web/web_platform.h"

namespace fl {

std::unique_ptr<Platform> CreatePlatform(PlatformConfig config, std::string& error) {
  try {
    return CreateWebPlatform(std::move(config));
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
}

}  // namespace fl
