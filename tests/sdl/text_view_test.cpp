// The text screen and the key help drawn through SDL's software renderer
// into a plain surface: no display needed.
#include "platform/sdl/text_view.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/help_overlay.h"

namespace fl {
namespace {

// Owns a surface and the software renderer that draws into it, so tests can read back what was
// drawn. If either cannot be made, renderer() is null, and the tests assert on that before
// drawing.
class SurfaceRenderer {
 public:
  SurfaceRenderer(int w, int h) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
    renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
  }
  ~SurfaceRenderer() {
    // The renderer goes first because it draws into the surface.
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
  }
  SDL_Renderer* renderer() const { return renderer_; }
  // No bounds check: x and y must lie inside the surface.
  uint32_t At(int x, int y) const {
    // The pitch counts bytes and may exceed four times the width, so the row is found on a byte
    // pointer before the cast to pixels.
    const auto* row =
        static_cast<const uint8_t*>(surface_->pixels) + static_cast<ptrdiff_t>(y) * surface_->pitch;
    // The format leaves the top byte unused; masking it lets pixels compare equal to Rgb()'s
    // values.
    return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFFu;
  }

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
};

// Packs as 0x00RRGGBB, the layout At() returns: {0xAA, 0x55, 0} gives 0xAA5500.
uint32_t Rgb(const Rgb8& c) { return uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b; }

// What RenderTextScreen gives for the screen at that frame, in the same
// format, as the reference for every pixel of the texture.
std::vector<uint32_t> Reference(const TextScreen& screen, uint32_t frame) {
  const Font& font = BuiltInFont();
  uint32_t colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = Rgb(kTextColours[i]);
  std::vector<uint32_t> pixels(static_cast<size_t>(TextScreenPixelWidth(font)) *
                               TextScreenPixelHeight(font));
  RenderTextScreen(screen, font, frame, colours, pixels.data(),
                   static_cast<size_t>(TextScreenPixelWidth(font)));
  return pixels;
}

void ExpectShows(const SurfaceRenderer& out, const TextScreen& screen, uint32_t frame,
                 const char* what) {
  const std::vector<uint32_t> want = Reference(screen, frame);
  // Counted rather than expected one by one, so a wrong picture gives one failure and not up to
  // 288,000.
  int bad = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 720; ++x)
      if (out.At(x, y) != want[static_cast<size_t>(y) * 720 + static_cast<size_t>(x)]) ++bad;
  EXPECT_EQ(bad, 0) << what;
}

TEST(TextView, EveryChangeOfTheScreenReachesTheWindow) {
  SurfaceRenderer out(720, 400);
  ASSERT_NE(out.renderer(), nullptr) << SDL_GetError();
  TextView view;
  TextScreen screen;
  TextScreenClear(screen);
  TextScreenWrite(screen, "Granularity(Negative val quits):");
  // As large as the text picture, so nothing is scaled and pixels can be compared exactly.
  const SDL_Rect all{0, 0, 720, 400};

  ASSERT_TRUE(DrawTextView(view, out.renderer(), screen, 0, all, Scaling::Sharp));
  ExpectShows(out, screen, 0, "first picture");
  // Frame 1 has the same text and cursor phase as frame 0, so there is nothing to redraw.
  EXPECT_FALSE(TextViewChanged(view, screen, 1));

  // A blink redraws the cursor's cell only; the rest must still be right.
  EXPECT_TRUE(TextViewChanged(view, screen, 8));
  ASSERT_TRUE(DrawTextView(view, out.renderer(), screen, 8, all, Scaling::Sharp));
  ExpectShows(out, screen, 8, "cursor off");
  ASSERT_TRUE(DrawTextView(view, out.renderer(), screen, 16, all, Scaling::Sharp));
  ExpectShows(out, screen, 16, "cursor on again");

  // Text, a cursor that moved, a blinking character, a cleared screen.
  TextScreenWrite(screen, "30\r\n");
  ASSERT_TRUE(DrawTextView(view, out.renderer(), screen, 17, all, Scaling::Sharp));
  ExpectShows(out, screen, 17, "an answer");
  // Bit 7 of a text attribute is blink; the low bits give bright white on black.
  screen.attribute = 0x8F;
  TextScreenWrite(screen, "!");
  ASSERT_TRUE(DrawTextView(view, out.renderer(), screen, 20, all, Scaling::Sharp));
  ExpectShows(out, screen, 20, "a blinking character shown");
  // The screen is untouched since frame 20, so the frame number alone must bring this redraw.
  ASSERT_TRUE(DrawTextView(view, out.renderer(), screen, 40, all, Scaling::Sharp));
  ExpectShows(out, screen, 40, "a blinking character hidden");
  TextScreenClear(screen);
  ASSERT_TRUE(DrawTextView(view, out.renderer(), screen, 41, all, Scaling::Sharp));
  ExpectShows(out, screen, 41, "cleared");

  // After a renderer reset nothing of the old texture is trusted.
  ForgetTextView(view);
  // Screen and frame are those just drawn, so only the forgetting can make this true.
  EXPECT_TRUE(TextViewChanged(view, screen, 41));
  // SDL frees a renderer's textures along with it, so the view is released while the renderer
  // still lives.
  DestroyTextView(view);
}

TEST(TextView, HelpLiesCentredOverThePicture) {
  const int w = 960, h = 720;
  SurfaceRenderer out(w, h);
  ASSERT_NE(out.renderer(), nullptr) << SDL_GetError();
  // On black, blending reduces to colour times opacity, which the loop below relies on.
  SDL_SetRenderDrawColor(out.renderer(), 0, 0, 0, 255);
  SDL_RenderClear(out.renderer());
  TextView view;
  DrawHelpView(view, out.renderer(), SDL_Rect{0, 0, w, h});
  const Font& font = BuiltInFont();
  // Scale and image come from the same helpers the overlay offers, so this checks placement and
  // blending, not the glyphs.
  const int scale = HelpOverlayScale(font, HelpLines(), w, h);
  const RgbaImage help = DrawHelpOverlay(font, HelpLines(), scale);
  const int x0 = (w - help.width) / 2, y0 = (h - help.height) / 2;
  // Over black: each pixel is the help's colour times its opacity.
  int bad = 0;
  // Every third pixel each way, about a ninth of the image.
  for (int y = 0; y < help.height; y += 3)
    for (int x = 0; x < help.width; x += 3) {
      const uint8_t* p = &help.pixels[(static_cast<size_t>(y) * help.width + x) * 4];
      const uint32_t got = out.At(x0 + x, y0 + y);
      const int channels[3] = {static_cast<int>(got >> 16), static_cast<int>((got >> 8) & 0xFF),
                               static_cast<int>(got & 0xFF)};
      // A difference of 2 is allowed for rounding in the blend: colour 200 at opacity 128 gives
      // 25600 / 255 = 100, so 98 to 102 pass.
      for (int c = 0; c < 3; ++c)
        if (std::abs(channels[c] - p[c] * p[3] / 255) > 2) ++bad;
    }
  EXPECT_EQ(bad, 0);
  // The columns just outside the help, left and right, must still be black, which catches a
  // picture too wide or off centre.
  EXPECT_EQ(out.At(x0 - 1, h / 2), 0u);
  EXPECT_EQ(out.At(x0 + help.width, h / 2), 0u);
  DestroyTextView(view);
}

}  // namespace
}  // namespace fl
