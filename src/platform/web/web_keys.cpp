#include "platform/web/web_keys.h"

#include <array>
#include <cstdint>

#include "pc/pc_keyboard.h"

namespace fl {

namespace {

// KeyboardEvent.key names of the keys that type no character.  The key
// already reflects Num Lock, so the keypad's cursor keys arrive under these
// names too.  F11 and F12 are left to the browser (full screen, developer
// tools): the program does nothing with them.
struct NamedKey {
  std::string_view key;
  PcKey pc;
};

constexpr std::array<NamedKey, 24> kNamedKeys{{
    {"F1", PcKey::F1},
    {"F2", PcKey::F2},
    {"F3", PcKey::F3},
    {"F4", PcKey::F4},
    {"F5", PcKey::F5},
    {"F6", PcKey::F6},
    {"F7", PcKey::F7},
    {"F8", PcKey::F8},
    {"F9", PcKey::F9},
    {"F10", PcKey::F10},
    {"Home", PcKey::Home},
    {"ArrowUp", PcKey::Up},
    {"PageUp", PcKey::PageUp},
    {"ArrowLeft", PcKey::Left},
    {"ArrowRight", PcKey::Right},
    {"End", PcKey::End},
    {"ArrowDown", PcKey::Down},
    {"PageDown", PcKey::PageDown},
    {"Insert", PcKey::Insert},
    {"Delete", PcKey::Delete},
    {"Enter", PcKey::Enter},
    {"Escape", PcKey::Escape},
    {"Backspace", PcKey::Backspace},
    {"Tab", PcKey::Tab},
}};

WebKeyAction Press(Keystroke k) { return {WebKeyAction::Kind::Key, k}; }

// The character of a physical key for Alt combinations, which the PC read
// by position: "KeyQ" -> 'q', "Digit1" -> '1'; 0 for any other key.
char CharacterOfCode(std::string_view code) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
    return static_cast<char>(code[3] - 'A' + 'a');
  if (code.size() == 6 && code.substr(0, 5) == "Digit") return code[5];
  if (code == "Minus") return '-';
  if (code == "Equal") return '=';
  return 0;
}

}  // namespace

WebKeyAction TranslateDomKeyDown(const DomKeyDown& e) {
  // The browser's own shortcuts (Cmd+R, Win+...) stay the browser's.
  if (e.meta) return {};
  const std::string_view key = e.key;
  if (e.ctrl && (key == "Pause" || key == "Cancel" || key == "c" || key == "C"))
    return {WebKeyAction::Kind::Break, {0, 0}};

  for (const NamedKey& k : kNamedKeys) {
    if (k.key == key) return Press(BiosKey(k.pc, PcModifiers{e.shift, e.ctrl, e.alt}));
  }

  // AltGr on Windows reports Ctrl and Alt together with the character typed.
  const bool altGr = e.ctrl && e.alt;
  if (e.alt && !altGr && !e.altTypes) {
    const char c = CharacterOfCode(e.code);
    if (const auto k = c != 0 ? BiosAltKey(c) : std::nullopt) return Press(*k);
    return {};
  }
  if (e.ctrl && !altGr) {
    // Ctrl+letter types a control code, which neither the prompts nor the
    // view act on: those keys stay the browser's (reload, address bar).
    // The three that make Escape and its neighbours are the PC's.
    if (key == "[" || key == "\\" || key == "]") {
      if (const auto k = BiosCtrlKey(key[0])) return Press(*k);
    }
    return {};
  }
  // A key that types one Latin-1 character (at most two bytes of UTF-8, so
  // the code is the whole key and not one of several characters): its code.
  uint8_t codes[2];
  if (key.size() <= 2 && TextToCodes(key, codes, sizeof codes) == 1)
    return Press(Keystroke{codes[0], 0});
  return {};
}

bool ProgramActsOn(Keystroke key, KeyPlace where) {
  constexpr uint8_t kBackspace = 8, kLineFeed = 10, kEnter = 13, kEscape = 27;
  if (where == KeyPlace::Question) {
    // The line editor: characters, Backspace, Enter and Escape; it passes
    // over extended keys and the other control codes.
    if (key.code == 0) return false;
    return key.code == kBackspace || key.code == kLineFeed || key.code == kEnter ||
           key.code == kEscape ||
           (key.code >= 0x20 && key.code != 0x7F && (key.code < 0x80 || key.code >= 0xA0));
  }
  // The view's keys (an extended key acts as the character of its scan
  // code) and Escape back to the questions.
  constexpr std::string_view kViewKeys = "uUnNhHkK9(0)+=-[]3rR2cC,.";
  const uint8_t acts = key.code != 0 ? key.code : key.scan;
  return acts == kEscape || kViewKeys.find(static_cast<char>(acts)) != std::string_view::npos;
}

}  // namespace fl
