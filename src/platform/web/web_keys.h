// Key presses of a web page as the PC keyboard delivered them: a typed
// character as its code, extended keys as 0 and the PC scan code.  A pure
// function of the browser's keydown fields, so it is tested without a
// browser.
#pragma once

#include <string_view>

#include "pc/key_buffer.h"

namespace fl {

// The fields of a DOM KeyboardEvent that the translation reads.
struct DomKeyDown {
  std::string_view key;   // KeyboardEvent.key, UTF-8: "a", "\xC3\xA9", "Enter", "ArrowUp"
  std::string_view code;  // KeyboardEvent.code, the physical key: "KeyA", "Digit1"
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
  // Option types characters, as on a Mac ("[" at Option+5 on a German
  // keyboard): a character typed with Alt is that character.
  bool altTypes = false;
};

struct WebKeyAction {
  enum class Kind : unsigned char {
    None,   // not a PC key: left to the browser
    Key,    // `key` goes to the keyboard buffer
    Break,  // Ctrl+C, Ctrl+Break
  };
  Kind kind = Kind::None;
  Keystroke key{0, 0};
};

WebKeyAction TranslateDomKeyDown(const DomKeyDown& event);

// Where the program reads its keys: the line editor of a question, or the
// view's key table.
enum class KeyPlace : unsigned char { Question, View };

// Whether the program acts on `key` there.  The keys it does not act on
// (F5, Alt+Left, Backspace or Space in the view, ...) stay the browser's.
bool ProgramActsOn(Keystroke key, KeyPlace where);

}  // namespace fl
