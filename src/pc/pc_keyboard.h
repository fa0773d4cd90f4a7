// The PC keyboard as the BIOS delivered it: a typed character as its code, an
// extended key (cursor and function keys, Alt combinations) as 0 and then its
// scan code.  Every back end maps its own key events onto these tables, and
// the key-script names come from here too, so a key means the same wherever
// it was pressed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "pc/key_buffer.h"

namespace fl {

// The keys that do not type a character of their own.
enum class PcKey : uint8_t {
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Home,
  Up,
  PageUp,
  Left,
  Right,
  End,
  Down,
  PageDown,
  Insert,
  Delete,
  Enter,
  Escape,
  Backspace,
  Tab,
};

struct PcModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// What the BIOS gave for the key with these modifiers held; Alt wins over
// Ctrl, Ctrl over Shift.
Keystroke BiosKey(PcKey key, PcModifiers modifiers = {});

// Alt with a letter (either case), a digit, "-" or "=": the key's scan code
// as an extended key.  Nothing for other characters.
std::optional<Keystroke> BiosAltKey(char c);

// Ctrl with a letter (either case), "[", "\" or "]": the control code.
// Nothing for other characters.
std::optional<Keystroke> BiosCtrlKey(char c);

// The key-script name of a key (lower case: "esc", "enter", "bs", "tab",
// "space", "up", "down", "left", "right", "home", "end", "pgup", "pgdn",
// "ins", "del", "f1" .. "f12"), as the key pressed without modifiers.
std::optional<Keystroke> NamedPcKey(std::string_view name);

// The characters of UTF-8 text that the PC could type (code points 1..255,
// Latin-1); anything else, and malformed UTF-8 (overlong forms included), is
// skipped.  Returns how many codes were written to `out`, at most `capacity`.
size_t TextToCodes(std::string_view utf8, uint8_t* out, size_t capacity);

}  // namespace fl
