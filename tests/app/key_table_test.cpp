// The view loop's key table: what each code does to the view state and to
// the screen.
#include "app/key_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <ostream>
#include <string_view>
#include <vector>

#include "app/driver.h"
#include "app/run_state.h"
#include "gfx/screen.h"
#include "pc/random.h"
#include "render/renderer.h"
#include "render/transform.h"
#include "support/fake_platform.h"
#include "terrain/heightmap.h"

namespace fl {
namespace {

// The parts of RunState that the turning, cycling and pause keys change, widened to int so that
// the tables need no casts and the 8-bit offset prints as a number.
struct KeyedState {
  int aboutX, aboutY, aboutZ;
  int paletteOffset;
  int framePauseMs;
  bool operator==(const KeyedState&) const = default;
};

// GoogleTest uses this to print both states when a comparison fails.
std::ostream& operator<<(std::ostream& os, const KeyedState& s) {
  return os << "angles (" << s.aboutX << ", " << s.aboutY << ", " << s.aboutZ << "), offset "
            << s.paletteOffset << ", pause " << s.framePauseMs;
}

// Narrows to the widths RunState keeps, so start values must fit: the offset in -128..127, angles
// and pause in 16 bits.
void SetState(RunState& run, const KeyedState& s) {
  run.view.viewAngles = ViewAngles{static_cast<int16_t>(s.aboutX), static_cast<int16_t>(s.aboutY),
                                   static_cast<int16_t>(s.aboutZ)};
  run.paletteOffset = static_cast<int8_t>(s.paletteOffset);
  run.framePauseMs = static_cast<int16_t>(s.framePauseMs);
}

KeyedState State(const RunState& run) {
  const ViewAngles& a = run.view.viewAngles;
  return {a.aboutX, a.aboutY, a.aboutZ, run.paletteOffset, run.framePauseMs};
}

std::vector<uint8_t> Keys(std::string_view text) { return {text.begin(), text.end()}; }
std::vector<uint8_t> Repeat(char key, int times) { return std::vector<uint8_t>(times, key); }
// An extended key as the keyboard delivers it: 0, then the scan code.
std::vector<uint8_t> Extended(uint8_t scan) { return {0, scan}; }

// The pause starts at 10, not 0, so that a step in either direction can be seen.
constexpr KeyedState kStart{0, 0, 0, 0, 10};

struct StateCase {
  const char* what;
  std::vector<uint8_t> keys;
  KeyedState start;
  KeyedState expected;
};

// Angles step by 11 and stay in 0..359: 33 steps make 363, which is 3, and one step back from 0 is
// 349. The offset wraps as a signed byte, while the pause stops at its ends. Both bytes of an
// extended key go through ActOnKey: the 0 does nothing, and the scan code acts as the character
// with that code. So 0x48 is "H", 0x4B is "K" and 0x3D is "=", while 0x4D and 0x50 are "M" and
// "P", which have no entry.
TEST(KeyTable, KeysChangeTheViewState) {
  test::FakePlatform machine;
  RunState run{machine};
  const StateCase cases[] = {
      {"u turns about x", Keys("u"), kStart, {11, 0, 0, 0, 10}},
      {"U turns about x", Keys("U"), kStart, {11, 0, 0, 0, 10}},
      {"n turns back about x", Keys("n"), kStart, {349, 0, 0, 0, 10}},
      {"N turns back about x", Keys("N"), kStart, {349, 0, 0, 0, 10}},
      {"33 u go round once and on", Repeat('u', 33), kStart, {3, 0, 0, 0, 10}},
      {"u wraps past 359", Keys("u"), {355, 0, 0, 0, 10}, {6, 0, 0, 0, 10}},
      {"h turns back about y", Keys("h"), kStart, {0, 349, 0, 0, 10}},
      {"H turns back about y", Keys("H"), kStart, {0, 349, 0, 0, 10}},
      {"k turns about y", Keys("k"), kStart, {0, 11, 0, 0, 10}},
      {"K turns about y", Keys("K"), kStart, {0, 11, 0, 0, 10}},
      {"h then k cancel", Keys("hkkh"), {0, 100, 0, 0, 10}, {0, 100, 0, 0, 10}},
      {"9 turns back about z", Keys("9"), kStart, {0, 0, 349, 0, 10}},
      {"( turns back about z", Keys("("), kStart, {0, 0, 349, 0, 10}},
      {"0 turns about z", Keys("0"), kStart, {0, 0, 11, 0, 10}},
      {") turns about z", Keys(")"), kStart, {0, 0, 11, 0, 10}},
      {"+ speeds the cycling up", Keys("+"), kStart, {0, 0, 0, 1, 10}},
      {"= is the unshifted +", Keys("="), kStart, {0, 0, 0, 1, 10}},
      {"- cycles the other way", Keys("-"), kStart, {0, 0, 0, -1, 10}},
      {"128 + wrap to -128", Repeat('+', 128), kStart, {0, 0, 0, -128, 10}},
      {"- from -128 wraps to 127", Keys("-"), {0, 0, 0, -128, 10}, {0, 0, 0, 127, 10}},
      {", shortens the pause", Keys(","), kStart, {0, 0, 0, 0, 9}},
      {", stops at 0", Repeat(',', 12), kStart, {0, 0, 0, 0, 0}},
      {". from 0 gives 1", Keys("."), {0, 0, 0, 0, 0}, {0, 0, 0, 0, 1}},
      {". stays at 32767", Keys("."), {0, 0, 0, 0, 32767}, {0, 0, 0, 0, 32767}},
      {"up arrow acts as H", Extended(0x48), kStart, {0, 349, 0, 0, 10}},
      {"left arrow acts as K", Extended(0x4B), kStart, {0, 11, 0, 0, 10}},
      {"F3 acts as =", Extended(0x3D), kStart, {0, 0, 0, 1, 10}},
      {"right arrow does nothing", Extended(0x4D), kStart, kStart},
      {"down arrow does nothing", Extended(0x50), kStart, kStart},
      {"space and Escape do nothing", Keys(" \x1b"), kStart, kStart},
  };
  for (const StateCase& c : cases) {
    // One RunState serves the whole table, so each case must set all five values before its keys.
    SetState(run, c.start);
    for (uint8_t key : c.keys) ActOnKey(run, key);
    EXPECT_EQ(State(run), c.expected) << c.what;
  }
}

// Codes outside the table leave everything alone: view state, catalogue
// position and screen.
TEST(KeyTable, CodesOutsideTheTableDoNothing) {
  // The view's length leaves out the terminating null, so code 0, the prefix of extended keys, is
  // not found in it and is tested with the rest.
  constexpr std::string_view kTableKeys = "uUNnhHkK9(0)+=-][3rR2Cc,.";
  // A pattern that neither clearing nor drawing would leave on the whole screen, so either would
  // be noticed.
  std::memset(gFramebuffer, 0x5A, kFramebufferSize);
  // Five different values, none of them 0, so that a reset or a mix-up between fields shows.
  const KeyedState start{22, 33, 44, 5, 7};
  test::FakePlatform machine;
  RunState run{machine};
  run.catalogueIndex = 4;
  for (int code = 0; code < 256; ++code) {
    if (kTableKeys.find(static_cast<char>(code)) != std::string_view::npos) continue;
    SetState(run, start);
    ActOnKey(run, static_cast<uint8_t>(code));
    EXPECT_EQ(State(run), start) << "code " << code;
  }
  // SetState does not touch the catalogue position or the screen, so one check after the loop
  // covers the codes sent before it.
  EXPECT_EQ(run.catalogueIndex, 4);
  EXPECT_TRUE(std::all_of(gFramebuffer, gFramebuffer + kFramebufferSize,
                          [](uint8_t p) { return p == 0x5A; }));
}

// Keeps a reference picture made by calling the renderer directly, against which the keys' effect
// on the global framebuffer is compared.
class ScreenKeys : public ::testing::Test {
 protected:
  using Screen = std::array<uint8_t, kFramebufferSize>;

  // The order matters: granularity and seed must be set before the landscape is generated, and the
  // screen cleared before drawing, since the cells leave some pixels uncovered. The fixed seed
  // gives each test the same landscape.
  void SetUp() override {
    StartUp(run);
    run.view.eyePosition = Point3{0.0, 0.0, -100.0};
    run.terrain.granularity = 40;
    SeedRandom(run.random, 12345);
    GenerateLandscape(run.terrain, run.random);
    ClearScreen(gFramebuffer);
    RenderLandscape(run.terrain.heightmap, run.view, run.clipWindow);
    picture_ = Copy();
  }

  // Returns a snapshot by value, because the framebuffer is overwritten by the next key.
  static Screen Copy() {
    Screen s;
    std::memcpy(s.data(), gFramebuffer, s.size());
    return s;
  }
  static void Fill(uint8_t value) { std::memset(gFramebuffer, value, kFramebufferSize); }

  test::FakePlatform machine_;
  RunState run{machine_};
  Screen picture_;  // the first picture of the view
};

TEST_F(ScreenKeys, ClearAndRedrawKeys) {
  // The expected screens are held by reference, so these large arrays are not copied; blank and
  // picture_ both outlive the table.
  Screen blank{};
  const struct {
    const char* what;
    std::vector<uint8_t> keys;
    const Screen& expected;
  } cases[] = {
      {"C clears", Keys("C"), blank},
      {"c clears", Keys("c"), blank},
      {"F9 acts as C", Extended(0x43), blank},
      {"r clears and redraws", Keys("r"), picture_},
      {"R clears and redraws", Keys("R"), picture_},
      {"Insert acts as R", Extended(0x52), picture_},
      {"C then 3 equals R", Keys("C3"), picture_},
  };
  for (const auto& c : cases) {
    // Neither expected screen is filled with this value, so a key that does nothing fails instead
    // of passing on what the previous case left.
    Fill(0xA7);
    for (uint8_t key : c.keys) ActOnKey(run, key);
    EXPECT_TRUE(Copy() == c.expected) << c.what;
  }
}

TEST_F(ScreenKeys, ThreeDrawsOverThePictureWithoutClearing) {
  // Without background pixels the test could not tell drawing over the old screen from clearing it
  // first.
  ASSERT_TRUE(std::count(picture_.begin(), picture_.end(), 0) > 0)
      << "the picture leaves a background";
  Fill(0xA7);
  ActOnKey(run, '3');
  const Screen drawn = Copy();
  // Where the picture has background the fill must survive, and elsewhere the cell's colour must
  // replace it. A clear before the drawing would leave 0 in place of 0xA7.
  for (size_t i = 0; i < drawn.size(); ++i) {
    // Cells have colours 1..255; 0 in the picture is uncovered background.
    const uint8_t expected = picture_[i] == 0 ? 0xA7 : picture_[i];
    // ASSERT stops at the first wrong pixel; EXPECT would report each one.
    ASSERT_EQ(drawn[i], expected) << "pixel " << i;
  }
  ActOnKey(run, '3');
  EXPECT_TRUE(Copy() == drawn) << "a second 3 leaves the screen as it was";
}

// The turns change only the angles, so the screen must still equal the first picture after both.
// The redraw then has to differ from it, which shows that the angles were kept until "r" used
// them.
TEST_F(ScreenKeys, TurnsWaitForARedraw) {
  ActOnKey(run, 'u');
  ActOnKey(run, 'k');
  EXPECT_TRUE(Copy() == picture_) << "a turn alone does not redraw";
  ActOnKey(run, 'r');
  EXPECT_FALSE(Copy() == picture_) << "the redraw shows the turned landscape";
}

}  // namespace
}  // namespace fl
