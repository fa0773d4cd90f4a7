// What a window or a page says about the landscape on its screen: one line
// that names it, and the title built around that line.  Built here once, so
// every back end says the same.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace fl {

constexpr char kProgramName[] = "fractal-landscape";

// What the window title shows about the landscape on the screen.
struct ViewInfo {
  int granularity = 0;
  std::string palette;  // the name as typed, or the default
  uint32_t seed = 0;
  bool live = false;  // turning keys redraw at once
  // What its view text (view_link.h) needs besides: the dialogue's answer
  // that loads the palette again, the angles and the cycling speed.
  std::string paletteAnswer;
  std::array<int16_t, 3> angles{};
  int8_t cycle = 0;
  uint8_t shift = 0;  // the places the colours have turned since the palette loaded
};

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
