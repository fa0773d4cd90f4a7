// SDL keyboard events as PC keys (pc/pc_keyboard.h); typed characters
// come as text events and go through TextToCodes.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "pc/key_buffer.h"

namespace fl {

struct KeyAction {
  enum class Kind : uint8_t {
    None,              // not a key of its own (its character comes as text), or unknown
    Key,               // `key` goes to the keyboard buffer
    Break,             // Ctrl+Break, Ctrl+C
    ToggleFullscreen,  // Alt+Enter
  };
  Kind kind = Kind::None;
  Keystroke key{0, 0};
  bool screenshot = false;    // plain F12, not repeated: save a picture too
  bool meshExport = false;    // plain F11, not repeated: save the landscape as model files too
  bool largePicture = false;  // plain F10, not repeated: save the view as a large picture too
  bool record = false;        // plain F9, not repeated: start or stop a recording too
  // The key was taken as a combination (Alt+letter, Ctrl+letter): drop the
  // text event that the system may send for it.
  bool dropText = false;
};

KeyAction TranslateKeyDown(const SDL_KeyboardEvent& key);

}  // namespace fl
