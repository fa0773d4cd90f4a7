/*
 * Draws the text screen, the key help and a notice through textures cached in a TextView, each
 * rebuilt only when what it depends on changes. The text screen is rendered at font size into
 * view.pixels, scaled into a streaming texture of the window area's size, then copied to the
 * renderer. Help and notices are drawn once into blended textures, to be copied over whatever is
 * already there. The caller keeps the TextView and must forget or destroy it when the renderer's
 * textures are lost or end.
 */
#include "platform/sdl/text_view.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "console/text_console.h"
#include "platform/help_overlay.h"

namespace fl {

// Asks the same question as DrawTextView, without drawing. It sees neither a new window size or
// scaling nor the help or notice, so the caller must watch for those.
bool TextViewChanged(const TextView& view, const TextScreen& screen, uint32_t frame) {
  return view.shown.Needed(screen, frame) != TextRedraw::Nothing;
}

bool DrawTextView(TextView& view, SDL_Renderer* renderer, const TextScreen& screen, uint32_t frame,
                  const SDL_Rect& dst, Scaling scaling) {
  const Font& font = BuiltInFont();
  const int w = TextScreenPixelWidth(font), h = TextScreenPixelHeight(font);
  // The texture matches the destination, so the final copy is one to one; view.pixels stays at
  // font size whatever the window. A new texture has undefined contents, hence the Forget.
  if (view.screen == nullptr || view.screenW != dst.w || view.screenH != dst.h) {
    if (view.screen != nullptr) SDL_DestroyTexture(view.screen);
    view.screen = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                    dst.w, dst.h);
    if (view.screen == nullptr) return false;
    SDL_SetTextureScaleMode(view.screen, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(view.screen, SDL_BLENDMODE_NONE);
    view.screenW = dst.w;
    view.screenH = dst.h;
    view.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    view.shown.Forget();
  }
  // Compared before FitScaler refits the scaler: the texture still holds rows scaled the old way,
  // though the text itself may be unchanged.
  if (view.scaler.scaling != scaling) view.shown.Forget();
  FitScaler(view.scaler, w, h, dst.w, dst.h, scaling, kTextDropEveryColumn);
  const TextRedraw redraw = view.shown.Needed(screen, frame);
  if (redraw != TextRedraw::Nothing) {
    // Packed as 0x00RRGGBB to suit RGB888: red 0xAA, green 0x55, blue 0 gives 0xAA5500.
    uint32_t colours[16];
    for (int i = 0; i < 16; ++i)
      colours[i] =
          uint32_t{kTextColours[i].r} << 16 | uint32_t{kTextColours[i].g} << 8 | kTextColours[i].b;
    void* pixels = nullptr;
    int pitch = 0;
    if (redraw == TextRedraw::CursorCell) {
      // A blink: the cursor's cell is all that changed, and only the rows
      // of the window that show its rows are scaled again.
      RenderTextCell(screen, font, frame, colours, view.pixels.data(), static_cast<size_t>(w),
                     screen.cursorRow, screen.cursorColumn);
      // Rows of view.pixels, end excluded: with a font 16 high, cursor row 3 covers 48 to 64. The
      // rest of view.pixels must still hold the last full rendering.
      const int top = screen.cursorRow * font.height, end = top + font.height;
      const ShownRows rows = RowsShowing(view.scaler, top, end);
      const SDL_Rect changed{0, rows.first, dst.w, rows.end - rows.first};
      // A shrunken screen may show none of these rows; then there is nothing to lock, and the
      // blink still counts as drawn.
      if (changed.h > 0) {
        // A locked area is write-only and its old pixels may be gone, so whole rows are locked and
        // written, not just the cell's width.
        if (SDL_LockTexture(view.screen, &changed, &pixels, &pitch) != 0) return false;
        ScaleScreenRows(view.scaler, view.pixels.data(), static_cast<size_t>(w), top, end, rows,
                        static_cast<uint32_t*>(pixels),
                        static_cast<size_t>(pitch) / sizeof(uint32_t));
        SDL_UnlockTexture(view.screen);
      }
    } else {
      RenderTextScreen(screen, font, frame, colours, view.pixels.data(), static_cast<size_t>(w));
      if (SDL_LockTexture(view.screen, nullptr, &pixels, &pitch) != 0) return false;
      ScaleScreen(view.scaler, view.pixels.data(), static_cast<size_t>(w),
                  static_cast<uint32_t*>(pixels), static_cast<size_t>(pitch) / sizeof(uint32_t));
      SDL_UnlockTexture(view.screen);
    }
    // Reached only after a successful upload; a failed lock returns earlier, so the next call
    // tries again.
    view.shown.Drawn(screen, frame);
  }
  return SDL_RenderCopy(renderer, view.screen, nullptr, &dst) == 0;
}

// Centres the help in the area, rebuilding its texture only when the fitted scale changes.
void DrawHelpView(TextView& view, SDL_Renderer* renderer, const SDL_Rect& area) {
  const Font& font = BuiltInFont();
  const HelpFit fit = FitHelpOverlay(font, HelpLines(), area.w, area.h);
  if (view.help == nullptr || view.helpScale != fit.scale) {
    if (view.help != nullptr) SDL_DestroyTexture(view.help);
    view.help = nullptr;
    const RgbaImage image = DrawHelpOverlay(font, HelpLines(), fit.scale);
    view.help = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                  image.width, image.height);
    if (view.help == nullptr) return;
    SDL_SetTextureBlendMode(view.help, SDL_BLENDMODE_BLEND);
    SDL_UpdateTexture(view.help, nullptr, image.pixels.data(), image.width * 4);
    view.helpScale = fit.scale;
  }
  // Set on each draw, because the same texture may be shown at its own size in one window and
  // shrunk in the next.
  SDL_SetTextureScaleMode(view.help, fit.shrunk ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  const SDL_Rect dst{area.x + (area.w - fit.width) / 2, area.y + (area.h - fit.height) / 2,
                     fit.width, fit.height};
  SDL_RenderCopy(renderer, view.help, nullptr, &dst);
}

void DrawNoticeView(TextView& view, SDL_Renderer* renderer, const std::string& text,
                    const SDL_Rect& area) {
  const Font& font = BuiltInFont();
  // Whole font pixels, larger on a large window; one cell of margin.
  const int scale = std::clamp(area.w / 640, 1, 3);
  // At least 8 columns, however narrow the area. With a font 8 wide, an area of 1280 gives scale 2
  // and 1280 / 16 - 2 = 78 columns.
  const int columns = std::max(area.w / (font.width * scale) - 2, 8);
  if (view.notice == nullptr || view.noticeText != text || view.noticeScale != scale ||
      view.noticeColumns != columns) {
    if (view.notice != nullptr) SDL_DestroyTexture(view.notice);
    view.notice = nullptr;
    const std::vector<std::string> rows = WrapWords(text, static_cast<size_t>(columns));
    // These views point into the strings of rows, which must outlive the drawing below.
    const std::vector<std::string_view> lines(rows.begin(), rows.end());
    const RgbaImage image = DrawHelpOverlay(font, lines, scale);
    if (image.width == 0 || image.height == 0) return;
    view.notice = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                    image.width, image.height);
    if (view.notice == nullptr) return;
    SDL_SetTextureBlendMode(view.notice, SDL_BLENDMODE_BLEND);
    SDL_UpdateTexture(view.notice, nullptr, image.pixels.data(), image.width * 4);
    view.noticeText = text;
    view.noticeScale = scale;
    view.noticeColumns = columns;
    view.noticeW = image.width;
    view.noticeH = image.height;
  }
  // Centred, half a text line above the bottom: an area 800 high, a notice of 64, font height 16
  // and scale 2 put it 720 down. The floor of 0 keeps the top of a tall notice in view.
  const SDL_Rect dst{area.x + (area.w - view.noticeW) / 2,
                     area.y + std::max(area.h - view.noticeH - font.height * scale / 2, 0),
                     view.noticeW, view.noticeH};
  SDL_RenderCopy(renderer, view.notice, nullptr, &dst);
}

// The screen texture is kept, since the next draw fills it again. Help and notice are uploaded
// only when created, so they must go to be rebuilt.
void ForgetTextView(TextView& view) {
  view.shown.Forget();
  if (view.help != nullptr) SDL_DestroyTexture(view.help);
  view.help = nullptr;
  view.helpScale = 0;
  if (view.notice != nullptr) SDL_DestroyTexture(view.notice);
  view.notice = nullptr;
}

// Call it before the renderer is destroyed, as that frees its textures too. The reset clears the
// pointers, so a second call does nothing.
void DestroyTextView(TextView& view) {
  if (view.screen != nullptr) SDL_DestroyTexture(view.screen);
  if (view.help != nullptr) SDL_DestroyTexture(view.help);
  if (view.notice != nullptr) SDL_DestroyTexture(view.notice);
  view = TextView{};
}

}  // namespace fl
