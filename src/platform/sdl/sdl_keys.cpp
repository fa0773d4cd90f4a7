#include "platform/sdl/sdl_keys.h"

namespace fl {

namespace {

// Scan codes with no modifier, Shift, Ctrl and Alt, as the BIOS gave them.
struct Extended {
  SDL_Keycode sym;
  uint8_t plain, shift, ctrl, alt;
};

constexpr Extended kExtended[] = {
    {SDLK_F1, 0x3B, 0x54, 0x5E, 0x68},   {SDLK_F2, 0x3C, 0x55, 0x5F, 0x69},
    {SDLK_F3, 0x3D, 0x56, 0x60, 0x6A},   {SDLK_F4, 0x3E, 0x57, 0x61, 0x6B},
    {SDLK_F5, 0x3F, 0x58, 0x62, 0x6C},   {SDLK_F6, 0x40, 0x59, 0x63, 0x6D},
    {SDLK_F7, 0x41, 0x5A, 0x64, 0x6E},   {SDLK_F8, 0x42, 0x5B, 0x65, 0x6F},
    {SDLK_F9, 0x43, 0x5C, 0x66, 0x70},   {SDLK_F10, 0x44, 0x5D, 0x67, 0x71},
    {SDLK_F11, 0x85, 0x87, 0x89, 0x8B},  {SDLK_F12, 0x86, 0x88, 0x8A, 0x8C},
    {SDLK_HOME, 0x47, 0x47, 0x77, 0x97}, {SDLK_UP, 0x48, 0x48, 0x8D, 0x98},
    {SDLK_PAGEUP, 0x49, 0x49, 0x84, 0x99}, {SDLK_LEFT, 0x4B, 0x4B, 0x73, 0x9B},
    {SDLK_RIGHT, 0x4D, 0x4D, 0x74, 0x9D}, {SDLK_END, 0x4F, 0x4F, 0x75, 0x9F},
    {SDLK_DOWN, 0x50, 0x50, 0x91, 0xA0}, {SDLK_PAGEDOWN, 0x51, 0x51, 0x76, 0xA1},
    {SDLK_INSERT, 0x52, 0x52, 0x92, 0xA2}, {SDLK_DELETE, 0x53, 0x53, 0x93, 0xA3},
};

// The keypad's cursor keys while Num Lock is off (with it on, the digits come
// as text).
struct KeypadKey {
  SDL_Keycode sym;
  SDL_Keycode as;
};
constexpr KeypadKey kKeypad[] = {
    {SDLK_KP_7, SDLK_HOME}, {SDLK_KP_8, SDLK_UP},       {SDLK_KP_9, SDLK_PAGEUP},
    {SDLK_KP_4, SDLK_LEFT}, {SDLK_KP_6, SDLK_RIGHT},    {SDLK_KP_1, SDLK_END},
    {SDLK_KP_2, SDLK_DOWN}, {SDLK_KP_3, SDLK_PAGEDOWN}, {SDLK_KP_0, SDLK_INSERT},
    {SDLK_KP_PERIOD, SDLK_DELETE},
};

// The letters' scan codes, by the key's letter on the user's layout.
constexpr uint8_t kLetterScan[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,  // a..m
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // n..z
};

KeyAction Code(uint8_t code) {
  KeyAction a;
  a.kind = KeyAction::Kind::Key;
  a.key = {code, 0};
  return a;
}

KeyAction Scan(uint8_t scan) {
  KeyAction a;
  a.kind = KeyAction::Kind::Key;
  a.key = {0, scan};
  return a;
}

}  // namespace

KeyAction TranslateKeyDown(const SDL_KeyboardEvent& key) {
  const SDL_Keycode sym = key.keysym.sym;
  const Uint16 mod = key.keysym.mod;
  const bool shift = (mod & KMOD_SHIFT) != 0;
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  const bool alt = (mod & KMOD_ALT) != 0;
  // Right Alt is AltGr on many layouts and types characters, so only the
  // left one makes Alt+letter.
  const bool leftAlt = (mod & KMOD_LALT) != 0;

  if (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)) {
    KeyAction a;
    if (key.repeat == 0) a.kind = KeyAction::Kind::ToggleFullscreen;
    return a;
  }
  if (ctrl && (sym == SDLK_PAUSE || sym == SDLK_c)) {
    KeyAction a;
    a.kind = KeyAction::Kind::Break;
    a.dropText = true;
    return a;
  }

  SDL_Keycode ext = sym;
  if ((mod & KMOD_NUM) == 0) {
    for (const KeypadKey& k : kKeypad) {
      if (k.sym == sym) ext = k.as;
    }
  }
  for (const Extended& e : kExtended) {
    if (e.sym != ext) continue;
    KeyAction a = Scan(alt ? e.alt : ctrl ? e.ctrl : shift ? e.shift : e.plain);
    const bool plain = !alt && !ctrl && !shift && key.repeat == 0;
    a.screenshot = sym == SDLK_F12 && plain;
    a.meshExport = sym == SDLK_F11 && plain;
    return a;
  }

  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Code(ctrl ? 10 : 13);
    case SDLK_ESCAPE:
      return Code(27);
    case SDLK_BACKSPACE:
      return Code(ctrl ? 127 : 8);
    case SDLK_TAB:
      return shift ? Scan(0x0F) : Code(9);
    default:
      break;
  }

  if (leftAlt && !ctrl) {
    KeyAction a;
    if (sym >= SDLK_a && sym <= SDLK_z) {
      a = Scan(kLetterScan[sym - SDLK_a]);
    } else if (sym >= SDLK_1 && sym <= SDLK_9) {
      a = Scan(static_cast<uint8_t>(0x78 + (sym - SDLK_1)));
    } else if (sym == SDLK_0) {
      a = Scan(0x81);
    } else if (sym == SDLK_MINUS) {
      a = Scan(0x82);
    } else if (sym == SDLK_EQUALS) {
      a = Scan(0x83);
    }
    a.dropText = true;
    return a;
  }
  if (ctrl && !alt) {
    KeyAction a;
    if (sym >= SDLK_a && sym <= SDLK_z) {
      a = Code(static_cast<uint8_t>(sym - SDLK_a + 1));
    } else if (sym == SDLK_LEFTBRACKET) {
      a = Code(27);
    } else if (sym == SDLK_BACKSLASH) {
      a = Code(28);
    } else if (sym == SDLK_RIGHTBRACKET) {
      a = Code(29);
    }
    a.dropText = true;
    return a;
  }
  return {};  // characters arrive as text
}

size_t TextToCodes(const char* utf8, uint8_t* out, size_t capacity) {
  size_t n = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p != 0) {
    uint32_t cp;
    int extra;
    if (*p < 0x80) {
      cp = *p;
      extra = 0;
    } else if ((*p & 0xE0) == 0xC0) {
      cp = *p & 0x1Fu;
      extra = 1;
    } else if ((*p & 0xF0) == 0xE0) {
      cp = *p & 0x0Fu;
      extra = 2;
    } else if ((*p & 0xF8) == 0xF0) {
      cp = *p & 0x07u;
      extra = 3;
    } else {
      ++p;  // a stray continuation byte or an invalid lead
      continue;
    }
    ++p;
    bool ok = true;
    for (int i = 0; i < extra; ++i) {
      if ((*p & 0xC0) != 0x80) {
        ok = false;  // truncated: resume at this byte
        break;
      }
      cp = (cp << 6) | (*p & 0x3Fu);
      ++p;
    }
    static constexpr uint32_t kMinForLength[] = {0, 0x80, 0x800, 0x10000};
    if (!ok || cp < kMinForLength[extra]) continue;  // overlong forms too
    if (cp >= 1 && cp <= 255 && n < capacity) out[n++] = static_cast<uint8_t>(cp);
  }
  return n;
}

}  // namespace fl
