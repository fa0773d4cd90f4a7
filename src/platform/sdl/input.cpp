#include "platform/sdl/input.h"

#include <algorithm>
#include <cstdint>

#include "console/lifecycle.h"
#include "pc/display.h"
#include "pc/pc_keyboard.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/x11_window.h"

namespace fl {

void Input::Start() { SDL_StartTextInput(); }

void Input::Pump() {
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) {
    switch (e.type) {
      case SDL_QUIT: RequestQuit(); break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE: RequestQuit(); break;
          case SDL_WINDOWEVENT_MOVED: presenter_.WindowChanged(); break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESTORED:
            presenter_.WindowChanged();
            presenter_.Redraw();
            break;
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_EXPOSED: presenter_.Redraw(); break;
          default: break;
        }
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET: presenter_.Reset(); break;
      case SDL_SYSWMEVENT: OnSystemWindowEvent(e.syswm.msg); break;
      case SDL_KEYDOWN: OnKeyDown(e.key); break;
      case SDL_TEXTINPUT: OnText(e.text.text); break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: OnButton(e.button); break;
      case SDL_MOUSEMOTION:
        if (dragging_ && (e.motion.state & SDL_BUTTON_LMASK) != 0 && core_.Graphics()) {
          // In the picture's own pixels, 320 across its width.
          const double perPixel =
              static_cast<double>(kScreenWidth) / presenter_.PictureWidthInWindow();
          core_.Turning().Move(e.motion.xrel * perPixel, e.motion.yrel * perPixel);
        }
        break;
      case SDL_MOUSEWHEEL:
        if (core_.Graphics()) {
          const int notches = std::clamp(
              e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y, -360, 360);
          core_.Turning().Add({0, 0, -notches});  // a notch away from the user rolls as "9"
        }
        break;
      default: break;
    }
  }
}

void Input::Wait(int ms) { SDL_WaitEventTimeout(nullptr, ms); }

void Input::DropWaitingKeys() {
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
}

namespace {

bool ModifierOnly(SDL_Keycode sym) {
  return sym == SDLK_LSHIFT || sym == SDLK_RSHIFT || sym == SDLK_LCTRL || sym == SDLK_RCTRL ||
         sym == SDLK_LALT || sym == SDLK_RALT || sym == SDLK_LGUI || sym == SDLK_RGUI ||
         sym == SDLK_MODE || sym == SDLK_CAPSLOCK;
}

}  // namespace

void Input::ForgetPointer() {
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_MOUSEMOTION, SDL_MOUSEWHEEL);
  core_.Turning() = PointerTurning{};
  dragging_ = false;
}

void Input::AwaitDismissal(const std::function<void()>& present) {
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
  for (;;) {
    present();
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
      switch (e.type) {
        case SDL_QUIT: return;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_CLOSE) return;
          presenter_.Redraw();
          break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET: presenter_.Reset(); break;
        case SDL_SYSWMEVENT: OnSystemWindowEvent(e.syswm.msg); break;
        case SDL_KEYDOWN:
          if (e.key.repeat == 0 && !ModifierOnly(e.key.keysym.sym)) return;
          break;
        case SDL_MOUSEBUTTONDOWN: return;
        default: break;
      }
    }
    if (QuitRequested() || BreakRequested() || X11WindowLost()) return;
    SDL_WaitEventTimeout(nullptr, 100);
  }
}

void Input::OnKeyDown(const SDL_KeyboardEvent& key) {
  // F1 shows the key help over the window (and goes on to the program,
  // whose key table does nothing on it).  The next key hides it and is
  // taken by the help alone: Escape must not also leave the view.
  const SDL_Keycode sym = key.keysym.sym;
  const KeyAction action = TranslateKeyDown(key);
  dropText_ = action.dropText;
  if (presenter_.HelpShown() && !ModifierOnly(sym)) {
    if (key.repeat == 0) presenter_.SetHelp(false);
    // A character's own text event follows; every key down sets this anew.
    dropText_ = true;
    return;
  }
  if (sym == SDLK_F1 && key.repeat == 0) presenter_.SetHelp(true);
  switch (action.kind) {
    case KeyAction::Kind::Key:
      // The text screen has no picture to save.
      if (action.screenshot && core_.Graphics()) core_.Keys().AskForScreenshot();
      if (action.meshExport && core_.Graphics()) core_.Keys().AskForMeshes();
      if (action.largePicture && core_.Graphics())
        core_.Keys().AskForLargePicture(PicturesDue::kWindowPictureSize);
      // F9's scan code is the key table's "C": the recording it starts or
      // stops must not begin with a cleared screen.
      if (action.record) {
        recordKey_();
        break;
      }
      core_.Keys().Type(action.key);
      break;
    case KeyAction::Kind::Break: RequestBreak(); break;
    case KeyAction::Kind::ToggleFullscreen: presenter_.ToggleFullscreen(); break;
    case KeyAction::Kind::None: break;
  }
}

void Input::OnButton(const SDL_MouseButtonEvent& button) {
  if (button.button != SDL_BUTTON_LEFT) return;
  if (button.type == SDL_MOUSEBUTTONUP) {
    core_.Turning().Release();
    dragging_ = false;
    return;
  }
  // A click hides the key help and is taken by it.
  if (presenter_.HelpShown()) {
    presenter_.SetHelp(false);
    return;
  }
  dragging_ = core_.Graphics();
}

void Input::OnText(const char* utf8) {
  if (dropText_) {
    dropText_ = false;
    return;
  }
  uint8_t codes[sizeof(SDL_TextInputEvent::text)];
  const size_t n = TextToCodes(utf8, codes, sizeof codes);
  for (size_t i = 0; i < n; ++i) core_.Keys().Type({codes[i], 0});
}

}  // namespace fl
