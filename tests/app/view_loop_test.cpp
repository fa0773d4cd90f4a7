// One pass of the view loop: its order of steps, the pause, Escape, and the
// pictures a key script asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/driver.h"
#include "gfx/palette.h"
#include "gfx/screen.h"
#include "pc/random.h"
#include "platform/platform.h"
#include "render/renderer.h"
#include "render/transform.h"
#include "support/fake_platform.h"
#include "support/png_reader.h"
#include "support/run_binary.h"
#include "terrain/heightmap.h"

namespace fl {
namespace {

// Drives ViewLoopPass and PollKey one call at a time against a fake platform that records the
// calls made to it and hands out keys, pictures due and pointer turns queued by the test. The
// tests queue input, run a pass, then compare the list from Described and the fields of the run
// with what that input should cause. Picture and model files go to temporary folders and are read
// back. LiveTurning adds a real landscape and compares the display with a fresh drawing.
// DisplayMemory and ColourRegisters are globals that outlive a test, so tests that depend on the
// screen fill it first.
class ViewLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    // This value is the "delay 10" at the end of the expected call lists.
    run.framePauseMs = 10;
    // Red and green together differ for each of the 256 entries while staying within 0 to 63:
    // entry 65 is red 1, green 1. A rotation by one place therefore shows as a change of red by 1.
    for (int i = 0; i < 256; ++i)
      run.palette[i] = PaletteEntry{static_cast<uint8_t>(i % 64), static_cast<uint8_t>(i / 64), 0};
  }

  using Calls = std::vector<std::string>;
  // Declared before run, which is built from it: members are constructed in this order and
  // destroyed in reverse.
  test::FakePlatform platform_;
  RunState run{platform_};
  // A Keystroke is a character code and a scan code. An extended key has 0 as its character, and
  // the loop gets its scan code by a second read.
  void Type(std::initializer_list<Keystroke> keys) {
    for (const Keystroke k : keys) platform_.keys.Push(k);
  }
};

TEST_F(ViewLoop, APassWithoutAKeyPollsRotatesWaitsAndPauses) {
  // With nothing queued the availability check fails and no "read" follows it.
  EXPECT_TRUE(ViewLoopPass(run));
  EXPECT_EQ(run.lastKey, 0x20) << "no key reads as a space";
  EXPECT_EQ(platform_.Described(), (Calls{"poll", "available", "retrace", "delay 10"}));
}

TEST_F(ViewLoop, TheKeyActsBeforeTheRotationOfTheSamePass) {
  // A copy, because the pass rotates run.palette in place.
  const Palette before = run.palette;
  Type({{'+', 0}});
  EXPECT_TRUE(ViewLoopPass(run));
  EXPECT_EQ(platform_.Described(), (Calls{"poll", "available", "read", "retrace", "delay 10"}));
  EXPECT_EQ(run.paletteOffset, 1);
  // The plus raises the offset from 0 to 1, and entry 1 takes over what entry 2 held, so its red
  // goes from 1 to 2. Had the key acted after the rotation, it would still be 1.
  EXPECT_EQ(run.palette[1].r, before[2].r) << "rotated by the new offset in this pass";
  EXPECT_EQ(ColourRegisters[1].r, before[2].r);
  // Entry 0 stays out of the rotation.
  EXPECT_EQ(run.palette[0].r, before[0].r);
  ViewLoopPass(run);
  EXPECT_EQ(run.palette[1].r, before[3].r) << "the offset keeps the colours moving";
}

TEST_F(ViewLoop, EscapeEndsTheLoopAfterAFullPass) {
  Type({{27, 0}});
  // The pass returns false only after its retrace and pause, as the full list of calls below
  // shows.
  EXPECT_FALSE(ViewLoopPass(run));
  EXPECT_EQ(platform_.Described(), (Calls{"poll", "available", "read", "retrace", "delay 10"}));
}

TEST_F(ViewLoop, NoPauseAtZero) {
  Type({{',', 0}});
  // The comma takes the pause from 1 to 0 before the pass gets to its pause, so neither this pass
  // nor the next one makes a delay call.
  run.framePauseMs = 1;
  ViewLoopPass(run);
  ViewLoopPass(run);
  EXPECT_EQ(platform_.Described(),
            (Calls{"poll", "available", "read", "retrace", "poll", "available", "retrace"}));
}

TEST_F(ViewLoop, AnExtendedKeyTakesTwoPasses) {
  // The first pass reads only the leading 0. The second reads 0x48, which is also the character H,
  // and turns by 11 degrees: 0 - 11 wraps round to 349.
  Type({{0, 0x48}});
  ViewLoopPass(run);
  EXPECT_EQ(run.lastKey, 0);
  EXPECT_EQ(run.view.viewAngles.aboutY, 0);
  ViewLoopPass(run);
  EXPECT_EQ(run.lastKey, 0x48);
  EXPECT_EQ(run.view.viewAngles.aboutY, 349) << "the up arrow's scan code acts as H";
}

TEST_F(ViewLoop, PicturesAreWrittenWhenTheyFallDue) {
  test::TempDir dir;
  run.settings.snapDir = dir.path().string();
  for (int i = 0; i < kGridSize * kGridSize; ++i)
    run.terrain.heightmap.cells[i] = static_cast<uint8_t>(1 + i % 251);
  // The heightmap counts rows and columns from 1 and the picture counts from 0, so row 3, column 7
  // is looked for at x = 6, y = 2.
  run.terrain.heightmap.at(3, 7) = 200;
  // One entry is used up by each poll. The first asks for one screen and two heightmaps, the
  // second for one screen; the two kinds are numbered separately.
  platform_.due = {PicturesDue{1, 2}, PicturesDue{1, 0}};

  PollKey(run);
  EXPECT_TRUE(std::filesystem::exists(dir / "screen-001.png"));
  EXPECT_FALSE(std::filesystem::exists(dir / "screen-002.png"));
  const test::PngImage map = test::LoadPng(dir / "heightmap-002.png");
  ASSERT_EQ(map.width, kGridSize);
  ASSERT_EQ(map.height, kGridSize);
  EXPECT_EQ(map.at(6, 2), 200) << "pixel (x, y) is row y + 1, column x + 1";
  // Compared inside EXPECT_TRUE, so that a mismatch does not print both arrays in full.
  EXPECT_TRUE(map.pixels == std::vector<uint8_t>(run.terrain.heightmap.cells.begin(),
                                                 run.terrain.heightmap.cells.end()));
  EXPECT_TRUE(std::filesystem::exists(dir / "heightmap-001.png"));

  PollKey(run);
  EXPECT_TRUE(std::filesystem::exists(dir / "screen-002.png")) << "numbers run on over the run";
  EXPECT_FALSE(std::filesystem::exists(dir / "heightmap-003.png"));

  // A picture that cannot be written is reported and the run goes on.
  run.settings.snapDir = (dir / "missing").string();
  // The third screen of the run: it gets number 003 although it cannot be written.
  platform_.due = {PicturesDue{1, 0}};
  Type({{'u', 0}});
  testing::internal::CaptureStderr();
  EXPECT_TRUE(ViewLoopPass(run));
  const std::string err = testing::internal::GetCapturedStderr();
  // One line for one failed picture, with the system's own reason at its end.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(err, "fractal-landscape: cannot write screen-003.png in " + (dir / "missing").string() +
                     ": No such file or directory\n");
  EXPECT_EQ(run.view.viewAngles.aboutX, 11) << "the key of the pass still acts";
  EXPECT_TRUE(run.outputs.unwritten) << "the run's end will say so";
}

// F12 in a window: a screenshot in the current folder under the first free
// number, with the 4:3 aspect chunk, and a line saying so.
TEST_F(ViewLoop, ScreenshotsTakeTheFirstFreeNameAndKeepWhatIsThere) {
  test::TempDir dir;
  const std::filesystem::path home = std::filesystem::current_path();
  // Screenshots go to the current folder, so the whole process moves into the temporary one for
  // the poll.
  std::filesystem::current_path(dir.path());
  test::WriteFile(dir / "screenshot-001.png", "kept");
  for (int i = 0; i < kFramebufferSize; ++i) DisplayMemory[i] = static_cast<uint8_t>(i % 253);
  // The third field counts window screenshots. With 001 taken, the two asked for become 002 and
  // 003.
  platform_.due = {PicturesDue{0, 0, 2}};
  testing::internal::CaptureStderr();
  PollKey(run);
  const std::string err = testing::internal::GetCapturedStderr();
  // Moved back before the first check, because a failing ASSERT returns from the test at once and
  // would leave later tests in the temporary folder.
  std::filesystem::current_path(home);

  EXPECT_EQ(err, "saved screenshot screenshot-002.png\nsaved screenshot screenshot-003.png\n");
  EXPECT_EQ(test::ReadFile(dir / "screenshot-001.png"), "kept");
  for (const char* name : {"screenshot-002.png", "screenshot-003.png"}) {
    SCOPED_TRACE(name);
    const test::PngImage shot = test::LoadPng(dir / name);
    ASSERT_EQ(shot.width, kScreenWidth);
    ASSERT_EQ(shot.height, kScreenHeight);
    // std::equal reads as many bytes of DisplayMemory as the picture has pixels, so the size is
    // asserted first.
    EXPECT_TRUE(std::equal(shot.pixels.begin(), shot.pixels.end(), DisplayMemory));
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "screen-001.png")) << "a screenshot is not a {snap}";
}

// F11 in a window: the two model files under the first number whose two
// names are both free in the current folder; {mesh} counts over the run in
// the snap folder, whatever is there.
TEST_F(ViewLoop, ModelFilesShareOneNumberAndKeepWhatIsThere) {
  test::TempDir dir;
  const std::filesystem::path home = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  // Number 1 lacks only its .glb and number 2 only its .stl, so 3 is the first number with both
  // names free.
  test::WriteFile(dir / "landscape-001.stl", "kept");
  test::WriteFile(dir / "landscape-002.glb", "kept too");
  for (int i = 0; i < kGridSize * kGridSize; ++i)
    run.terrain.heightmap.cells[i] = static_cast<uint8_t>(1 + i % 251);
  std::filesystem::create_directory(dir / "snaps");
  // A relative name, found from the temporary folder, so both polls must come before the move
  // back.
  run.settings.snapDir = "snaps";
  PicturesDue window;
  window.windowMeshes = 1;
  PicturesDue script;
  script.meshes = 2;
  // The first poll serves the window's request, the second the script's two meshes.
  platform_.due = {window, script};
  testing::internal::CaptureStderr();
  PollKey(run);
  PollKey(run);
  const std::string err = testing::internal::GetCapturedStderr();
  std::filesystem::current_path(home);

  // The window's save alone is announced; the script's files appear without a line.
  EXPECT_EQ(err, "saved landscape landscape-003.stl and landscape-003.glb\n");
  EXPECT_EQ(test::ReadFile(dir / "landscape-001.stl"), "kept");
  EXPECT_EQ(test::ReadFile(dir / "landscape-002.glb"), "kept too");
  EXPECT_FALSE(std::filesystem::exists(dir / "landscape-001.glb"))
      << "a name claimed and given up again";
  EXPECT_FALSE(std::filesystem::exists(dir / "landscape-002.stl"));
  for (const char* name :
       {"landscape-003.stl", "landscape-003.glb", "snaps/landscape-001.stl",
        "snaps/landscape-001.glb", "snaps/landscape-002.stl", "snaps/landscape-002.glb"}) {
    // The size shows that the files were filled and not just claimed by name.
    EXPECT_GT(std::filesystem::file_size(dir / name), 1000u) << name;
  }
}

// Adds a real landscape, the same each time through the fixed seed, and a display filled with a
// marker byte, so that a test can tell whether a pass drew and whether the picture is right.
class LiveTurning : public ViewLoop {
 protected:
  // Tests look at byte 0 of the display: clearing the screen overwrites the marker there, even
  // where no landscape is drawn.
  static constexpr uint8_t kUntouched = 0x77;

  void SetUp() override {
    ViewLoop::SetUp();
    StartUp(run);
    run.view.eyePosition = Point3{0.0, 0.0, -100.0};
    run.terrain.granularity = 30;
    SeedRandom(run.random, 7);
    GenerateLandscape(run.terrain, run.random);
    // Filled after StartUp and the generation, so that nothing those do to the display can pass
    // for drawing by a pass.
    std::fill(std::begin(DisplayMemory), std::end(DisplayMemory), kUntouched);
    run.settings.liveTurning = true;
  }
  void TearDown() override {
    // The callback may hold a reference to a local of the test, which is gone by now.
    platform_.beforeKeyCheck = nullptr;
    ViewLoop::TearDown();
  }

  // The picture "r" draws in the view now set.
  std::vector<uint8_t> Redrawn() {
    // The display is put back before returning. Shown() and Redrawn() stand in one comparison
    // whose sides may be evaluated in either order, and both must find the pass's own picture.
    const std::vector<uint8_t> shown(std::begin(DisplayMemory), std::end(DisplayMemory));
    ClearScreen(gFramebuffer);
    RenderLandscape(run.terrain.heightmap, run.view, run.clipWindow);
    std::vector<uint8_t> drawn(std::begin(DisplayMemory), std::end(DisplayMemory));
    std::copy(shown.begin(), shown.end(), DisplayMemory);
    return drawn;
  }
  static std::vector<uint8_t> Shown() {
    return {std::begin(DisplayMemory), std::end(DisplayMemory)};
  }
};

TEST_F(LiveTurning, WaitingTurningKeysAreTakenInOnePassAndDrawnOnceAfterTheLast) {
  // h, h, the up arrow (as H), u; then a key that does not turn.
  Type({{'h', 0}, {'h', 0}, {0, 0x48}, {'u', 0}, {'+', 0}});
  std::vector<bool> drawnAtKeyCheck;
  platform_.beforeKeyCheck = [&drawnAtKeyCheck] {
    drawnAtKeyCheck.push_back(DisplayMemory[0] != kUntouched);
  };
  EXPECT_TRUE(ViewLoopPass(run));
  // After the first read, each further key is peeked at before it is taken, and an extended key
  // takes two reads in a row. The plus is peeked at and left in the queue, which ends the
  // gathering.
  EXPECT_EQ(platform_.Described(), (Calls{"poll", "available", "read", "available", "peek", "read",
                                          "available", "peek", "read", "read", "available", "peek",
                                          "read", "available", "peek", "retrace", "delay 10"}));
  EXPECT_EQ(drawnAtKeyCheck, std::vector<bool>(6, false)) << "nothing drawn before the last turn";
  platform_.beforeKeyCheck = nullptr;
  // Two h and the up arrow turn the same way: 0 - 33 wraps round to 327.
  EXPECT_EQ(run.view.viewAngles.aboutY, 327);
  EXPECT_EQ(run.view.viewAngles.aboutX, 11);
  EXPECT_EQ(run.lastKey, 'u');
  EXPECT_EQ(run.paletteOffset, 0) << "the other key waits for its own pass";
  EXPECT_TRUE(Shown() == Redrawn()) << "the screen shows the final view, cleared and drawn";

  ViewLoopPass(run);
  EXPECT_EQ(run.paletteOffset, 1);
  EXPECT_FALSE(platform_.keys.Available());
}

TEST_F(LiveTurning, OnlyTurningKeysRedraw) {
  // Each alone on a pass: a turn under --live clears and draws, as does
  // "c" clear; nothing else touches the screen.
  const struct {
    uint8_t key;
    bool live;
    bool changesScreen;
  } cases[] = {{'k', true, true},   {')', true, true},   {'+', true, false}, {'c', true, true},
               {'k', false, false}, {'9', false, false}, {0, true, false}};
  // 0: an extended key's first code, which waits for its scan code's pass.
  for (const auto& c : cases) {
    // The marker is renewed for each row, but the view is not reset: turns add up from row to row,
    // and Redrawn follows because it draws the current view.
    std::fill(std::begin(DisplayMemory), std::end(DisplayMemory), kUntouched);
    run.settings.liveTurning = c.live;
    platform_.keys.Clear();
    // The scan code counts only when the character is 0; 0x4D is the right arrow.
    Type({{c.key, static_cast<uint8_t>(c.key == 0 ? 0x4D : 0)}});
    ViewLoopPass(run);
    const bool drawn = DisplayMemory[0] != kUntouched;
    EXPECT_EQ(drawn, c.changesScreen) << "key " << int{c.key} << (c.live ? " live" : "");
    // c only clears, so its screen is not the picture that Redrawn would give.
    if (c.changesScreen && c.key != 'c') {
      EXPECT_TRUE(Shown() == Redrawn()) << "key " << int{c.key};
    }
  }
}

TEST_F(LiveTurning, APointersStepsAreDrawnInOnePassAsTheKeysAndRDrawThem) {
  // Live or not, the steps turn as their keys and the picture is the one
  // "r" draws after them; the pass waits for the retrace and no more, so
  // that the next steps are drawn at once.
  const struct {
    // The steps are not in the order of the angles: the first turns about y, the second about x,
    // the third about z, 11 degrees a step. In the first row 3 gives y = 33, -2 gives x = 338 and
    // 1 gives z = 11. In the last, 180 steps are 1980 degrees, five full turns and 180.
    TurnSteps steps;
    ViewAngles angles;  // about x, y, z
  } cases[] = {
      {{3, -2, 1}, {338, 33, 11}},
      {{-1, 0, -2}, {0, 349, 338}},
      {{0, 180, 0}, {180, 0, 0}},
  };
  for (const bool live : {false, true}) {
    for (const auto& c : cases) {
      run.settings.liveTurning = live;
      run.view.viewAngles = ViewAngles{0, 0, 0};
      std::fill(std::begin(DisplayMemory), std::end(DisplayMemory), kUntouched);
      // Forgets the calls of earlier rows, so that the list holds this pass alone.
      platform_.calls.clear();
      platform_.turns.push_back(c.steps);
      EXPECT_TRUE(ViewLoopPass(run));
      // No "delay 10" at the end, although the pause is still set.
      EXPECT_EQ(platform_.Described(), (Calls{"poll", "available", "retrace"}));
      const ViewAngles a = run.view.viewAngles;
      EXPECT_EQ((std::array<int16_t, 3>{a.aboutX, a.aboutY, a.aboutZ}),
                (std::array<int16_t, 3>{c.angles.aboutX, c.angles.aboutY, c.angles.aboutZ}));
      EXPECT_TRUE(Shown() == Redrawn()) << "drawn at once, cleared";
    }
  }
  // A key read in the pass: the steps wait for a pass without one.
  platform_.turns.push_back({1, 0, 0});
  Type({{'+', 0}});
  run.view.viewAngles = ViewAngles{0, 0, 0};
  ViewLoopPass(run);
  EXPECT_EQ(run.view.viewAngles.aboutY, 0);
  // Still queued after the pass that read the plus; the next pass, without a key, takes it and
  // turns y to 11.
  EXPECT_EQ(platform_.turns.size(), 1U);
  ViewLoopPass(run);
  EXPECT_EQ(run.view.viewAngles.aboutY, 11);
}

}  // namespace
}  // namespace fl
