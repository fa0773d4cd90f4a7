// The text screen and the key help in an SDL window: the one TextScreen
// drawn with the built-in font into a texture, the help as a translucent
// panel over whatever the window shows.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pc/text_screen.h"
#include "platform/screen_presentation.h"
#include "platform/shown_screen.h"

namespace fl {

struct TextView {
  SDL_Texture* screen = nullptr;  // the text screen at its shown size
  int screenW = 0, screenH = 0;
  std::vector<uint32_t> pixels;  // the text screen in its own dots
  ShownText shown;               // what the texture holds
  ScreenScaler scaler;

  SDL_Texture* help = nullptr;
  int helpScale = 0;

  SDL_Texture* notice = nullptr;
  std::string noticeText;  // what the texture holds, at noticeScale, noticeColumns
  int noticeScale = 0, noticeColumns = 0;
  int noticeW = 0, noticeH = 0;
};

// Whether the screen at display frame `frame` differs from what the
// texture holds (its text, its cursor, or the blink phase).
bool TextViewChanged(const TextView& view, const TextScreen& screen, uint32_t frame);

// Brings the texture up to date, the screen scaled to `dst` by `scaling`,
// and copies it there.  False when the renderer refused.
bool DrawTextView(TextView& view, SDL_Renderer* renderer, const TextScreen& screen, uint32_t frame,
                  const SDL_Rect& dst, Scaling scaling);

// The key help over `area` of the output, centred, as large as fits, and
// within it however small the window.
void DrawHelpView(TextView& view, SDL_Renderer* renderer, const SDL_Rect& area);

// A notice (a saved file's path, or why not) at the bottom of `area`,
// broken into rows between words to fit it.
void DrawNoticeView(TextView& view, SDL_Renderer* renderer, const std::string& text,
                    const SDL_Rect& area);

// After a renderer reset: the textures' contents may be gone.
void ForgetTextView(TextView& view);
void DestroyTextView(TextView& view);

}  // namespace fl
