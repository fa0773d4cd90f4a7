#include "platform/sdl/sdl_keys.h"

#include "pc/pc_keyboard.h"

namespace fl {

namespace {

struct KeyOfSym {
  SDL_Keycode sym;
  PcKey key;
};

constexpr KeyOfSym kKeys[] = {
    {SDLK_F1, PcKey::F1},         {SDLK_F2, PcKey::F2},
    {SDLK_F3, PcKey::F3},         {SDLK_F4, PcKey::F4},
    {SDLK_F5, PcKey::F5},         {SDLK_F6, PcKey::F6},
    {SDLK_F7, PcKey::F7},         {SDLK_F8, PcKey::F8},
    {SDLK_F9, PcKey::F9},         {SDLK_F10, PcKey::F10},
    {SDLK_F11, PcKey::F11},       {SDLK_F12, PcKey::F12},
    {SDLK_HOME, PcKey::Home},     {SDLK_UP, PcKey::Up},
    {SDLK_PAGEUP, PcKey::PageUp}, {SDLK_LEFT, PcKey::Left},
    {SDLK_RIGHT, PcKey::Right},   {SDLK_END, PcKey::End},
    {SDLK_DOWN, PcKey::Down},     {SDLK_PAGEDOWN, PcKey::PageDown},
    {SDLK_INSERT, PcKey::Insert}, {SDLK_DELETE, PcKey::Delete},
    {SDLK_RETURN, PcKey::Enter},  {SDLK_KP_ENTER, PcKey::Enter},
    {SDLK_ESCAPE, PcKey::Escape}, {SDLK_BACKSPACE, PcKey::Backspace},
    {SDLK_TAB, PcKey::Tab},
};

// The keypad's cursor keys while Num Lock is off (with it on, the digits come
// as text).
struct KeypadKey {
  SDL_Keycode sym;
  PcKey as;
};
constexpr KeypadKey kKeypad[] = {
    {SDLK_KP_7, PcKey::Home},        {SDLK_KP_8, PcKey::Up},       {SDLK_KP_9, PcKey::PageUp},
    {SDLK_KP_4, PcKey::Left},        {SDLK_KP_6, PcKey::Right},    {SDLK_KP_1, PcKey::End},
    {SDLK_KP_2, PcKey::Down},        {SDLK_KP_3, PcKey::PageDown}, {SDLK_KP_0, PcKey::Insert},
    {SDLK_KP_PERIOD, PcKey::Delete},
};

KeyAction Press(Keystroke key) {
  KeyAction a;
  a.kind = KeyAction::Kind::Key;
  a.key = key;
  return a;
}

// The character a key with this symbol types without modifiers, for the
// Alt and Ctrl combinations; 0 for none.
char PlainCharacter(SDL_Keycode sym) {
  if ((sym >= SDLK_a && sym <= SDLK_z) || (sym >= SDLK_0 && sym <= SDLK_9) || sym == SDLK_MINUS ||
      sym == SDLK_EQUALS || sym == SDLK_LEFTBRACKET || sym == SDLK_BACKSLASH ||
      sym == SDLK_RIGHTBRACKET)
    return static_cast<char>(sym);
  return 0;
}

}  // namespace

KeyAction TranslateKeyDown(const SDL_KeyboardEvent& key) {
  const SDL_Keycode sym = key.keysym.sym;
  const Uint16 mod = key.keysym.mod;
  const PcModifiers held{(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0};
  // Right Alt is AltGr on many layouts and types characters, so only the
  // left one makes Alt+letter.
  const bool leftAlt = (mod & KMOD_LALT) != 0;

  if (held.alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)) {
    KeyAction a;
    if (key.repeat == 0) a.kind = KeyAction::Kind::ToggleFullscreen;
    return a;
  }
  if (held.ctrl && (sym == SDLK_PAUSE || sym == SDLK_c)) {
    KeyAction a;
    a.kind = KeyAction::Kind::Break;
    a.dropText = true;
    return a;
  }

  if ((mod & KMOD_NUM) == 0) {
    for (const KeypadKey& k : kKeypad)
      if (k.sym == sym) return Press(BiosKey(k.as, held));
  }
  for (const KeyOfSym& k : kKeys) {
    if (k.sym != sym) continue;
    // Enter, Escape, Backspace and Tab know Ctrl and Shift only.
    const bool typing = k.key >= PcKey::Enter;
    KeyAction a = Press(BiosKey(k.key, typing ? PcModifiers{held.shift, held.ctrl, false} : held));
    const bool plain = !held.alt && !held.ctrl && !held.shift && key.repeat == 0;
    a.screenshot = sym == SDLK_F12 && plain;
    a.meshExport = sym == SDLK_F11 && plain;
    a.largePicture = sym == SDLK_F10 && plain;
    a.record = sym == SDLK_F9 && plain;
    return a;
  }

  const char c = PlainCharacter(sym);
  if (leftAlt && !held.ctrl) {
    KeyAction a;
    if (const auto k = c != 0 ? BiosAltKey(c) : std::nullopt) a = Press(*k);
    a.dropText = true;
    return a;
  }
  if (held.ctrl && !held.alt) {
    KeyAction a;
    if (const auto k = c != 0 ? BiosCtrlKey(c) : std::nullopt) a = Press(*k);
    a.dropText = true;
    return a;
  }
  return {};  // characters arrive as text
}

}  // namespace fl
