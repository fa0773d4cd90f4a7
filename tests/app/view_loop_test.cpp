// One pass of the view loop: its order of steps, the pause, Escape, and the
// pictures a key script asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "app/driver.h"
#include "gfx/palette.h"
#include "gfx/screen.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "render/renderer.h"
#include "render/transform.h"
#include "support/png_reader.h"
#include "support/run_binary.h"
#include "terrain/heightmap.h"

namespace fl {
namespace {

// Hands out queued key codes and records every call in order.
class RecordingPlatform : public Platform {
 public:
  std::deque<uint8_t> keys;
  std::deque<KeyPollEvents> events;
  std::vector<std::string> calls;
  // Whether the screen had been drawn on when each key was read.
  std::vector<bool> drawnBeforeRead;
  static constexpr uint8_t kUntouched = 0x77;

  void SetVideoMode(uint16_t) override { calls.push_back("mode"); }
  void RestoreTextMode() override { calls.push_back("text"); }
  bool InGraphicsMode() const override { return true; }
  void WaitRetrace() override { calls.push_back("retrace"); }
  bool KeyAvailable() override {
    calls.push_back("available");
    return !keys.empty();
  }
  uint8_t ReadKey() override {
    calls.push_back("read");
    drawnBeforeRead.push_back(DisplayMemory[0] != kUntouched);
    const uint8_t k = keys.front();
    keys.pop_front();
    return k;
  }
  // The queue holds codes: a 0 is followed by its scan code.
  bool PeekKey(Keystroke& next) override {
    calls.push_back("peek");
    if (keys.empty()) return false;
    next = Keystroke{keys[0], static_cast<uint8_t>(keys[0] == 0 && keys.size() > 1 ? keys[1] : 0)};
    return true;
  }
  KeyPollEvents BeginKeyPoll() override {
    calls.push_back("poll");
    if (events.empty()) return {};
    const KeyPollEvents e = events.front();
    events.pop_front();
    return e;
  }
  void ToneOn(uint16_t) override { calls.push_back("tone"); }
  void Silence() override { calls.push_back("silence"); }
  void Delay(uint16_t ms) override { calls.push_back("delay " + std::to_string(ms)); }
  double NowMs() override { return 0; }
};

class ViewLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    gPlatform = &platform_;
    gViewAngles = ViewAngles{0, 0, 0};
    gPaletteOffset = 0;
    gFramePauseMs = 10;
    for (int i = 0; i < 256; ++i)
      gPalette[i] = PaletteEntry{static_cast<uint8_t>(i % 64), static_cast<uint8_t>(i / 64), 0};
  }
  void TearDown() override { gPlatform = nullptr; }

  using Calls = std::vector<std::string>;
  RecordingPlatform platform_;
};

TEST_F(ViewLoop, APassWithoutAKeyPollsRotatesWaitsAndPauses) {
  EXPECT_TRUE(ViewLoopPass());
  EXPECT_EQ(gLastKey, 0x20) << "no key reads as a space";
  EXPECT_EQ(platform_.calls, (Calls{"poll", "available", "retrace", "delay 10"}));
}

TEST_F(ViewLoop, TheKeyActsBeforeTheRotationOfTheSamePass) {
  const Palette before = gPalette;
  platform_.keys = {'+'};
  EXPECT_TRUE(ViewLoopPass());
  EXPECT_EQ(platform_.calls, (Calls{"poll", "available", "read", "retrace", "delay 10"}));
  EXPECT_EQ(gPaletteOffset, 1);
  EXPECT_EQ(gPalette[1].r, before[2].r) << "rotated by the new offset in this pass";
  EXPECT_EQ(ColourRegisters[1].r, before[2].r);
  EXPECT_EQ(gPalette[0].r, before[0].r);
  ViewLoopPass();
  EXPECT_EQ(gPalette[1].r, before[3].r) << "the offset keeps the colours moving";
}

TEST_F(ViewLoop, EscapeEndsTheLoopAfterAFullPass) {
  platform_.keys = {27};
  EXPECT_FALSE(ViewLoopPass());
  EXPECT_EQ(platform_.calls, (Calls{"poll", "available", "read", "retrace", "delay 10"}));
}

TEST_F(ViewLoop, NoPauseAtZero) {
  platform_.keys = {','};
  gFramePauseMs = 1;
  ViewLoopPass();
  ViewLoopPass();
  EXPECT_EQ(platform_.calls,
            (Calls{"poll", "available", "read", "retrace", "poll", "available", "retrace"}));
}

TEST_F(ViewLoop, AnExtendedKeyTakesTwoPasses) {
  platform_.keys = {0, 0x48};
  ViewLoopPass();
  EXPECT_EQ(gLastKey, 0);
  EXPECT_EQ(gViewAngles.aboutY, 0);
  ViewLoopPass();
  EXPECT_EQ(gLastKey, 0x48);
  EXPECT_EQ(gViewAngles.aboutY, 349) << "the up arrow's scan code acts as H";
}

TEST_F(ViewLoop, PicturesAreWrittenWhenTheyFallDue) {
  test::TempDir dir;
  gSnapDir = dir.path().string();
  for (int i = 0; i < kGridSize * kGridSize; ++i) gHeightmap.cells[i] = static_cast<uint8_t>(1 + i % 251);
  gHeightmap.at(3, 7) = 200;
  platform_.events = {KeyPollEvents{1, 2}, KeyPollEvents{1, 0}};

  PollKey();
  EXPECT_TRUE(std::filesystem::exists(dir / "screen-001.png"));
  EXPECT_FALSE(std::filesystem::exists(dir / "screen-002.png"));
  const test::PngImage map = test::LoadPng(dir / "heightmap-002.png");
  ASSERT_EQ(map.width, kGridSize);
  ASSERT_EQ(map.height, kGridSize);
  EXPECT_EQ(map.at(6, 2), 200) << "pixel (x, y) is row y + 1, column x + 1";
  EXPECT_TRUE(map.pixels == std::vector<uint8_t>(gHeightmap.cells.begin(), gHeightmap.cells.end()));
  EXPECT_TRUE(std::filesystem::exists(dir / "heightmap-001.png"));

  PollKey();
  EXPECT_TRUE(std::filesystem::exists(dir / "screen-002.png")) << "numbers run on over the run";
  EXPECT_FALSE(std::filesystem::exists(dir / "heightmap-003.png"));

  // A picture that cannot be written is reported and the run goes on.
  gSnapDir = (dir / "missing").string();
  platform_.events = {KeyPollEvents{1, 0}};
  platform_.keys = {'u'};
  testing::internal::CaptureStderr();
  EXPECT_TRUE(ViewLoopPass());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("missing/screen-003.png"), std::string::npos) << err;
  EXPECT_EQ(gViewAngles.aboutX, 11) << "the key of the pass still acts";
  gSnapDir.clear();
}

class LiveTurning : public ViewLoop {
 protected:
  void SetUp() override {
    ViewLoop::SetUp();
    InitGraphics();
    BuildSineTable();
    gProjectionDistance = 100;
    gEyePosition = Point3{0.0, 0.0, -100.0};
    gGranularity = 30;
    SeedRandom(7);
    GenerateLandscape();
    std::fill(std::begin(DisplayMemory), std::end(DisplayMemory), RecordingPlatform::kUntouched);
    gLiveTurning = true;
  }
  void TearDown() override {
    gLiveTurning = false;
    ViewLoop::TearDown();
  }

  // The picture "r" draws in the view now set.
  static std::vector<uint8_t> Redrawn() {
    const std::vector<uint8_t> shown(std::begin(DisplayMemory), std::end(DisplayMemory));
    ClearScreen(gFramebuffer);
    RenderLandscape();
    std::vector<uint8_t> drawn(std::begin(DisplayMemory), std::end(DisplayMemory));
    std::copy(shown.begin(), shown.end(), DisplayMemory);
    return drawn;
  }
  static std::vector<uint8_t> Shown() { return {std::begin(DisplayMemory), std::end(DisplayMemory)}; }
};

TEST_F(LiveTurning, WaitingTurningKeysAreTakenInOnePassAndDrawnOnceAfterTheLast) {
  // h, h, the up arrow (as H), u; then a key that does not turn.
  platform_.keys = {'h', 'h', 0, 0x48, 'u', '+'};
  EXPECT_TRUE(ViewLoopPass());
  EXPECT_EQ(platform_.calls,
            (Calls{"poll", "available", "read", "available", "peek", "read", "available", "peek", "read", "read",
                   "available", "peek", "read", "available", "peek", "retrace", "delay 10"}));
  EXPECT_EQ(platform_.drawnBeforeRead, std::vector<bool>(5, false)) << "nothing drawn before the last turn";
  EXPECT_EQ(gViewAngles.aboutY, 327);
  EXPECT_EQ(gViewAngles.aboutX, 11);
  EXPECT_EQ(gLastKey, 'u');
  EXPECT_EQ(gPaletteOffset, 0) << "the other key waits for its own pass";
  EXPECT_TRUE(Shown() == Redrawn()) << "the screen shows the final view, cleared and drawn";

  ViewLoopPass();
  EXPECT_EQ(gPaletteOffset, 1);
  EXPECT_TRUE(platform_.keys.empty());
}

TEST_F(LiveTurning, OnlyTurningKeysRedraw) {
  // Each alone on a pass: a turn under --live clears and draws, as does
  // "c" clear; nothing else touches the screen.
  const struct {
    uint8_t key;
    bool live;
    bool changesScreen;
  } cases[] = {{'k', true, true}, {')', true, true}, {'+', true, false}, {'c', true, true},
               {'k', false, false}, {'9', false, false}, {0, true, false}};
  for (const auto& c : cases) {
    std::fill(std::begin(DisplayMemory), std::end(DisplayMemory), RecordingPlatform::kUntouched);
    gLiveTurning = c.live;
    platform_.keys = {c.key};
    ViewLoopPass();
    const bool drawn = DisplayMemory[0] != RecordingPlatform::kUntouched;
    EXPECT_EQ(drawn, c.changesScreen) << "key " << int{c.key} << (c.live ? " live" : "");
    if (c.changesScreen && c.key != 'c') {
      EXPECT_TRUE(Shown() == Redrawn()) << "key " << int{c.key};
    }
  }
}

}  // namespace
}  // namespace fl
