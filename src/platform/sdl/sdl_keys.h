// SDL keyboard events as the PC keyboard delivered them: a typed character as
// its code, extended keys as 0 and the PC scan code.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>

#include "platform/key_buffer.h"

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
  bool screenshot = false;  // plain F12, not repeated: save a picture too
  bool meshExport = false;  // plain F11, not repeated: save the landscape as model files too
  // The key was taken as a combination (Alt+letter, Ctrl+letter): drop the
  // text event that the system may send for it.
  bool dropText = false;
};

KeyAction TranslateKeyDown(const SDL_KeyboardEvent& key);

// The characters of a text event that the PC could type (code points
// 1..255, Latin-1); anything else, and malformed UTF-8, is skipped.  Returns
// how many codes were written to `out`, at most `capacity`.
size_t TextToCodes(const char* utf8, uint8_t* out, size_t capacity);

}  // namespace fl
