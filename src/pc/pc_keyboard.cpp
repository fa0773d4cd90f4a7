/*
 * Turns pressed keys, key-script names and text into the codes the keyboard buffer holds. BiosKey
 * settles four keys in a switch and looks the rest up in kExtended by modifier, while BiosAltKey
 * and BiosCtrlKey work from the character held with the modifier. NamedPcKey goes through BiosKey,
 * so a scripted key equals the pressed one. TextToCodes yields bare character codes instead of
 * keystrokes.
 */
#include "pc/pc_keyboard.h"

#include <array>

#include "pc/utf8.h"

namespace fl {

namespace {

// Scan codes with no modifier, Shift, Ctrl and Alt, in the order of PcKey.
struct ExtendedCodes {
  uint8_t plain, shift, ctrl, alt;
};

constexpr std::array<ExtendedCodes, 22> kExtended{{
    {0x3B, 0x54, 0x5E, 0x68}, {0x3C, 0x55, 0x5F, 0x69}, {0x3D, 0x56, 0x60, 0x6A},
    {0x3E, 0x57, 0x61, 0x6B}, {0x3F, 0x58, 0x62, 0x6C}, {0x40, 0x59, 0x63, 0x6D},
    {0x41, 0x5A, 0x64, 0x6E}, {0x42, 0x5B, 0x65, 0x6F}, {0x43, 0x5C, 0x66, 0x70},
    {0x44, 0x5D, 0x67, 0x71}, {0x85, 0x87, 0x89, 0x8B}, {0x86, 0x88, 0x8A, 0x8C},
    {0x47, 0x47, 0x77, 0x97},  // Home
    {0x48, 0x48, 0x8D, 0x98},  // Up
    {0x49, 0x49, 0x84, 0x99},  // PageUp
    {0x4B, 0x4B, 0x73, 0x9B},  // Left
    {0x4D, 0x4D, 0x74, 0x9D},  // Right
    {0x4F, 0x4F, 0x75, 0x9F},  // End
    {0x50, 0x50, 0x91, 0xA0},  // Down
    {0x51, 0x51, 0x76, 0xA1},  // PageDown
    {0x52, 0x52, 0x92, 0xA2},  // Insert
    {0x53, 0x53, 0x93, 0xA3},  // Delete
}};
// BiosKey indexes the table by enum value, so Delete must stay the last key with a row; a key
// placed after it needs its own case in the switch.
static_assert(kExtended.size() == static_cast<size_t>(PcKey::Delete) + 1);

// The letters' scan codes, a..z.
constexpr uint8_t kLetterScan[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

constexpr Keystroke Code(uint8_t code) { return Keystroke{code, 0}; }
constexpr Keystroke Scan(uint8_t scan) { return Keystroke{0, scan}; }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

struct Name {
  std::string_view name;
  PcKey key;
};

constexpr std::array<Name, 26> kNames{{
    {"esc", PcKey::Escape}, {"enter", PcKey::Enter}, {"bs", PcKey::Backspace},
    {"tab", PcKey::Tab},    {"up", PcKey::Up},       {"down", PcKey::Down},
    {"left", PcKey::Left},  {"right", PcKey::Right}, {"home", PcKey::Home},
    {"end", PcKey::End},    {"pgup", PcKey::PageUp}, {"pgdn", PcKey::PageDown},
    {"ins", PcKey::Insert}, {"del", PcKey::Delete},  {"f1", PcKey::F1},
    {"f2", PcKey::F2},      {"f3", PcKey::F3},       {"f4", PcKey::F4},
    {"f5", PcKey::F5},      {"f6", PcKey::F6},       {"f7", PcKey::F7},
    {"f8", PcKey::F8},      {"f9", PcKey::F9},       {"f10", PcKey::F10},
    {"f11", PcKey::F11},    {"f12", PcKey::F12},
}};

}  // namespace

Keystroke BiosKey(PcKey key, PcModifiers m) {
  switch (key) {
    case PcKey::Enter: return Code(m.ctrl ? 10 : 13);
    case PcKey::Escape: return Code(27);
    case PcKey::Backspace: return Code(m.ctrl ? 127 : 8);
    // Only Shift matters for Tab: it turns the plain code 9 into an extended key.
    case PcKey::Tab: return m.shift ? Scan(0x0F) : Code(9);
    default: break;
  }
  const ExtendedCodes& e = kExtended[static_cast<size_t>(key)];
  return Scan(m.alt ? e.alt : m.ctrl ? e.ctrl : m.shift ? e.shift : e.plain);
}

std::optional<Keystroke> BiosAltKey(char c) {
  c = Lower(c);
  if (c >= 'a' && c <= 'z') return Scan(kLetterScan[c - 'a']);
  // The digits' codes are consecutive from '1': '3' gives 0x7A and '9' gives 0x80, with '0'
  // following at 0x81.
  if (c >= '1' && c <= '9') return Scan(static_cast<uint8_t>(0x78 + (c - '1')));
  if (c == '0') return Scan(0x81);
  if (c == '-') return Scan(0x82);
  if (c == '=') return Scan(0x83);
  return std::nullopt;
}

std::optional<Keystroke> BiosCtrlKey(char c) {
  c = Lower(c);
  // The letter's place in the alphabet, so both 'c' and 'C' give 3.
  if (c >= 'a' && c <= 'z') return Code(static_cast<uint8_t>(c - 'a' + 1));
  if (c == '[') return Code(27);
  if (c == '\\') return Code(28);
  if (c == ']') return Code(29);
  return std::nullopt;
}

std::optional<Keystroke> NamedPcKey(std::string_view name) {
  // Space has no PcKey value, so it is answered before the table search.
  if (name == "space") return Code(' ');
  for (const Name& n : kNames)
    if (n.name == name) return BiosKey(n.key);
  return std::nullopt;
}

size_t TextToCodes(std::string_view utf8, uint8_t* out, size_t capacity) {
  size_t n = 0;
  while (!utf8.empty()) {
    uint32_t cp = 0;
    const size_t length = DecodeUtf8(utf8, cp);
    if (length == 0) {
      utf8.remove_prefix(1);  // a stray or invalid byte: go on after it
      continue;
    }
    utf8.remove_prefix(length);
    // Code 0 is left out because a reader would take it for the start of an extended key. U+00E9
    // becomes the single byte 0xE9, while U+20AC is dropped. Once `out` is full the loop still
    // runs through the remaining text but stores nothing more.
    if (cp >= 1 && cp <= 255 && n < capacity) out[n++] = static_cast<uint8_t>(cp);
  }
  return n;
}

}  // namespace fl
