// The browser back end: the screen on a page's canvas, the keyboard of the
// page, the speaker through Web Audio, the retrace clock paced by the
// browser's timers (the program sleeps through ASYNCIFY, so the page keeps
// running between frames).  The console is the page's text screen.
#pragma once

#include <memory>

#include "platform/platform.h"
#include "platform/platform_config.h"

namespace fl {

// Takes the script, mute and the tone log.
std::unique_ptr<Platform> CreateWebPlatform(PlatformConfig config);

}  // namespace fl
