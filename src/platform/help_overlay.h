// The key help that a window shows over its picture: text drawn with the
// console font into an RGBA image that the back end lays over the scaled
// screen.  It never touches display memory, so pictures and screenshots
// stay as they are.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "pc/text_screen.h"

namespace fl {

// Four bytes per pixel, red, green, blue, alpha, rows top to bottom.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
};

// The keys of the view and the options that change them, one line each.
std::span<const std::string_view> HelpLines();

// `lines` in light grey on a dark, mostly opaque panel with a margin of one
// character cell, every font pixel `scale` x `scale` image pixels (scale is
// at least 1).  Lines are UTF-8; a character the font lacks shows as "?".
RgbaImage DrawHelpOverlay(const Font& font, std::span<const std::string_view> lines, int scale);

// The largest whole scale (at least 1) at which the help for `lines` fits a
// window of the given size in pixels.
int HelpOverlayScale(const Font& font, std::span<const std::string_view> lines, int windowWidth,
                     int windowHeight);

// How large the help goes over a window: at the largest whole scale that
// fits it, or, in a window too small for it even at scale 1, that image
// shrunk evenly to fit (`shrunk`; drawn smoothed, as whole pixels cannot).
struct HelpFit {
  int scale = 1;  // of the image drawn
  int width = 0, height = 0;
  bool shrunk = false;
};
HelpFit FitHelpOverlay(const Font& font, std::span<const std::string_view> lines, int windowWidth,
                       int windowHeight);

}  // namespace fl
