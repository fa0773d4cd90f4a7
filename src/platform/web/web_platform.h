// The browser back end: the screen on a page's canvas, the keyboard of the
// page, the speaker through Web Audio, the retrace clock paced by the
// browser's timers (the program sleeps through ASYNCIFY, so the page keeps
// running between frames).  The console is the page's text screen.
#pragma once

#include <memory>
#include <string_view>

#include "platform/platform.h"
#include "platform/platform_config.h"

namespace fl {

std::unique_ptr<Platform> CreateWebPlatform(const PlatformConfig& config);

// The console's side of the page (web_terminal.cpp), for the run's one web
// platform: text at the cursor of its text screen, and its keys.
void WebConsoleWrite(std::string_view utf8);
void WebConsoleClear();
// The next code typed on the page; sleeps frame by frame until there is one,
// showing the text screen meanwhile.  Ends the program on a pending break.
int WebConsoleReadCode();

}  // namespace fl
