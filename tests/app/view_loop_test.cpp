// One pass of the view loop: its order of steps, the pause, Escape, and the
// pictures a key script asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <filesystem>
#include <string>
#include <vector>

#include "app/driver.h"
#include "gfx/palette.h"
#include "gfx/screen.h"
#include "platform/platform.h"
#include "render/transform.h"
#include "support/fake_platform.h"
#include "support/png_reader.h"
#include "support/run_binary.h"
#include "terrain/heightmap.h"

namespace fl {
namespace {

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
  test::FakePlatform platform_;
  void Type(std::initializer_list<Keystroke> keys) {
    for (const Keystroke k : keys) platform_.keys.Push(k);
  }
};

TEST_F(ViewLoop, APassWithoutAKeyPollsRotatesWaitsAndPauses) {
  EXPECT_TRUE(ViewLoopPass());
  EXPECT_EQ(gLastKey, 0x20) << "no key reads as a space";
  EXPECT_EQ(platform_.Described(), (Calls{"poll", "available", "retrace", "delay 10"}));
}

TEST_F(ViewLoop, TheKeyActsBeforeTheRotationOfTheSamePass) {
  const Palette before = gPalette;
  Type({{'+', 0}});
  EXPECT_TRUE(ViewLoopPass());
  EXPECT_EQ(platform_.Described(), (Calls{"poll", "available", "read", "retrace", "delay 10"}));
  EXPECT_EQ(gPaletteOffset, 1);
  EXPECT_EQ(gPalette[1].r, before[2].r) << "rotated by the new offset in this pass";
  EXPECT_EQ(ColourRegisters[1].r, before[2].r);
  EXPECT_EQ(gPalette[0].r, before[0].r);
  ViewLoopPass();
  EXPECT_EQ(gPalette[1].r, before[3].r) << "the offset keeps the colours moving";
}

TEST_F(ViewLoop, EscapeEndsTheLoopAfterAFullPass) {
  Type({{27, 0}});
  EXPECT_FALSE(ViewLoopPass());
  EXPECT_EQ(platform_.Described(), (Calls{"poll", "available", "read", "retrace", "delay 10"}));
}

TEST_F(ViewLoop, NoPauseAtZero) {
  Type({{',', 0}});
  gFramePauseMs = 1;
  ViewLoopPass();
  ViewLoopPass();
  EXPECT_EQ(platform_.Described(),
            (Calls{"poll", "available", "read", "retrace", "poll", "available", "retrace"}));
}

TEST_F(ViewLoop, AnExtendedKeyTakesTwoPasses) {
  Type({{0, 0x48}});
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
  platform_.due = {PicturesDue{1, 2}, PicturesDue{1, 0}};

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
  platform_.due = {PicturesDue{1, 0}};
  Type({{'u', 0}});
  testing::internal::CaptureStderr();
  EXPECT_TRUE(ViewLoopPass());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("missing/screen-003.png"), std::string::npos) << err;
  EXPECT_EQ(gViewAngles.aboutX, 11) << "the key of the pass still acts";
  gSnapDir.clear();
}

}  // namespace
}  // namespace fl
