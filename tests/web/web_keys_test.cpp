/*
 * Checks how a browser's key press becomes a PC keystroke, and which keystrokes the program then
 * uses. One table describes presses as the browser reports them, and Translate packs each row into
 * the event that TranslateDomKeyDown takes; the answer is a keystroke, a break or nothing. The
 * other table starts from finished keystrokes and asks ProgramActsOn about each at a question and
 * in the view. A keystroke is a character code and a scan code, and a character code of 0 means
 * that the scan code tells the key.
 */
#include "platform/web/web_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace fl {
namespace {

using Kind = WebKeyAction::Kind;

// The constants below fill this by position, so a new member belongs at the end; put in front, it
// would silently shift their meaning.
struct Mods {
  bool shift = false, ctrl = false, alt = false, meta = false;
  bool altTypes = false;  // a Mac's Option
};
constexpr Mods kNone{};
constexpr Mods kShift{true, false, false, false};
constexpr Mods kCtrl{false, true, false, false};
constexpr Mods kAlt{false, false, true, false};
// Some keyboards' AltGr arrives as Ctrl and Alt together. Such a press must give the character it
// types, "@" here, and neither a Ctrl nor an Alt key.
constexpr Mods kCtrlAlt{false, true, true, false};
constexpr Mods kMeta{false, false, false, true};
// Sets alt as well as altTypes. The table shows the difference: Option+a gives the typed character
// E5, while Option+Left, which types nothing, still gives the Alt scan code 9B.
constexpr Mods kOption{false, false, true, false, true};

// The key is what the press types or is named, in UTF-8, and the code is the physical key. Both
// are needed: Enter and keypad Enter share a key, and Alt+q is found by its place, KeyQ.
struct KeyCase {
  const char* name;
  const char* key;
  const char* code;
  Mods mods;
  Kind kind;
  // Matter only in rows of Kind::Key; the other rows hold zeros that nothing compares.
  uint8_t pcCode, pcScan;
};

WebKeyAction Translate(const KeyCase& c) {
  DomKeyDown e;
  e.key = c.key;
  e.code = c.code;
  e.shift = c.mods.shift;
  e.ctrl = c.mods.ctrl;
  e.alt = c.mods.alt;
  e.meta = c.mods.meta;
  e.altTypes = c.mods.altTypes;
  return TranslateDomKeyDown(e);
}

// A typed character is decoded from UTF-8 to one Latin-1 byte: C3 A9 becomes E9. The euro sign
// lies above FF and a lone C3 is incomplete, so both give None. The same key changes its scan code
// with the modifier: F1 is 3B alone, 54 with Shift, 5E with Ctrl and 68 with Alt.
TEST(TranslateDomKeyDown, GivesWhatThePcKeyboardGave) {
  const KeyCase cases[] = {
      // Typed characters, as their Latin-1 codes.
      {"letter", "u", "KeyU", kNone, Kind::Key, 'u', 0},
      {"capital", "U", "KeyU", kShift, Kind::Key, 'U', 0},
      {"digit", "3", "Digit3", kNone, Kind::Key, '3', 0},
      {"shifted digit", "(", "Digit9", kShift, Kind::Key, '(', 0},
      {"bracket", "]", "BracketRight", kNone, Kind::Key, ']', 0},
      {"space", " ", "Space", kNone, Kind::Key, ' ', 0},
      {"keypad plus", "+", "NumpadAdd", kNone, Kind::Key, '+', 0},
      {"e acute", "\xC3\xA9", "Digit2", kNone, Kind::Key, 0xE9, 0},
      {"y diaeresis, the last Latin-1 code", "\xC3\xBF", "KeyY", kNone, Kind::Key, 0xFF, 0},
      {"AltGr as Ctrl+Alt types its character", "@", "KeyQ", kCtrlAlt, Kind::Key, '@', 0},
      // The keys with codes of their own.
      {"Enter", "Enter", "Enter", kNone, Kind::Key, 13, 0},
      {"keypad Enter", "Enter", "NumpadEnter", kNone, Kind::Key, 13, 0},
      {"Ctrl+Enter", "Enter", "Enter", kCtrl, Kind::Key, 10, 0},
      {"Escape", "Escape", "Escape", kNone, Kind::Key, 27, 0},
      {"Backspace", "Backspace", "Backspace", kNone, Kind::Key, 8, 0},
      {"Ctrl+Backspace", "Backspace", "Backspace", kCtrl, Kind::Key, 127, 0},
      {"Tab", "Tab", "Tab", kNone, Kind::Key, 9, 0},
      {"Shift+Tab", "Tab", "Tab", kShift, Kind::Key, 0, 0x0F},
      {"Ctrl+[ is Escape", "[", "BracketLeft", kCtrl, Kind::Key, 27, 0},
      {"Option+5 on a Mac's German keyboard", "[", "Digit5", kOption, Kind::Key, '[', 0},
      {"Option+a on a Mac", "\xC3\xA5", "KeyA", kOption, Kind::Key, 0xE5, 0},
      {"Option+Left on a Mac is still Alt+Left", "ArrowLeft", "ArrowLeft", kOption, Kind::Key, 0,
       0x9B},
      // Extended keys: 0 and the scan code, by modifier.
      {"F1", "F1", "F1", kNone, Kind::Key, 0, 0x3B},
      {"F3 acts as =", "F3", "F3", kNone, Kind::Key, 0, 0x3D},
      {"F9 acts as C", "F9", "F9", kNone, Kind::Key, 0, 0x43},
      {"F10", "F10", "F10", kNone, Kind::Key, 0, 0x44},
      {"Shift+F1", "F1", "F1", kShift, Kind::Key, 0, 0x54},
      {"Ctrl+F1", "F1", "F1", kCtrl, Kind::Key, 0, 0x5E},
      {"Alt+F1", "F1", "F1", kAlt, Kind::Key, 0, 0x68},
      {"up acts as H", "ArrowUp", "ArrowUp", kNone, Kind::Key, 0, 0x48},
      {"left acts as K", "ArrowLeft", "ArrowLeft", kNone, Kind::Key, 0, 0x4B},
      {"right", "ArrowRight", "ArrowRight", kNone, Kind::Key, 0, 0x4D},
      {"down", "ArrowDown", "ArrowDown", kNone, Kind::Key, 0, 0x50},
      {"Insert acts as R", "Insert", "Insert", kNone, Kind::Key, 0, 0x52},
      {"keypad 0 without Num Lock is Insert", "Insert", "Numpad0", kNone, Kind::Key, 0, 0x52},
      {"Delete", "Delete", "Delete", kNone, Kind::Key, 0, 0x53},
      {"Home", "Home", "Home", kNone, Kind::Key, 0, 0x47},
      {"End", "End", "End", kNone, Kind::Key, 0, 0x4F},
      {"PageUp", "PageUp", "PageUp", kNone, Kind::Key, 0, 0x49},
      {"PageDown", "PageDown", "PageDown", kNone, Kind::Key, 0, 0x51},
      {"Ctrl+Left", "ArrowLeft", "ArrowLeft", kCtrl, Kind::Key, 0, 0x73},
      {"Alt+Up", "ArrowUp", "ArrowUp", kAlt, Kind::Key, 0, 0x98},
      {"Alt+letter by its physical key", "q", "KeyQ", kAlt, Kind::Key, 0, 0x10},
      {"Alt+1", "1", "Digit1", kAlt, Kind::Key, 0, 0x78},
      {"Alt+0", "0", "Digit0", kAlt, Kind::Key, 0, 0x81},
      {"Alt+=", "=", "Equal", kAlt, Kind::Key, 0, 0x83},
      // The break key.
      {"Ctrl+C", "c", "KeyC", kCtrl, Kind::Break, 0, 0},
      {"Ctrl+Shift+C", "C", "KeyC", Mods{true, true, false, false}, Kind::Break, 0, 0},
      {"Ctrl+Break", "Cancel", "Pause", kCtrl, Kind::Break, 0, 0},
      // Left to the browser.
      {"Ctrl+R reloads", "r", "KeyR", kCtrl, Kind::None, 0, 0},
      {"Cmd+anything", "r", "KeyR", kMeta, Kind::None, 0, 0},
      {"F11 is full screen", "F11", "F11", kNone, Kind::None, 0, 0},
      {"F12 opens the tools", "F12", "F12", kNone, Kind::None, 0, 0},
      {"a modifier alone", "Shift", "ShiftLeft", kShift, Kind::None, 0, 0},
      {"a dead key", "Dead", "BracketLeft", kNone, Kind::None, 0, 0},
      {"beyond Latin-1", "\xE2\x82\xAC", "KeyE", kNone, Kind::None, 0, 0},
      {"two characters (a composed key)", "ab", "KeyA", kNone, Kind::None, 0, 0},
      {"malformed UTF-8", "\xC3", "KeyA", kNone, Kind::None, 0, 0},
      {"Unidentified", "Unidentified", "", kNone, Kind::None, 0, 0},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const WebKeyAction a = Translate(c);
    EXPECT_EQ(a.kind, c.kind);
    // A break or a key left to the browser has no keystroke to compare.
    if (c.kind == Kind::Key) {
      EXPECT_EQ(a.key.code, c.pcCode);
      EXPECT_EQ(a.key.scan, c.pcScan);
    }
  }
}

TEST(ProgramActsOn, TakesOnlyTheKeysTheQuestionsAndTheViewUse) {
  using enum KeyPlace;
  struct ActsCase {
    const char* name;
    Keystroke key;
    // The answers differ by place: a letter such as "a" is text at a question but does nothing in
    // the view, and Escape alone of these rows counts in both.
    bool atQuestion, inView;
  };
  // The view takes an extended key when its scan code equals the character code of one of its
  // keys: F3 is 3D, which is "=", and up is 48, which is "H". Right is 4D, "M", which the view
  // does not use. A question takes no extended key, so Alt+D, whose scan code 20 equals a space,
  // is not read as one.
  const ActsCase cases[] = {
      {"a letter", {'a', 0}, true, false},
      {"a digit", {'5', 0}, true, false},
      {"an e acute", {0xE9, 0}, true, false},
      {"space", {' ', 0}, true, false},
      {"Backspace", {8, 0}, true, false},
      {"Enter", {13, 0}, true, false},
      {"Escape", {27, 0}, true, true},
      {"Tab", {9, 0}, false, false},
      {"Ctrl+Backspace", {127, 0}, false, false},
      {"Ctrl+Enter", {10, 0}, true, false},
      {"F5", {0, 0x3F}, false, false},
      {"F1", {0, 0x3B}, false, false},
      {"F10", {0, 0x44}, false, false},
      {"F3 acts as =", {0, 0x3D}, false, true},
      {"F9 acts as C", {0, 0x43}, false, true},
      {"up acts as H", {0, 0x48}, false, true},
      {"left acts as K", {0, 0x4B}, false, true},
      {"Insert acts as R", {0, 0x52}, false, true},
      {"right", {0, 0x4D}, false, false},
      {"down", {0, 0x50}, false, false},
      {"Alt+Left", {0, 0x9B}, false, false},
      {"Alt+Home", {0, 0x97}, false, false},
      {"Alt+D", {0, 0x20}, false, false},
  };
  for (const ActsCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ProgramActsOn(c.key, Question), c.atQuestion);
    EXPECT_EQ(ProgramActsOn(c.key, View), c.inView);
  }
  // Every key of the view's table, and not one character more.
  const std::string viewKeys = "uUnNhHkK9(0)+=-][3rR2cC,.";
  // Starts at 1 because 0 marks an extended key, which is judged by its scan code; the rows above
  // cover those.
  for (int code = 1; code < 256; ++code) {
    SCOPED_TRACE(code);
    // Escape is added by its number, as the string holds only printable characters. Codes above
    // 127 may turn negative as char, but they match nothing in the string either way.
    const bool listed = code == 27 || viewKeys.find(static_cast<char>(code)) != std::string::npos;
    EXPECT_EQ(ProgramActsOn({static_cast<uint8_t>(code), 0}, View), listed);
  }
}

}  // namespace
}  // namespace fl
