/*
 * Checks the picture of the key help pixel by pixel, then the arithmetic that sizes it for a
 * window. The first test draws three known lines and compares the output with the font's own
 * pixels. The sizing tests draw HelpLines() at scale 1 and use that picture as their unit, so they
 * don't depend on how long the help text is. FitHelpOverlay is held to HelpOverlayScale wherever
 * the window is large enough, so an error in the scale shows up in both tests.
 */
#include "platform/help_overlay.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace fl {
namespace {

struct Pixel {
  uint8_t r, g, b, a;
  bool operator==(const Pixel&) const = default;
};

Pixel At(const RgbaImage& image, int x, int y) {
  // Four bytes per pixel and no padding between rows: at width 64, pixel (1, 2) starts at byte (2
  // * 64 + 1) * 4 = 516. There is no bounds check, so x and y must lie inside the image.
  const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * static_cast<size_t>(image.width) +
                                    static_cast<size_t>(x)) *
                                   4];
  return {p[0], p[1], p[2], p[3]};
}

TEST(HelpOverlay, DrawsEachGlyphScaledInsideAOneCellMargin) {
  const Font& font = BuiltInFont();
  // The accented letter is two bytes in UTF-8. The expected glyphs come from Utf8ToTextCodes, so
  // drawing raw bytes would fail on the third line.
  const std::string_view lines[] = {"Keys", "u tilt", "caf\xC3\xA9"};
  for (const int scale : {1, 3}) {
    const RgbaImage image = DrawHelpOverlay(font, lines, scale);
    // The widest line has 6 characters; one cell of margin on every side.
    ASSERT_EQ(image.width, (6 + 2) * 8 * scale);
    ASSERT_EQ(image.height, (3 + 2) * 16 * scale);
    ASSERT_EQ(image.pixels.size(), static_cast<size_t>(image.width) * image.height * 4);
    // The corner lies in the margin, so it supplies the panel colour without the test fixing its
    // red, green and blue. Only the alpha is bounded: translucent, but more than half opaque.
    const Pixel panel = At(image, 0, 0);
    EXPECT_LT(panel.a, 255);
    EXPECT_GT(panel.a, 128);
    // Every font pixel of every character is a scale x scale block of ink
    // (white for the title, light grey below), every other pixel the panel.
    for (int line = 0; line < 3; ++line) {
      const std::string codes = Utf8ToTextCodes(lines[line]);
      const Pixel ink = line == 0 ? Pixel{0xFF, 0xFF, 0xFF, 0xFF} : Pixel{0xAA, 0xAA, 0xAA, 0xFF};
      // Seven columns are one more than the widest line has. Columns past a line's end expect a
      // space, so stray ink there or in the first margin cell on the right fails too.
      for (int column = 0; column < 7; ++column) {
        // The cast to uint8_t matters for codes above 127, which would be negative indexes where
        // char is signed.
        const int glyph =
            column < static_cast<int>(codes.size())
                ? font.glyphOfCode[static_cast<uint8_t>(codes[static_cast<size_t>(column)])]
                : font.glyphOfCode[uint8_t{' '}];
        for (int y = 0; y < 16 * scale; ++y)
          for (int x = 0; x < 8 * scale; ++x) {
            // The + 1 skips the margin cell. At scale 3, column 1 with x = 4 gives px = 52 and
            // reads font pixel 4 / 3 = 1.
            const int px = (column + 1) * 8 * scale + x, py = (line + 1) * 16 * scale + y;
            const bool set = FontPixel(font, glyph, x / scale, y / scale);
            ASSERT_EQ(At(image, px, py), set ? ink : panel)
                << "line " << line << " column " << column;
          }
      }
    }
    // The loops above stop short of the bottom margin, so its last row is checked separately.
    for (int x = 0; x < image.width; ++x) ASSERT_EQ(At(image, x, image.height - 1), panel);
  }
}

TEST(HelpOverlay, ScaleIsTheLargestThatFitsTheWindow) {
  const Font& font = BuiltInFont();
  const auto lines = HelpLines();
  const RgbaImage one = DrawHelpOverlay(font, lines, 1);
  struct Case {
    int width, height;
  };
  for (const Case c : {Case{one.width, one.height}, Case{960, 720}, Case{1920, 1080},
                       Case{100, 100}, Case{one.width * 3 - 1, one.height * 5}}) {
    const int scale = HelpOverlayScale(font, lines, c.width, c.height);
    ASSERT_GE(scale, 1);
    // Scale 1 is the floor even for a window too small to hold it, so the picture has to fit only
    // when the scale is larger or when scale 1 fits.
    if (scale > 1 || (one.width <= c.width && one.height <= c.height)) {
      EXPECT_LE(one.width * scale, c.width) << c.width << "x" << c.height;
      EXPECT_LE(one.height * scale, c.height) << c.width << "x" << c.height;
    }
    EXPECT_TRUE(one.width * (scale + 1) > c.width || one.height * (scale + 1) > c.height)
        << c.width << "x" << c.height;
  }
  // The height has room for 5, but the width is one pixel short of 3, so the tighter side decides.
  EXPECT_EQ(HelpOverlayScale(font, lines, one.width * 3 - 1, one.height * 5), 2);
}

TEST(HelpOverlay, FitsEveryWindowWholePixelsWhereTheyFitShrunkEvenlyWhereNot) {
  const Font& font = BuiltInFont();
  const auto lines = HelpLines();
  const RgbaImage one = DrawHelpOverlay(font, lines, 1);
  const struct {
    int width, height;
    bool shrunk;
  } cases[] = {{320, 240, true},
               {320, 2000, true},
               {2000, 240, true},
               {1, 1, true},
               {one.width, one.height, false},
               {960, 720, false},
               {3840, 2160, false}};
  for (const auto& c : cases) {
    const HelpFit fit = FitHelpOverlay(font, lines, c.width, c.height);
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    EXPECT_EQ(fit.shrunk, c.shrunk);
    // In the 1 x 1 window neither side may round down to 0.
    EXPECT_GE(fit.width, 1);
    EXPECT_GE(fit.height, 1);
    EXPECT_LE(fit.width, c.width);
    EXPECT_LE(fit.height, c.height);
    if (c.shrunk) {
      // Shrinking starts from the picture at scale 1. The tolerance for the proportions grows as
      // the height falls, because rounding to whole pixels weighs more there: it is 2.02 at a
      // height of 1.
      EXPECT_EQ(fit.scale, 1);
      // Evenly: the proportions of the image, to the pixel; and as large
      // as fits, touching the window on one side at least.
      EXPECT_NEAR(static_cast<double>(fit.width) / fit.height,
                  static_cast<double>(one.width) / one.height, 2.0 / fit.height + 0.02);
      EXPECT_TRUE(fit.width >= c.width - 1 || fit.height >= c.height - 1);
    } else {
      EXPECT_EQ(fit.scale, HelpOverlayScale(font, lines, c.width, c.height));
      EXPECT_EQ(fit.width, one.width * fit.scale);
      EXPECT_EQ(fit.height, one.height * fit.scale);
    }
  }
}

TEST(HelpOverlay, NamesTheKeysAUserLooksFor) {
  std::string all;
  for (const std::string_view line : HelpLines()) {
    EXPECT_LE(line.size(), 60u) << line;
    // The newline keeps a wanted phrase from being found across the end of one line and the start
    // of the next.
    all += std::string(line) + "\n";
  }
  for (const char* wanted :
       {"Escape", "F12", "--live", "--terminal", "u U n N", "] [", "Any key", "after r, R or 3",
        "Up Left    act as H and K", "Drag", "Wheel", "a click"})
    EXPECT_NE(all.find(wanted), std::string::npos) << wanted;
}

}  // namespace
}  // namespace fl
