// The SDL2 back end: a real window, keyboard and PC-speaker sound.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/platform_config.h"

namespace fl {

// Takes the script (keys fed in addition to the real keyboard), the tone
// log, the scale, mute, the recorder and where the dialogue goes.  nullptr,
// with a one-line reason in `error`, when no window can be opened.
std::unique_ptr<Platform> CreateSdlPlatform(PlatformConfig config, std::string& error);

}  // namespace fl
