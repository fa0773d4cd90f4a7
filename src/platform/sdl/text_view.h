// The text screen and the key help in an SDL window: the one TextScreen
// drawn with the built-in font into a texture, the help as a translucent
// panel over whatever the window shows.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "pc/text_screen.h"
#include "platform/shown_screen.h"

namespace fl {

struct TextView {
  SDL_Texture* screen = nullptr;
  std::vector<uint32_t> pixels;
  ShownText shown;  // what the texture holds

  SDL_Texture* help = nullptr;
  int helpScale = 0;
  int helpW = 0, helpH = 0;
};

// Whether the screen at display frame `frame` differs from what the
// texture holds (its text, its cursor, or the blink phase).
bool TextViewChanged(const TextView& view, const TextScreen& screen, uint32_t frame);

// Brings the texture up to date and copies it into `dst`, scaled to it
// without smoothing.  False when the renderer refused.
bool DrawTextView(TextView& view, SDL_Renderer* renderer, const TextScreen& screen, uint32_t frame,
                  const SDL_Rect& dst);

// The key help over `area` of the output, centred, as large as fits.
void DrawHelpView(TextView& view, SDL_Renderer* renderer, const SDL_Rect& area);

// After a renderer reset: the textures' contents may be gone.
void ForgetTextView(TextView& view);
void DestroyTextView(TextView& view);

}  // namespace fl
