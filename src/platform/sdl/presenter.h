// The window and what it shows: the graphics screen scaled to the window,
// or the text screen, and the key help over either; its title, its size and
// whether it is on the screen at all.  SDL's video is opened and closed here.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pc/display.h"
#include "pc/text_screen.h"
#include "platform/screen_presentation.h"
#include "platform/sdl/text_view.h"
#include "platform/shown_screen.h"

namespace fl {

class Presenter {
 public:
  enum class Content : uint8_t { Nothing, Text, Picture };

  // `text` is the text screen the window shows in Content::Text.
  explicit Presenter(const TextScreen& text) : text_(text) {}
  ~Presenter();
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // SDL's video and a hidden window of up to `scale` times the picture's
  // size, or, unless `scaleGiven`, of the size, place and full screen the
  // last run left (window_memory.h); the screen shown by `scaling`, or,
  // unless `scalingGiven`, by the last run's.  False with a one-line reason
  // when no window the user can see opens.
  bool Open(int scale, bool scaleGiven, Scaling scaling, bool scalingGiven, std::string& error);
  // The window moved or changed size: remembered when it is not full screen.
  void WindowChanged();

  // Display memory and its colour registers, the text screen, or nothing.
  void SetContent(Content content);
  void Show();
  void Hide();
  void SetTitle(const std::string& title);
  // The screen saver stays off while a view is shown.
  void AllowScreenSaver(bool allow);
  // Alt+Enter.
  void ToggleFullscreen();
  // The key help over the window.
  void SetHelp(bool shown);
  bool HelpShown() const { return helpShown_; }
  // The width of the picture as shown, in the window's own coordinates
  // (those of its mouse events), at least 1.
  int PictureWidthInWindow() const;
  // `text` over the window until display frame `untilFrame`.
  void ShowNotice(const std::string& text, uint32_t untilFrame);
  // Exposed, resized, shown: drawn again even if unchanged.
  void Redraw() { redraw_ = true; }
  // The renderer lost its textures' contents.
  void Reset();

  // Draws what changed since the last call, at display frame `frame` (the
  // text cursor blinks by it).
  void Present(uint32_t frame);

 private:
  bool FitTexture(int w, int h);
  void UploadPicture();

  const TextScreen& text_;
  Content content_ = Content::Nothing;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int textureW_ = 0, textureH_ = 0;
  Scaling scaling_ = Scaling::Sharp;
  ScreenScaler scaler_;
  uint32_t packed_[kFramebufferSize] = {};  // the picture in the texture's format
  bool originAtBottom_ = false;             // OpenGL and OpenGL ES renderers
  int realW_ = 0, realH_ = 0;               // the window as the X server has it
  bool redraw_ = true;
  bool uploadNeeded_ = true;  // the texture does not hold shown_
  ShownPicture shown_;
  TextView textView_;
  bool helpShown_ = false;
  bool fullscreenAtShow_ = false;  // as the last run left it
  SDL_Rect windowed_{0, 0, 0, 0};  // the window's place when not full screen
  std::string notice_;             // empty: none
  uint32_t noticeUntil_ = 0;
};

}  // namespace fl
