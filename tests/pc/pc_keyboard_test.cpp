// The PC keyboard tables and the translation of typed text.
#include "pc/pc_keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fl {
namespace {

// Expected keystroke for one key. Either code is set and scan is 0, or code is 0 and scan names an
// extended key.
struct BiosCase {
  PcKey key;
  // Given in the order Shift, Ctrl, Alt.
  PcModifiers held;
  uint8_t code, scan;
};

TEST(PcKeyboardTest, BiosKeysWithTheirModifiers) {
  // Modifiers can change the kind of key as well as its number: Tab is code 9, but with Shift it
  // is the extended key 0x0F. Shift leaves Up at 0x48.
  const BiosCase cases[] = {
      {PcKey::F1, {}, 0, 0x3B},
      {PcKey::F10, {}, 0, 0x44},
      {PcKey::F11, {}, 0, 0x85},
      {PcKey::F12, {true, false, false}, 0, 0x88},
      {PcKey::F1, {false, true, false}, 0, 0x5E},
      {PcKey::F1, {false, false, true}, 0, 0x68},
      {PcKey::F1, {true, true, true}, 0, 0x68},   // Alt wins
      {PcKey::F1, {true, true, false}, 0, 0x5E},  // then Ctrl
      {PcKey::Up, {}, 0, 0x48},
      {PcKey::Up, {true, false, false}, 0, 0x48},
      {PcKey::Left, {false, true, false}, 0, 0x73},
      {PcKey::Delete, {false, false, true}, 0, 0xA3},
      {PcKey::Insert, {}, 0, 0x52},
      {PcKey::Enter, {}, 13, 0},
      {PcKey::Enter, {false, true, false}, 10, 0},
      {PcKey::Escape, {}, 27, 0},
      {PcKey::Backspace, {}, 8, 0},
      {PcKey::Backspace, {false, true, false}, 127, 0},
      {PcKey::Tab, {}, 9, 0},
      {PcKey::Tab, {true, false, false}, 0, 0x0F},
  };
  for (const BiosCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.key));
    const Keystroke k = BiosKey(c.key, c.held);
    EXPECT_EQ(k.code, c.code);
    EXPECT_EQ(k.scan, c.scan);
  }
}

TEST(PcKeyboardTest, AltAndCtrlCombinations) {
  EXPECT_EQ(BiosAltKey('u')->scan, 0x16);
  EXPECT_EQ(BiosAltKey('U')->scan, 0x16);
  EXPECT_EQ(BiosAltKey('z')->scan, 0x2C);
  // The digits 1 to 9 run from 0x78 to 0x80 and 0 follows at 0x81, so 0 comes after 9 and not
  // before 1.
  EXPECT_EQ(BiosAltKey('1')->scan, 0x78);
  EXPECT_EQ(BiosAltKey('9')->scan, 0x80);
  EXPECT_EQ(BiosAltKey('0')->scan, 0x81);
  EXPECT_EQ(BiosAltKey('=')->scan, 0x83);
  EXPECT_EQ(BiosAltKey('u')->code, 0);
  EXPECT_FALSE(BiosAltKey(';'));
  // The code is the character's low five bits, whatever its case: 'Z' is 0x5A and gives 26, ']' is
  // 0x5D and gives 29. A digit gives no keystroke, although its low bits would form a number.
  EXPECT_EQ(BiosCtrlKey('a')->code, 1);
  EXPECT_EQ(BiosCtrlKey('Z')->code, 26);
  EXPECT_EQ(BiosCtrlKey('[')->code, 27);
  EXPECT_EQ(BiosCtrlKey(']')->code, 29);
  EXPECT_FALSE(BiosCtrlKey('1'));
}

TEST(PcKeyboardTest, KeyScriptNamesAreTheKeysWithoutModifiers) {
  const struct {
    const char* name;
    uint8_t code, scan;
  } cases[] = {
      {"esc", 27, 0},   {"enter", 13, 0},  {"bs", 8, 0},      {"tab", 9, 0},      {"space", 32, 0},
      {"up", 0, 0x48},  {"down", 0, 0x50}, {"left", 0, 0x4B}, {"right", 0, 0x4D}, {"home", 0, 0x47},
      {"end", 0, 0x4F}, {"pgup", 0, 0x49}, {"pgdn", 0, 0x51}, {"ins", 0, 0x52},   {"del", 0, 0x53},
      {"f1", 0, 0x3B},  {"f9", 0, 0x43},   {"f10", 0, 0x44},  {"f11", 0, 0x85},   {"f12", 0, 0x86},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Keystroke> k = NamedPcKey(c.name);
    // Stops the test if the name is unknown, since the lines below read through the optional.
    ASSERT_TRUE(k);
    EXPECT_EQ(k->code, c.code);
    EXPECT_EQ(k->scan, c.scan);
  }
  // Names must match exactly, in lower case, and function keys run from f1 to f12.
  for (const char* unknown : {"", "f13", "f0", "escape", "ESC", "x41"})
    EXPECT_FALSE(NamedPcKey(unknown)) << unknown;
}

// The capacity must not exceed 32, the size of the local array.
std::vector<int> Codes(const std::string& utf8, size_t capacity = 32) {
  uint8_t out[32];
  // The return value is the number of codes written, and only that many bytes of the array are
  // read.
  const size_t n = TextToCodes(utf8, out, capacity);
  return std::vector<int>(out, out + n);
}

TEST(PcKeyboardTest, KeepsWhatThePcCouldTypeAndSkipsTheRest) {
  EXPECT_EQ(Codes("uU()+="), (std::vector<int>{'u', 'U', '(', ')', '+', '='}));
  // C3 A9 decodes to 3 * 64 + 0x29 = 0xE9, a value that fits one byte and is kept as it is.
  EXPECT_EQ(Codes("\xC3\xA9\xC3\xBF"), (std::vector<int>{0xE9, 0xFF}));  // é ÿ
  // The literal is split because b is a hex digit and would otherwise be read as part of the
  // escape before it.
  EXPECT_EQ(Codes("a\xE2\x82\xAC"
                  "b"),
            (std::vector<int>{'a', 'b'}));                             // no euro in Latin-1
  EXPECT_EQ(Codes("\xF0\x9F\x98\x80x"), (std::vector<int>{'x'}));      // nor an emoji
  // The lead byte is dropped alone; the x after it is no continuation byte and must survive.
  EXPECT_EQ(Codes("\xC3x"), (std::vector<int>{'x'}));                  // cut short
  // Decoded without a check, C1 A9 would give 0x69, 'i', and E0 80 A9 would give 0x29, ')'. Both
  // have shorter encodings, so neither may come out.
  EXPECT_EQ(Codes("\xC1\xA9\xE0\x80\xA9y"), (std::vector<int>{'y'}));  // overlong forms
  EXPECT_EQ(Codes("\xA9z"), (std::vector<int>{'z'}));                  // stray continuation
  // Output stops at the capacity, and the codes that fit are still returned.
  EXPECT_EQ(Codes("abc", 2), (std::vector<int>{'a', 'b'}));
}

}  // namespace
}  // namespace fl
