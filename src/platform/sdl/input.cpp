#include "platform/sdl/input.h"

#include <cstdint>

#include "console/lifecycle.h"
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
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESTORED: presenter_.Redraw(); break;
          default: break;
        }
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET: presenter_.Reset(); break;
      case SDL_SYSWMEVENT: OnSystemWindowEvent(e.syswm.msg); break;
      case SDL_KEYDOWN: OnKeyDown(e.key); break;
      case SDL_TEXTINPUT: OnText(e.text.text); break;
      default: break;
    }
  }
}

void Input::Wait(int ms) { SDL_WaitEventTimeout(nullptr, ms); }

void Input::DropWaitingKeys() {
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
}

void Input::OnKeyDown(const SDL_KeyboardEvent& key) {
  // F1 shows the key help over the window, any other key hides it; the keys
  // go on to the program all the same (the key table does nothing on F1).
  const SDL_Keycode sym = key.keysym.sym;
  const bool modifierOnly = sym == SDLK_LSHIFT || sym == SDLK_RSHIFT || sym == SDLK_LCTRL ||
                            sym == SDLK_RCTRL || sym == SDLK_LALT || sym == SDLK_RALT ||
                            sym == SDLK_LGUI || sym == SDLK_RGUI || sym == SDLK_MODE ||
                            sym == SDLK_CAPSLOCK;
  if (!modifierOnly && key.repeat == 0)
    presenter_.SetHelp(sym == SDLK_F1 && !presenter_.HelpShown());
  const KeyAction action = TranslateKeyDown(key);
  dropText_ = action.dropText;
  switch (action.kind) {
    case KeyAction::Kind::Key:
      // The text screen has no picture to save.
      if (action.screenshot && core_.Graphics()) core_.Keys().AskForScreenshot();
      if (action.meshExport && core_.Graphics()) core_.Keys().AskForMeshes();
      if (action.largePicture && core_.Graphics())
        core_.Keys().AskForLargePicture(PicturesDue::kWindowPictureSize);
      core_.Keys().Type(action.key);
      break;
    case KeyAction::Kind::Break: RequestBreak(); break;
    case KeyAction::Kind::ToggleFullscreen: presenter_.ToggleFullscreen(); break;
    case KeyAction::Kind::None: break;
  }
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
