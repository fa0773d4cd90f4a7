#include "platform/web/web_keys.h"

#include <cstdint>

namespace fl {

namespace {

// Scan codes with no modifier, Shift, Ctrl and Alt, as the BIOS gave them.
// KeyboardEvent.key already reflects Num Lock, so the keypad's cursor keys
// arrive here under these names too.  F11 and F12 are left to the browser
// (full screen, developer tools): the program does nothing with them.
struct Extended {
  std::string_view key;
  uint8_t plain, shift, ctrl, alt;
};

constexpr Extended kExtended[] = {
    {"F1", 0x3B, 0x54, 0x5E, 0x68},      {"F2", 0x3C, 0x55, 0x5F, 0x69},
    {"F3", 0x3D, 0x56, 0x60, 0x6A},      {"F4", 0x3E, 0x57, 0x61, 0x6B},
    {"F5", 0x3F, 0x58, 0x62, 0x6C},      {"F6", 0x40, 0x59, 0x63, 0x6D},
    {"F7", 0x41, 0x5A, 0x64, 0x6E},      {"F8", 0x42, 0x5B, 0x65, 0x6F},
    {"F9", 0x43, 0x5C, 0x66, 0x70},      {"F10", 0x44, 0x5D, 0x67, 0x71},
    {"Home", 0x47, 0x47, 0x77, 0x97},    {"ArrowUp", 0x48, 0x48, 0x8D, 0x98},
    {"PageUp", 0x49, 0x49, 0x84, 0x99},  {"ArrowLeft", 0x4B, 0x4B, 0x73, 0x9B},
    {"ArrowRight", 0x4D, 0x4D, 0x74, 0x9D}, {"End", 0x4F, 0x4F, 0x75, 0x9F},
    {"ArrowDown", 0x50, 0x50, 0x91, 0xA0}, {"PageDown", 0x51, 0x51, 0x76, 0xA1},
    {"Insert", 0x52, 0x52, 0x92, 0xA2},  {"Delete", 0x53, 0x53, 0x93, 0xA3},
};

// The letters' scan codes, a..z.
constexpr uint8_t kLetterScan[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

WebKeyAction Code(uint8_t code) { return {WebKeyAction::Kind::Key, {code, 0}}; }
WebKeyAction Scan(uint8_t scan) { return {WebKeyAction::Kind::Key, {0, scan}}; }

// The one code point of `key` when it is a single character, else -1.
int32_t SingleCodePoint(std::string_view key) {
  if (key.empty()) return -1;
  const auto lead = static_cast<unsigned char>(key[0]);
  size_t length = 1;
  uint32_t cp = lead;
  if (lead >= 0xF0 && lead < 0xF8) {
    length = 4;
    cp = lead & 0x07u;
  } else if (lead >= 0xE0) {
    length = 3;
    cp = lead & 0x0Fu;
  } else if (lead >= 0xC0) {
    length = 2;
    cp = lead & 0x1Fu;
  } else if (lead >= 0x80) {
    return -1;
  }
  if (key.size() != length) return -1;
  for (size_t i = 1; i < length; ++i) {
    const auto c = static_cast<unsigned char>(key[i]);
    if ((c & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (c & 0x3Fu);
  }
  return static_cast<int32_t>(cp);
}

// "KeyQ" -> 'q'; 0 for any other code.
char LetterOfCode(std::string_view code) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
    return static_cast<char>(code[3] - 'A' + 'a');
  return 0;
}

}  // namespace

WebKeyAction TranslateDomKeyDown(const DomKeyDown& e) {
  // The browser's own shortcuts (Cmd+R, Win+...) stay the browser's.
  if (e.meta) return {};
  const std::string_view key = e.key;
  if (e.ctrl && (key == "Pause" || key == "Cancel" || key == "c" || key == "C"))
    return {WebKeyAction::Kind::Break, {0, 0}};

  for (const Extended& x : kExtended) {
    if (x.key == key) return Scan(e.alt ? x.alt : e.ctrl ? x.ctrl : e.shift ? x.shift : x.plain);
  }
  if (key == "Enter") return Code(e.ctrl ? 10 : 13);
  if (key == "Escape") return Code(27);
  if (key == "Backspace") return Code(e.ctrl ? 127 : 8);
  if (key == "Tab") return e.shift ? Scan(0x0F) : Code(9);

  const int32_t cp = SingleCodePoint(key);
  // AltGr on Windows reports Ctrl and Alt together with the character typed.
  const bool altGr = e.ctrl && e.alt;
  if (e.alt && !altGr) {
    if (const char letter = LetterOfCode(e.code)) return Scan(kLetterScan[letter - 'a']);
    if (e.code.size() == 6 && e.code.substr(0, 5) == "Digit") {
      const char d = e.code[5];
      if (d >= '1' && d <= '9') return Scan(static_cast<uint8_t>(0x78 + (d - '1')));
      if (d == '0') return Scan(0x81);
    }
    if (e.code == "Minus") return Scan(0x82);
    if (e.code == "Equal") return Scan(0x83);
    return {};
  }
  if (e.ctrl && !altGr) {
    // Ctrl+letter types a control code, which neither the prompts nor the
    // view act on; those keys stay the browser's (reload, address bar).
    // The three that make Escape and its neighbours are the PC's.
    if (key == "[") return Code(27);
    if (key == "\\") return Code(28);
    if (key == "]") return Code(29);
    return {};
  }
  if (cp >= 1 && cp <= 255) return Code(static_cast<uint8_t>(cp));
  return {};
}

}  // namespace fl
