// The back end of a run.  Each build compiles exactly one definition of
// CreatePlatform (headless_build.cpp, sdl/sdl_build.cpp), which knows the back
// ends that build has.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/platform_config.h"

namespace fl {

// nullptr, with a one-line reason in `error`, when the back end cannot start.
std::unique_ptr<Platform> CreatePlatform(PlatformConfig config, std::string& error);

// The web build's alone (web/web_build.cpp): a run in the page has ended with
// `exitCode`.  Shows that end and returns once the page asks for a new run
// ("Start again"), with the machine as a new page finds it.
void AwaitNextRun(int exitCode);
// The web build's alone: a line for the page to show beside the screen (a
// view in the address that was refused).
void ShowPageNotice(const std::string& text);

}  // namespace fl
