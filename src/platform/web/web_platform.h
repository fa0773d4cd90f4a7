// The browser back end: the screen on a page's canvas, the keyboard of the
// page, the speaker through Web Audio, the retrace clock paced by the
// browser's timers (the program sleeps through ASYNCIFY, so the page keeps
// running between frames).
#pragma once

#include <memory>

#include "platform/platform.h"

namespace fl {

struct WebConfig {
  bool mute = false;  // no sound at all, whatever the page's control says
};

std::unique_ptr<Platform> CreateWebPlatform(WebConfig config);

}  // namespace fl
