// The web page's build: the browser back end is the only one.
#include <cstring>
#include <exception>
#include <utility>

#include "pc/display.h"
#include "platform/create_platform.h"
#include "platform/web/page_calls.h"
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

void AwaitNextRun(int exitCode) {
  fl_page_run_ended(exitCode);
  // A reload would find the display memory and the colour registers zero.
  std::memset(DisplayMemory, 0, sizeof DisplayMemory);
  std::memset(ColourRegisters, 0, sizeof ColourRegisters);
}

void ShowPageNotice(const std::string& text) { fl_page_notice(text.c_str()); }

}  // namespace fl
