/*
 * Lays out lines of text as a grid of font cells, paints them into an RGBA image, and works out
 * how large that image may be over a window. Drawing and sizing use the same measure, the widest
 * line and the line count with two cells added to each for the margin, so they must change
 * together. The scale FitHelpOverlay finds is the one to draw at; its width and height differ from
 * the drawn image only when the fit is shrunk.
 */
#include "platform/help_overlay.h"

#include <algorithm>

namespace fl {

namespace {

constexpr std::string_view kHelp[] = {
    "Keys",
    "",
    "u U n N    tilt about the horizontal axis",
    "h H k K    turn about the vertical axis",
    "9 ( 0 )    roll about the line of sight",
    "r R        clear and draw again",
    "3          draw again over the picture",
    "           (turns show after r, R or 3,",
    "           at once with --live)",
    "Up Left    act as H and K",
    "c C        clear the screen",
    "+ = -      colour cycling faster, slower",
    "] [        next, previous palette",
    "2          play the landscape as a tune",
    ", .        shorter, longer pause",
    "Escape     back to the questions",
    "F12        screenshot in the current folder",
    "F11        the landscape as STL and glTF files",
    "F10        the view as a 3840 x 2880 picture",
    "F9         record a video, F9 again to stop",
    "Alt+Enter  full screen",
    "Drag       turn, drawn at once",
    "Wheel      roll, drawn at once",
    "",
    "--live     turning keys redraw at once",
    "--terminal the questions on the terminal",
    "",
    "Any key or a click hides this help.",
};

// The panel: a dark grey, mostly opaque, so the picture shows faintly.
constexpr uint8_t kPanel[4] = {0x10, 0x10, 0x18, 0xE0};
constexpr Rgb8 kInk = kTextColours[7];
constexpr Rgb8 kTitleInk = kTextColours[15];

// Counts converted text codes, not UTF-8 bytes, so the width matches the columns DrawHelpOverlay
// fills. No lines give 0.
int WidestLine(std::span<const std::string_view> lines) {
  int widest = 0;
  for (const std::string_view line : lines)
    widest = std::max(widest, static_cast<int>(Utf8ToTextCodes(line).size()));
  return widest;
}

}  // namespace

std::span<const std::string_view> HelpLines() { return kHelp; }

RgbaImage DrawHelpOverlay(const Font& font, std::span<const std::string_view> lines, int scale) {
  scale = std::max(scale, 1);
  const int cellWidth = font.width;
  const int columns = WidestLine(lines) + 2;
  const int rows = static_cast<int>(lines.size()) + 2;
  RgbaImage image;
  // With a widest line of 10 codes, 3 lines, an 8 x 16 font and scale 2, this is 12 x 5 cells: 192
  // x 160 pixels, 122880 bytes.
  image.width = columns * cellWidth * scale;
  image.height = rows * font.height * scale;
  image.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4);
  // The panel goes everywhere first, so the loops below write only the set font pixels; margins
  // and the ends of short lines keep it.
  for (size_t i = 0; i < image.pixels.size(); i += 4)
    std::copy(kPanel, kPanel + 4, image.pixels.begin() + i);

  for (size_t lineIndex = 0; lineIndex < lines.size(); ++lineIndex) {
    const std::string codes = Utf8ToTextCodes(lines[lineIndex]);
    const Rgb8 ink = lineIndex == 0 ? kTitleInk : kInk;
    const int top = (static_cast<int>(lineIndex) + 1) * font.height * scale;
    for (size_t column = 0; column < codes.size(); ++column) {
      // Without the cast, a code above 127 would be a negative index where char is signed.
      const int glyph = font.glyphOfCode[static_cast<uint8_t>(codes[column])];
      const int left = (static_cast<int>(column) + 1) * cellWidth * scale;
      for (int y = 0; y < font.height * scale; ++y) {
        for (int x = 0; x < cellWidth * scale; ++x) {
          // The division repeats each font pixel over a scale x scale block: at scale 3, x from 0
          // to 2 reads font column 0.
          if (!FontPixel(font, glyph, x / scale, y / scale)) continue;
          uint8_t* p =
              &image.pixels[(static_cast<size_t>(top + y) * static_cast<size_t>(image.width) +
                             static_cast<size_t>(left + x)) *
                            4];
          p[0] = ink.r;
          p[1] = ink.g;
          p[2] = ink.b;
          p[3] = 0xFF;
        }
      }
    }
  }
  return image;
}

HelpFit FitHelpOverlay(const Font& font, std::span<const std::string_view> lines, int windowWidth,
                       int windowHeight) {
  const int width = (WidestLine(lines) + 2) * font.width;
  const int height = (static_cast<int>(lines.size()) + 2) * font.height;
  HelpFit fit;
  fit.scale = HelpOverlayScale(font, lines, windowWidth, windowHeight);
  fit.width = width * fit.scale;
  fit.height = height * fit.scale;
  if (width > windowWidth || height > windowHeight) {
    // Whole font pixels do not fit: the smallest help, shrunk evenly.
    fit.shrunk = true;
    // The smaller ratio serves both sides, which keeps the proportions: a 400 x 480 help in a 200
    // x 360 window gives 0.5 and 0.75, so it becomes 200 x 240.
    const double factor = std::min(static_cast<double>(std::max(windowWidth, 1)) / width,
                                   static_cast<double>(std::max(windowHeight, 1)) / height);
    // Truncation could reach 0 in a tiny window; the clamp keeps at least one pixel, and a window
    // side of 0 counts as 1.
    fit.width = std::clamp(static_cast<int>(width * factor), 1, std::max(windowWidth, 1));
    fit.height = std::clamp(static_cast<int>(height * factor), 1, std::max(windowHeight, 1));
  }
  return fit;
}

int HelpOverlayScale(const Font& font, std::span<const std::string_view> lines, int windowWidth,
                     int windowHeight) {
  const int width = (WidestLine(lines) + 2) * font.width;
  const int height = (static_cast<int>(lines.size()) + 2) * font.height;
  if (width <= 0 || height <= 0) return 1;
  // Whole division rounds down, and the tighter side decides: 400 x 300 in 1000 x 950 gives 2 and
  // 3, so 2. A window too small gives 0, raised to 1.
  return std::max(1, std::min(windowWidth / width, windowHeight / height));
}

}  // namespace fl
