#include "platform/sdl/presenter.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/help_overlay.h"
#include "platform/sdl/quiet_stderr.h"
#include "platform/sdl/x11_window.h"
#include "platform/window_memory.h"
#include "view/view_text.h"

namespace fl {

namespace {

// Video drivers that open nothing anyone can see.
bool IsInvisibleDriver(std::string_view name) {
  return name == "offscreen" || name == "dummy" || name == "evdev";
}

// SDL_VIDEODRIVER may hold a comma-separated list.
bool UserAskedForDriver(std::string_view name) {
  const char* env = std::getenv("SDL_VIDEODRIVER");
  if (env == nullptr) return false;
  std::string_view list(env);
  while (!list.empty()) {
    const size_t comma = list.find(',');
    const std::string_view item = list.substr(0, comma);
    if (item.size() == name.size() &&
        std::equal(item.begin(), item.end(), name.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == b;
        })) {
      return true;
    }
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

// An OpenGL renderer whose OpenGL is Mesa's software rasteriser (no GPU).
bool RendersOnCpuThroughGl(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0)
    return false;
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (getString == nullptr) return false;
  constexpr unsigned kGlRenderer = 0x1F01;
  const auto* name = reinterpret_cast<const char*>(getString(kGlRenderer));
  if (name == nullptr) return false;
  const std::string_view n(name);
  return n.find("llvmpipe") != n.npos || n.find("softpipe") != n.npos ||
         n.find("Software Rasterizer") != n.npos || n.find("swrast") != n.npos;
}

}  // namespace

Presenter::~Presenter() {
  // A window that another client destroyed cannot be destroyed again
  // without an X error, which Xlib would answer with exit code 1 once SDL
  // has put its own handler back; the process is about to end anyway.
  if (X11WindowLost()) return;
  // The frame's size may have come after the window last moved.
  WindowChanged();
  if (window_ != nullptr && windowed_.w > 0 && windowed_.h > 0) {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    std::string error;
    if (!SaveWindowPlace({windowed_.x, windowed_.y, windowed_.w, windowed_.h, full, scaling_},
                         error))
      std::fprintf(stderr, "%s: the window's place is not remembered: %s\n", kProgramName,
                   error.c_str());
  }
  DestroyTextView(textView_);
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_Quit();
}

bool Presenter::Open(int scale, bool scaleGiven, Scaling scaling, bool scalingGiven,
                     std::string& error) {
  // Our own handlers make SIGINT the break key and SIGTERM a quit request.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");  // the 70 Hz clock paces us, not the monitor
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_APP_NAME, kProgramName);

  const std::string noWindow = "cannot open a window: ";
  const std::string useHeadless = "; use --headless to run without one";
  const char* display = std::getenv("DISPLAY");
  const std::string where = display == nullptr || *display == '\0'
                                ? std::string("DISPLAY is not set")
                                : "DISPLAY=" + std::string(display);
  InstallX11ErrorHandler();
  {
    QuietStderr quiet;
    // With the events and the timer in the same call SDL keeps the video
    // driver's own reason for a failure.
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
      error = noWindow + OneLine(SDL_GetError()) + " (" + where + ")" + useHeadless;
      return false;
    }
  }
  // SDL falls back to an invisible driver by itself when there is no
  // display; only a user who names one gets it.
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string_view driverName = driver != nullptr ? driver : "";
  if (IsInvisibleDriver(driverName) && !UserAskedForDriver(driverName)) {
    error = noWindow + "no display found (" + where + ")" + useHeadless;
    return false;
  }

  scale = std::max(1, scale);
  SDL_Rect usable;
  const bool haveUsable = SDL_GetDisplayUsableBounds(0, &usable) == 0;
  if (haveUsable) {
    while (scale > 1 && (kScreenWidth * scale > usable.w || kPictureHeight * scale > usable.h))
      --scale;
  }
  SDL_Rect place{static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED),
                 kScreenWidth * scale, kPictureHeight * scale};
  const std::optional<WindowPlace> remembered = LoadWindowPlace();
  scaling_ = scalingGiven || !remembered ? scaling : remembered->scaling;
  if (const std::optional<WindowPlace> last = scaleGiven ? std::nullopt : remembered) {
    place.w = std::max(last->width, kScreenWidth);
    place.h = std::max(last->height, kPictureHeight);
    if (haveUsable) {
      place.w = std::min(place.w, std::max(usable.w, kScreenWidth));
      place.h = std::min(place.h, std::max(usable.h, kPictureHeight));
    }
    // Only a place on the desktop as it is now: a screen since unplugged
    // must not leave the window out of sight.
    const SDL_Rect at{last->x, last->y, place.w, place.h};
    SDL_Rect seen;
    if (!haveUsable ||
        (SDL_IntersectRect(&at, &usable, &seen) && seen.w >= at.w / 2 && seen.h >= at.h / 2)) {
      place.x = last->x;
      place.y = last->y;
    }
    fullscreenAtShow_ = last->fullscreen;
  }
  window_ = SDL_CreateWindow(kProgramName, place.x, place.y, place.w, place.h,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) {
    error = noWindow + OneLine(SDL_GetError()) + useHeadless;
    return false;
  }
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ != nullptr && std::getenv("SDL_RENDER_DRIVER") == nullptr &&
      RendersOnCpuThroughGl(renderer_)) {
    // OpenGL emulated on the processor costs about five times what plain
    // drawing into the window does; without a GPU the latter is better.
    SDL_DestroyRenderer(renderer_);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = nullptr;
  }
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ == nullptr) {
    error = noWindow + OneLine(SDL_GetError()) + useHeadless;
    return false;
  }
  SDL_RendererInfo info;
  const bool haveInfo = SDL_GetRendererInfo(renderer_, &info) == 0;
  originAtBottom_ = haveInfo && std::strncmp(info.name, "opengl", 6) == 0;
  if (!FitTexture(kScreenWidth, kScreenHeight)) {
    error = noWindow + OneLine(SDL_GetError()) + useHeadless;
    return false;
  }
  // Only now: an OpenGL renderer replaces the window's X11 window with one
  // of its own, and its size hints with none.
  GuardX11Window(window_);
  SDL_SetWindowMinimumSize(window_, kScreenWidth, kPictureHeight);
  WindowChanged();
  // The screen saver may run while the prompts wait.
  AllowScreenSaver(true);
  return true;
}

void Presenter::SetContent(Content content) {
  content_ = content;
  redraw_ = true;
}

void Presenter::Show() {
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
  if (fullscreenAtShow_) {
    fullscreenAtShow_ = false;
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
  redraw_ = true;
}

void Presenter::WindowChanged() {
  if (window_ == nullptr || X11WindowLost()) return;
  if ((SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP |
                                      SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) != 0)
    return;
  SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
  SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
  // The place is the client area's, but a window manager puts a new
  // window's frame where it is asked to: the frame's place is remembered, so
  // that the window opens where it was rather than a title bar lower.
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0) {
    windowed_.x -= left;
    windowed_.y -= top;
  }
}

void Presenter::Hide() {
  if (!X11WindowLost()) SDL_HideWindow(window_);
}

void Presenter::SetTitle(const std::string& title) {
  if (X11WindowLost()) return;
  // Xlib converts the title by the C library's character type, and in the
  // "C" locale it drops a UTF-8 title's _NET_WM_NAME, the one desktops show.
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = current != nullptr ? current : "C";
  const bool utf8 =
      saved.find("UTF-8") != std::string::npos || saved.find("utf8") != std::string::npos;
  const bool switched = !utf8 && std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
  SDL_SetWindowTitle(window_, title.c_str());
  if (switched) std::setlocale(LC_CTYPE, saved.c_str());
  // Tools that read the legacy name in any locale find it in Latin-1.
  std::string legacy = title;
  for (size_t at; (at = legacy.find("\xE2\x80\x94")) != std::string::npos;)
    legacy.replace(at, 3, "-");
  SetX11LegacyName(Utf8ToTextCodes(legacy));
}

void Presenter::AllowScreenSaver(bool allow) {
  if (allow) {
    SDL_EnableScreenSaver();
  } else {
    SDL_DisableScreenSaver();
  }
}

void Presenter::ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  redraw_ = true;
}

void Presenter::SetHelp(bool shown) {
  if (shown == helpShown_) return;
  helpShown_ = shown;
  redraw_ = true;
}

int Presenter::PictureWidthInWindow() const {
  int w = 0, h = 0;
  if (window_ != nullptr) SDL_GetWindowSize(window_, &w, &h);
  return std::max(ShownScreenArea(w, h, kScreenWidth, kScreenHeight, scaling_).w, 1);
}

void Presenter::ShowNotice(const std::string& text, uint32_t untilFrame) {
  notice_ = text;
  noticeUntil_ = untilFrame;
  redraw_ = true;
}

void Presenter::Reset() {
  uploadNeeded_ = true;
  ForgetTextView(textView_);
  redraw_ = true;
}

bool Presenter::FitTexture(int w, int h) {
  if (texture_ != nullptr && textureW_ == w && textureH_ == h) return true;
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  // The usual format of a window's own pixels, so drawing it is a copy.
  texture_ =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
  if (texture_ == nullptr) return false;
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
  textureW_ = w;
  textureH_ = h;
  FitScaler(scaler_, kScreenWidth, kScreenHeight, w, h, scaling_);
  uploadNeeded_ = true;
  return true;
}

void Presenter::UploadPicture() {
  uint32_t argb[256];
  for (int i = 0; i < 256; ++i) {
    const DacRegister c = shown_.colours[i];
    argb[i] = 0xFF000000u | uint32_t{WidenIntensity(c.r)} << 16 |
              uint32_t{WidenIntensity(c.g)} << 8 | uint32_t{WidenIntensity(c.b)};
  }
  for (int i = 0; i < kFramebufferSize; ++i) packed_[i] = argb[shown_.pixels[i]];
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
  ScaleScreen(scaler_, packed_, kScreenWidth, static_cast<uint32_t*>(pixels),
              static_cast<size_t>(pitch) / sizeof(uint32_t));
  SDL_UnlockTexture(texture_);
}

void Presenter::Present(uint32_t frame) {
  if (X11WindowLost() || content_ == Content::Nothing) return;
  const bool picture = content_ == Content::Picture;
  bool changed = false;
  int realW = 0, realH = 0;
  const bool knowReal = X11WindowSize(realW, realH);
  if (knowReal && (realW != realW_ || realH != realH_)) {
    realW_ = realW;
    realH_ = realH;
    redraw_ = true;
  }
  if (!notice_.empty() && static_cast<int32_t>(frame - noticeUntil_) >= 0) {
    notice_.clear();
    redraw_ = true;
  }
  if (picture) {
    if (shown_.TakeChanges()) uploadNeeded_ = true;
    changed = uploadNeeded_;
  } else {
    changed = TextViewChanged(textView_, text_, frame);
  }
  if (!changed && !redraw_) return;

  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return;
  const int outputW = w, outputH = h;
  int top = 0;
  // The window may not be the size SDL believes (a full-screen request that
  // no window manager carried out): only the part of the drawing inside the
  // real window shows, its top-left corner when SDL draws into the window's
  // own pixels, its bottom-left under OpenGL, whose origin is at the bottom.
  if (knowReal && realW > 0 && realH > 0 && (realW != w || realH != h)) {
    w = std::min(w, realW);
    h = std::min(h, realH);
    if (originAtBottom_) top = outputH - h;
  }
  // Either screen filled into the same area, scaled here to its size so
  // that every renderer shows the same pixels, copied one for one.
  const Font& font = BuiltInFont();
  const PictureArea area = picture ? ShownScreenArea(w, h, kScreenWidth, kScreenHeight, scaling_)
                                   : ShownScreenArea(w, h, TextScreenPixelWidth(font),
                                                     TextScreenPixelHeight(font), scaling_);
  const SDL_Rect dst{area.x, area.y + top, area.w, area.h};
  const PictureArea monitor = PictureRect(w, h);
  // The notices and the key help lie over the 4:3 area, never the bars.
  const SDL_Rect help{monitor.x, monitor.y + top, monitor.w, monitor.h};
  if (picture) {
    if (!FitTexture(dst.w, dst.h)) return;
    if (uploadNeeded_) {
      UploadPicture();
      uploadNeeded_ = false;
    }
  }
  redraw_ = false;
  if (dst.w != outputW || dst.h != outputH || helpShown_ || !notice_.empty()) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }
  if (picture) {
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
  } else if (!DrawTextView(textView_, renderer_, text_, frame, dst, scaling_)) {
    return;
  }
  if (!notice_.empty()) DrawNoticeView(textView_, renderer_, notice_, help);
  if (helpShown_) DrawHelpView(textView_, renderer_, help);
  SDL_RenderPresent(renderer_);
}

}  // namespace fl
