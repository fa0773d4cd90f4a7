/*
 * Keeps the text screen as pixels in memory and in a streaming texture, and redraws no more of it
 * than ShownText asks for. A frame goes from the TextScreen into `pixels`, from there into the
 * texture, and then scaled to the output. The help panel has its own texture, rebuilt when its
 * scale changes. Textures are made on first use, so forgetting or destroying the view just makes
 * the next draw start afresh.
 */
#include "platform/sdl/text_view.h"

#include "platform/help_overlay.h"

namespace fl {

bool TextViewChanged(const TextView& view, const TextScreen& screen, uint32_t frame) {
  return view.shown.Needed(screen, frame) != TextRedraw::Nothing;
}

bool DrawTextView(TextView& view, SDL_Renderer* renderer, const TextScreen& screen, uint32_t frame,
                  const SDL_Rect& dst) {
  const Font& font = BuiltInFont();
  const int w = TextScreenPixelWidth(font), h = TextScreenPixelHeight(font);
  if (view.screen == nullptr) {
    view.screen =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (view.screen == nullptr) return false;
    SDL_SetTextureScaleMode(view.screen, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(view.screen, SDL_BLENDMODE_NONE);
    view.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    // The new texture holds nothing yet, so the next Needed has to answer Whole.
    view.shown.Forget();
  }
  const TextRedraw redraw = view.shown.Needed(screen, frame);
  if (redraw != TextRedraw::Nothing) {
    uint32_t colours[16];
    // Packed as 0x00RRGGBB to suit the texture's format: red 170 alone gives 0xAA0000.
    for (int i = 0; i < 16; ++i)
      colours[i] =
          uint32_t{kTextColours[i].r} << 16 | uint32_t{kTextColours[i].g} << 8 | kTextColours[i].b;
    const int pitchBytes = w * static_cast<int>(sizeof(uint32_t));
    if (redraw == TextRedraw::CursorCell) {
      // A blink: the cursor's cell is all that changed.
      RenderTextCell(screen, font, frame, colours, view.pixels.data(), static_cast<size_t>(w),
                     screen.cursorRow, screen.cursorColumn);
      const int cellWidth = TextCellWidth(font);
      const SDL_Rect cell{screen.cursorColumn * cellWidth, screen.cursorRow * font.height,
                          cellWidth, font.height};
      // The cell's first pixel inside the full picture. With 8 by 16 cells and w = 640, row 1,
      // column 2 starts at 16 * 640 + 16 = 10256; the pitch stays a whole picture row, which steps
      // to the cell's next line.
      const uint32_t* first = view.pixels.data() +
                              static_cast<size_t>(cell.y) * static_cast<size_t>(w) +
                              static_cast<size_t>(cell.x);
      if (SDL_UpdateTexture(view.screen, &cell, first, pitchBytes) != 0) return false;
    } else {
      RenderTextScreen(screen, font, frame, colours, view.pixels.data(), static_cast<size_t>(w));
      if (SDL_UpdateTexture(view.screen, nullptr, view.pixels.data(), pitchBytes) != 0)
        return false;
    }
    // Recorded after a successful upload, so a failed one is tried again on the next call.
    view.shown.Drawn(screen, frame);
  }
  return SDL_RenderCopy(renderer, view.screen, nullptr, &dst) == 0;
}

void DrawHelpView(TextView& view, SDL_Renderer* renderer, const SDL_Rect& area) {
  const Font& font = BuiltInFont();
  const int scale = HelpOverlayScale(font, HelpLines(), area.w, area.h);
  if (view.help == nullptr || view.helpScale != scale) {
    if (view.help != nullptr) SDL_DestroyTexture(view.help);
    // Cleared at once, so that a failed creation below leaves no dangling pointer and the next
    // call tries again.
    view.help = nullptr;
    const RgbaImage image = DrawHelpOverlay(font, HelpLines(), scale);
    view.help = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                  image.width, image.height);
    if (view.help == nullptr) return;
    SDL_SetTextureBlendMode(view.help, SDL_BLENDMODE_BLEND);
    SDL_UpdateTexture(view.help, nullptr, image.pixels.data(), image.width * 4);
    view.helpScale = scale;
    view.helpW = image.width;
    view.helpH = image.height;
  }
  const SDL_Rect dst{area.x + (area.w - view.helpW) / 2, area.y + (area.h - view.helpH) / 2,
                     view.helpW, view.helpH};
  SDL_RenderCopy(renderer, view.help, nullptr, &dst);
}

// The help texture is filled just once, when made, so it is dropped here; the screen texture can
// stay, as the next draw uploads all of it.
void ForgetTextView(TextView& view) {
  view.shown.Forget();
  if (view.help != nullptr) SDL_DestroyTexture(view.help);
  view.help = nullptr;
  view.helpScale = 0;
}

// Call this while the renderer exists: SDL frees a renderer's textures along with it.
void DestroyTextView(TextView& view) {
  if (view.screen != nullptr) SDL_DestroyTexture(view.screen);
  if (view.help != nullptr) SDL_DestroyTexture(view.help);
  view = TextView{};
}

}  // namespace fl
