/*
 * Builds SDL key-down events by hand and checks what TranslateKeyDown makes of them, with no
 * window or event queue. A press can become a key with a code or a scan code, a break, a
 * fullscreen toggle, or nothing when the character is to come as text. Flags on the same result
 * ask for a screenshot, a mesh export or the dropping of text, and they are checked whatever the
 * kind.
 */
#include "platform/sdl/sdl_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fl {
namespace {

using Kind = KeyAction::Kind;

// The zeroed event leaves the fields not set here at 0. The scancode is looked up from the keycode
// so that the two agree, as in a real event. A repeat of 1 stands for a key held down.
SDL_KeyboardEvent KeyDown(SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
  SDL_KeyboardEvent e{};
  e.type = SDL_KEYDOWN;
  e.state = SDL_PRESSED;
  e.repeat = repeat;
  e.keysym.sym = sym;
  e.keysym.scancode = SDL_GetScancodeFromKey(sym);
  e.keysym.mod = mod;
  return e;
}

// Code and scan matter just for Kind::Key; the rows of other kinds hold zeros there that are not
// compared.
struct KeyCase {
  const char* name;
  SDL_KeyboardEvent event;
  Kind kind;
  uint8_t code, scan;
  bool screenshot, dropText;
};

// Modifiers choose another scan code rather than adding a flag: F1 is 0x3B alone, 0x54 with Shift,
// 0x5E with Ctrl and 0x68 with Alt. Ctrl and a letter give its place in the alphabet, so Ctrl+A is
// 1, but Ctrl+C is a break and not 3. The left Alt makes a key of a letter, while the right one,
// AltGr, leaves it to the text input. Num Lock does the same for the keypad digits.
TEST(TranslateKeyDown, GivesWhatThePcKeyboardGave) {
  const KeyCase cases[] = {
      {"F1", KeyDown(SDLK_F1), Kind::Key, 0, 0x3B, false, false},
      {"F3", KeyDown(SDLK_F3), Kind::Key, 0, 0x3D, false, false},
      {"F10", KeyDown(SDLK_F10), Kind::Key, 0, 0x44, false, false},
      {"F11", KeyDown(SDLK_F11), Kind::Key, 0, 0x85, false, false},
      {"F12 saves a picture", KeyDown(SDLK_F12), Kind::Key, 0, 0x86, true, false},
      {"held F12 saves one", KeyDown(SDLK_F12, KMOD_NONE, 1), Kind::Key, 0, 0x86, false, false},
      {"Shift+F1", KeyDown(SDLK_F1, KMOD_LSHIFT), Kind::Key, 0, 0x54, false, false},
      {"Ctrl+F1", KeyDown(SDLK_F1, KMOD_RCTRL), Kind::Key, 0, 0x5E, false, false},
      {"Alt+F1", KeyDown(SDLK_F1, KMOD_LALT), Kind::Key, 0, 0x68, false, false},
      {"Shift+F12", KeyDown(SDLK_F12, KMOD_LSHIFT), Kind::Key, 0, 0x88, false, false},
      {"Up", KeyDown(SDLK_UP), Kind::Key, 0, 0x48, false, false},
      {"Down", KeyDown(SDLK_DOWN), Kind::Key, 0, 0x50, false, false},
      {"Left", KeyDown(SDLK_LEFT), Kind::Key, 0, 0x4B, false, false},
      {"Right", KeyDown(SDLK_RIGHT), Kind::Key, 0, 0x4D, false, false},
      {"Home", KeyDown(SDLK_HOME), Kind::Key, 0, 0x47, false, false},
      {"End", KeyDown(SDLK_END), Kind::Key, 0, 0x4F, false, false},
      {"PgUp", KeyDown(SDLK_PAGEUP), Kind::Key, 0, 0x49, false, false},
      {"PgDn", KeyDown(SDLK_PAGEDOWN), Kind::Key, 0, 0x51, false, false},
      {"Insert", KeyDown(SDLK_INSERT), Kind::Key, 0, 0x52, false, false},
      {"Delete", KeyDown(SDLK_DELETE), Kind::Key, 0, 0x53, false, false},
      {"Ctrl+Left", KeyDown(SDLK_LEFT, KMOD_LCTRL), Kind::Key, 0, 0x73, false, false},
      {"keypad 8 without Num Lock", KeyDown(SDLK_KP_8), Kind::Key, 0, 0x48, false, false},
      {"keypad 0 without Num Lock", KeyDown(SDLK_KP_0), Kind::Key, 0, 0x52, false, false},
      {"keypad 8 with Num Lock types text", KeyDown(SDLK_KP_8, KMOD_NUM), Kind::None, 0, 0, false,
       false},
      {"Enter", KeyDown(SDLK_RETURN), Kind::Key, 13, 0, false, false},
      {"keypad Enter", KeyDown(SDLK_KP_ENTER), Kind::Key, 13, 0, false, false},
      {"Escape", KeyDown(SDLK_ESCAPE), Kind::Key, 27, 0, false, false},
      {"Backspace", KeyDown(SDLK_BACKSPACE), Kind::Key, 8, 0, false, false},
      {"Tab", KeyDown(SDLK_TAB), Kind::Key, 9, 0, false, false},
      {"Shift+Tab", KeyDown(SDLK_TAB, KMOD_RSHIFT), Kind::Key, 0, 0x0F, false, false},
      {"Alt+U", KeyDown(SDLK_u, KMOD_LALT), Kind::Key, 0, 0x16, false, true},
      {"Alt+H", KeyDown(SDLK_h, KMOD_LALT), Kind::Key, 0, 0x23, false, true},
      {"Alt+Z", KeyDown(SDLK_z, KMOD_LALT), Kind::Key, 0, 0x2C, false, true},
      {"Alt+1", KeyDown(SDLK_1, KMOD_LALT), Kind::Key, 0, 0x78, false, true},
      {"Alt+0", KeyDown(SDLK_0, KMOD_LALT), Kind::Key, 0, 0x81, false, true},
      {"AltGr+Q types its character", KeyDown(SDLK_q, KMOD_RALT), Kind::None, 0, 0, false, false},
      {"Ctrl+A", KeyDown(SDLK_a, KMOD_LCTRL), Kind::Key, 1, 0, false, true},
      {"Ctrl+C", KeyDown(SDLK_c, KMOD_LCTRL), Kind::Break, 0, 0, false, true},
      {"Ctrl+Break", KeyDown(SDLK_PAUSE, KMOD_RCTRL), Kind::Break, 0, 0, false, true},
      {"Pause alone", KeyDown(SDLK_PAUSE), Kind::None, 0, 0, false, false},
      {"Alt+Enter", KeyDown(SDLK_RETURN, KMOD_LALT), Kind::ToggleFullscreen, 0, 0, false, false},
      {"held Alt+Enter toggles once", KeyDown(SDLK_RETURN, KMOD_LALT, 1), Kind::None, 0, 0, false,
       false},
      {"a letter comes as text", KeyDown(SDLK_u), Kind::None, 0, 0, false, false},
      {"a shifted digit comes as text", KeyDown(SDLK_9, KMOD_LSHIFT), Kind::None, 0, 0, false,
       false},
  };
  for (const KeyCase& c : cases) {
    const KeyAction a = TranslateKeyDown(c.event);
    EXPECT_EQ(a.kind, c.kind) << c.name;
    // A result that is not a key has no key worth comparing.
    if (c.kind == Kind::Key) {
      EXPECT_EQ(a.key.code, c.code) << c.name;
      EXPECT_EQ(a.key.scan, c.scan) << c.name;
    }
    EXPECT_EQ(a.screenshot, c.screenshot) << c.name;
    // Set for Alt or Ctrl with a letter or digit and for both breaks, but not for keys such as
    // Enter, Tab or the arrows, even with a modifier.
    EXPECT_EQ(a.dropText, c.dropText) << c.name;
  }
}

// The table above does not look at meshExport, so F11 has its own. The export belongs to the first
// press without modifiers: a repeat still gives scan 0x85 but no second export, and Shift or Ctrl
// changes the scan to 0x87 or 0x89. The F12 row makes sure that the two saving keys are not mixed
// up.
TEST(TranslateKeyDown, PlainF11AlsoSavesTheLandscapeAndStillReachesTheView) {
  const struct {
    const char* name;
    SDL_KeyboardEvent event;
    uint8_t scan;
    bool meshExport;
  } cases[] = {
      {"F11", KeyDown(SDLK_F11), 0x85, true},
      {"held F11 saves once", KeyDown(SDLK_F11, KMOD_NONE, 1), 0x85, false},
      {"Shift+F11", KeyDown(SDLK_F11, KMOD_LSHIFT), 0x87, false},
      {"Ctrl+F11", KeyDown(SDLK_F11, KMOD_LCTRL), 0x89, false},
      {"F12", KeyDown(SDLK_F12), 0x86, false},
  };
  for (const auto& c : cases) {
    const KeyAction a = TranslateKeyDown(c.event);
    // The kind stays Key in all rows, the exporting one included, so the export comes in addition
    // to the key and does not replace it.
    EXPECT_EQ(a.kind, Kind::Key) << c.name;
    EXPECT_EQ(a.key.code, 0) << c.name;
    EXPECT_EQ(a.key.scan, c.scan) << c.name;
    EXPECT_EQ(a.meshExport, c.meshExport) << c.name;
  }
}

}  // namespace
}  // namespace fl
