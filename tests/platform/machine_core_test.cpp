// The machine that every back end is built on, on a clock that the test moves.
#include "platform/machine_core.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "console/lifecycle.h"
#include "pc/display.h"
#include "pc/frame_clock.h"
#include "pc/speaker_timer.h"
#include "support/key_scripts.h"

namespace fl {
namespace {

namespace fs = std::filesystem;
constexpr int64_t kFrame = kTicksPerFrame;
using RunKind = MachineCore::Run;

PlatformConfig Config(const std::string& script) {
  PlatformConfig config;
  config.script = test::ParsedScript(script);
  return config;
}

// A back end that only counts its frames; its sleeps end on time.
struct FakeBackEnd {
  int64_t now = 0;
  int frames = 0;
  // The hooks in order: tell the time, sleep until a tick, serve a frame. A tick already past
  // leaves the clock alone, so time never runs back. The lambdas hold this, so the back end has to
  // outlive the core; the tests declare it first.
  MachineCore::Hooks Hooks() {
    return {[this] { return now; }, [this](int64_t ticks) { now = std::max(now, ticks); },
            [this] { ++frames; }};
  }
};

std::optional<ProgramExit> Ends(const std::function<void()>& call) {
  try {
    call();
  } catch (const ProgramExit& exit) {
    return exit;
  }
  return std::nullopt;
}

class MachineCoreTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetStopRequests(); }
  void TearDown() override { ResetStopRequests(); }
};

// Twelve cases: two requests, three waits, two kinds of run. An interactive run ends inside the
// wait with the request's exit code, 255 or 0, while a scripted one lets the wait return.
TEST_F(MachineCoreTest, PendingStopEndsAWaitAtOnceOnlyInAnInteractiveRun) {
  const struct {
    const char* what;
    void (*request)();
    int code;
  } stops[] = {{"break", &RequestBreak, 255}, {"quit", &RequestQuit, 0}};
  const struct {
    const char* what;
    std::function<void(MachineCore&)> wait;
  } waits[] = {{"retrace", [](MachineCore& m) { m.WaitRetrace(); }},
               {"delay", [](MachineCore& m) { m.Delay(20); }},
               {"key check", [](MachineCore& m) { m.KeyAvailable(); }}};
  for (const auto& stop : stops) {
    for (const auto& wait : waits) {
      for (const RunKind run : {RunKind::Scripted, RunKind::Interactive}) {
        SCOPED_TRACE(std::string(stop.what) + " in a " + wait.what +
                     (run == RunKind::Interactive ? ", interactive" : ", scripted"));
        ResetStopRequests();
        FakeBackEnd back;
        // Long enough that the script neither types a key nor runs out during the case.
        PlatformConfig config = Config("{wait 1000}");
        MachineCore core(config, run, back.Hooks());
        back.now = kFrame + 1;  // a frame for the key check to catch up
        stop.request();
        const std::optional<ProgramExit> exit = Ends([&] { wait.wait(core); });
        ASSERT_EQ(exit.has_value(), run == RunKind::Interactive);
        if (exit) {
          EXPECT_EQ(exit->code, stop.code);
        }
        EXPECT_EQ(back.frames, 1) << "the back end's frame comes first";
      }
    }
  }
}

TEST_F(MachineCoreTest, ScriptKeysArriveAtFramesAndAtTheEndOfADelay) {
  FakeBackEnd back;
  // Waits add up: a is due at 20 ms and b at 30 ms.
  PlatformConfig config = Config("{wait 20}a{wait 10}b");
  MachineCore core(config, RunKind::Interactive, back.Hooks());
  core.Delay(10);
  EXPECT_EQ(back.frames, 0);
  EXPECT_FALSE(core.KeyAvailable());
  core.Delay(10);  // a frame at 14.27 ms, the end at 20 ms
  EXPECT_EQ(back.frames, 1);
  ASSERT_TRUE(core.KeyAvailable());
  EXPECT_EQ(core.ReadKey(), 'a');
  // b falls due between two frames, with no delay ending there, so it is seen only at the frame
  // after, 42.81 ms.
  core.WaitRetrace();  // 28.54 ms
  EXPECT_FALSE(core.KeyAvailable());
  core.WaitRetrace();  // 42.81 ms
  ASSERT_TRUE(core.KeyAvailable());
  EXPECT_EQ(core.ReadKey(), 'b');
  EXPECT_EQ(back.frames, 3);
}

TEST_F(MachineCoreTest, KeyCheckServesAFrameThatPassedWithoutAWait) {
  FakeBackEnd back;
  PlatformConfig config = Config("{wait 1000}");
  MachineCore core(config, RunKind::Interactive, back.Hooks());
  core.KeyAvailable();
  EXPECT_EQ(back.frames, 0);
  // Three frame starts have gone by, but the first check serves a single frame for them, and the
  // second check at the same time serves none.
  back.now = 3 * kFrame + 5;  // a long drawing
  core.KeyAvailable();
  core.KeyAvailable();
  EXPECT_EQ(back.frames, 1);
}

TEST_F(MachineCoreTest, SpeakerReportsChangesOfPitchAndLogsEveryCall) {
  const fs::path dir = fs::temp_directory_path() / ("fl-core-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path log = dir / "tones.log";
  {
    FakeBackEnd back;
    // The configuration holds a pointer to this log, so it is declared before the core and
    // destroyed after it. The block ends before the file is read.
    ToneLog toneLog;
    std::string error;
    ASSERT_TRUE(toneLog.Open(log.string(), error)) << error;
    PlatformConfig config = Config("");
    config.toneLog = &toneLog;
    MachineCore core(config, RunKind::Scripted, back.Hooks());
    const struct {
      int hz;  // 0: Silence
      bool changed;
    } calls[] = {{440, true}, {440, false}, {0, true}, {0, false}, {825, true}, {220, true}};
    for (const auto& call : calls) {
      // The result tells whether the sound changed: 440 after 440 is no change, yet it is logged.
      const bool changed =
          call.hz == 0 ? core.Silence() : core.ToneOn(static_cast<uint16_t>(call.hz));
      EXPECT_EQ(changed, call.changed) << call.hz;
      // A divisor of 0 stands for silence.
      EXPECT_EQ(core.Divisor() == 0, call.hz == 0) << call.hz;
      core.Delay(5);
    }
  }
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(),
            "0 tone 440\n5 tone 440\n10 silence\n15 silence\n20 tone 825\n25 tone 220\n");
  fs::remove_all(dir);
}

// A back end built on the core that keeps what it was asked to sound.
class SoundingBackEnd final : public CoreBackEnd {
 public:
  // The clock stands at 0 and sleeps do nothing, since only the speaker calls of this back end are
  // looked at. No frame hook is given.
  explicit SoundingBackEnd(PlatformConfig config)
      : CoreBackEnd(config, RunKind::Scripted, {[] { return int64_t{0}; }, [](int64_t) {}}) {}
  void SetVideoMode(uint16_t) override {}
  void RestoreTextMode() override {}
  std::vector<uint32_t> sounded;

 private:
  void Sound(uint32_t divisor) override { sounded.push_back(divisor); }
};

TEST_F(MachineCoreTest, BackEndSoundsEachChangeOfTheTimerDivisorOnly) {
  SoundingBackEnd back(Config(""));
  back.Silence();  // already silent
  back.ToneOn(440);
  back.ToneOn(440);
  // The timer's rate divided by 20000 and by 20001 comes to 59 whole counts both times, so the
  // second call sounds nothing new.
  back.ToneOn(20000);
  back.ToneOn(20001);  // another pitch, the same whole count of the timer
  back.Silence();
  back.Silence();
  // Pitch 0 is not silence: its divisor is 65536, while silence is passed on as 0. Of the eight
  // calls, four are sounded.
  back.ToneOn(0);  // the largest count
  ASSERT_EQ(TimerDivisor(20000), TimerDivisor(20001));
  EXPECT_EQ(back.sounded,
            (std::vector<uint32_t>{TimerDivisor(440), TimerDivisor(20000), 0, TimerDivisor(0)}));
}

TEST_F(MachineCoreTest, EnteringGraphicsClearsDisplayMemory) {
  FakeBackEnd back;
  PlatformConfig config = Config("");
  MachineCore core(config, RunKind::Scripted, back.Hooks());
  // Filled with a value other than 0 first, or memory that was already blank would pass.
  std::memset(DisplayMemory, 7, sizeof DisplayMemory);
  core.SetGraphics(true);
  EXPECT_TRUE(std::all_of(std::begin(DisplayMemory), std::end(DisplayMemory),
                          [](uint8_t b) { return b == 0; }));
  EXPECT_TRUE(core.Graphics());
  core.SetGraphics(false);
  EXPECT_FALSE(core.Graphics());
}

TEST_F(MachineCoreTest, PointerStepsWaitForTheKeysTypedBeforeThemAndGoWithTheirView) {
  FakeBackEnd back;
  PlatformConfig config = Config("");
  MachineCore core(config, RunKind::Interactive, back.Hooks());
  // The core starts outside graphics mode, where steps of the pointer are not handed out.
  core.Turning().Add({1, 0, 0});
  EXPECT_FALSE(core.TakeTurn().Any()) << "no view to turn at the questions";
  core.SetGraphics(true);
  core.Turning().Move(20, 0);
  core.Keys().Type({'+', 0});
  // The refusal keeps the steps: once the key is read, the same move of 20 comes out as 2 steps
  // across.
  EXPECT_FALSE(core.TakeTurn().Any()) << "a key typed first is read first";
  core.ReadKey();
  EXPECT_EQ(core.TakeTurn().across, 2);
  EXPECT_FALSE(core.TakeTurn().Any()) << "taken once";
  core.Turning().Add({0, 3, 0});
  // Leaving graphics mode and coming back drops the three steps added for the old view.
  core.SetGraphics(false);
  core.SetGraphics(true);
  EXPECT_FALSE(core.TakeTurn().Any()) << "steps towards a view that went turn no other";
}

// The argument chooses between the long title, with the link and the key hint, and the short one
// without them. The rest depends on state: nothing extra at first, the view after ShowView, and
// only the last seed once graphics mode is left. The bytes E2 80 94 are the dash between the parts
// in UTF-8.
TEST_F(MachineCoreTest, TitleNamesTheLandscapeOnlyWhileItsPictureShowsThenKeepsItsSeed) {
  FakeBackEnd back;
  PlatformConfig config = Config("");
  MachineCore core(config, RunKind::Interactive, back.Hooks());
  EXPECT_EQ(core.Title(true), "fractal-landscape \xE2\x80\x94 F1: keys");
  EXPECT_EQ(core.Title(false), "fractal-landscape");
  EXPECT_EQ(core.ViewLineText(), "");
  core.SetGraphics(true);
  EXPECT_EQ(core.ViewLinkShown(), "");
  // The flag true is shown as live, and the three numbers and -2 become view and cycle in the
  // link.
  core.ShowView({30, "TOPO", 7, true, "TOPO", {11, 0, 349}, -2});
  EXPECT_EQ(core.ViewLineText(), "granularity 30, TOPO, seed 7, live");
  EXPECT_EQ(core.ViewLinkShown(), "seed=7&g=30&palette=TOPO&view=11,0,349&cycle=-2");
  EXPECT_EQ(core.Title(true),
            "fractal-landscape \xE2\x80\x94 granularity 30, TOPO, seed 7, live \xE2\x80\x94 "
            "seed=7&g=30&palette=TOPO&view=11,0,349&cycle=-2 \xE2\x80\x94 F1: keys");
  EXPECT_EQ(core.Title(false), "fractal-landscape \xE2\x80\x94 granularity 30, TOPO, seed 7, live");
  core.SetGraphics(false);
  EXPECT_EQ(core.Title(true), "fractal-landscape \xE2\x80\x94 last seed 7 \xE2\x80\x94 F1: keys");
  EXPECT_EQ(core.ViewLineText(), "");
  EXPECT_EQ(core.ViewLinkShown(), "");
}

}  // namespace
}  // namespace fl
