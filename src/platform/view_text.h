// What a window or a page says about the landscape on its screen: one line
// that names it, and the title built around that line.  Built here once, so
// every back end says the same.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace fl {

constexpr char kProgramName[] = "fractal-landscape";

// "granularity 20, VOLCANO, seed 99", then ", live" when turning keys redraw
// at once.  UTF-8: the name's bytes read as Latin-1, control codes as "?".
std::string ViewLine(const ViewInfo& view);

// The view's text to open it again (view_link.h).
std::string ViewLinkText(const ViewInfo& view);

// The program's name, the landscape shown (nullptr: none; then, at the
// questions after a landscape, "last seed N", so that it can be had again)
// and, for a back end that has the key help (a window), the view's text and
// "F1: keys", joined by dashes.
std::string ViewTitle(const ViewInfo* view, bool helpKey,
                      std::optional<uint32_t> lastSeed = std::nullopt);

// The title of a window that keeps the last screen of a run that a message
// ended (exit code 255: the break key; otherwise a runtime error), saying
// how to close it.
std::string EndedTitle(int exitCode);
// The same on the screen itself, where full screen and every window
// manager show it: "Ended by Ctrl+C: a key or a click closes the window."
std::string EndedNotice(int exitCode);

}  // namespace fl
