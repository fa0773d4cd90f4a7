/*
 * Runs key scripts through HeadlessPlatform, whose clock moves only through Delay and WaitRetrace,
 * so times can be compared to the exact tick. A test builds its platform from script text, moves
 * the clock, reads keys and polls; PollEnds and KeyCheckEnds catch the ProgramExit that ends a
 * run. Stop requests are shared by the whole process, so the fixture clears them around each test.
 * The replaced allocation operators feed a counter that one test reads before and after a view
 * loop, and the tone log tests use files in a temporary directory.
 */
#include "platform/headless.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "console/lifecycle.h"
#include "pc/frame_clock.h"

// Counts every allocation of this test program, to show the view loop's calls
// allocate nothing.
namespace {
// Only differences of this count mean something, since the test framework and the standard library
// allocate through the same operators.
size_t gAllocations = 0;
}

void* operator new(std::size_t size) {
  ++gAllocations;
  // malloc(0) may return null, which would look like a lack of memory here, so an empty request
  // asks for one byte.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Out of line, so the compiler does not pair an inlined free with the new
// expression and warn about a mismatch that is not one.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
// The compiler may call this sized form for the same blocks, so it has to end in free as well.
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace fl {
namespace {

namespace fs = std::filesystem;

// Throws on a script that does not parse, so a mistyped test fails with the parser's message
// instead of running on an empty script.
KeyScript Script(const std::string& text) {
  KeyScript script;
  std::string error;
  if (!ParseKeyScript(text, script, error)) throw std::runtime_error(error);
  return script;
}

PlatformConfig Config(const std::string& script) {
  PlatformConfig config;
  config.headless = true;
  config.script = Script(script);
  return config;
}

// The clock in its own ticks: whole ticks are exact in a double.
int64_t Ticks(HeadlessPlatform& p) { return std::llround(p.NowMs() * kTicksPerMs); }

// The exit a key poll ends the run with, if any.
std::optional<ProgramExit> PollEnds(HeadlessPlatform& p, PicturesDue* events = nullptr) {
  // When the poll throws, events keeps its old contents; only a poll that returns fills it in.
  try {
    const PicturesDue e = p.BeginKeyPoll();
    if (events != nullptr) *events = e;
  } catch (const ProgramExit& exit) {
    return exit;
  }
  return std::nullopt;
}

std::optional<ProgramExit> KeyCheckEnds(HeadlessPlatform& p) {
  try {
    p.KeyAvailable();
  } catch (const ProgramExit& exit) {
    return exit;
  }
  return std::nullopt;
}

class HeadlessTest : public ::testing::Test {
 protected:
  // A break or quit left over from an earlier test would end this one at its first poll.
  void SetUp() override { ResetStopRequests(); }
  void TearDown() override { ResetStopRequests(); }
};

constexpr int64_t kFrame = kTicksPerFrame;

TEST_F(HeadlessTest, RetraceBeginsEveryFrameFromZero) {
  HeadlessPlatform p(Config("{wait 1}"));
  EXPECT_EQ(Ticks(p), 0);
  EXPECT_EQ(p.NowMs(), 0.0);
  p.WaitRetrace();
  EXPECT_EQ(Ticks(p), kFrame);
  EXPECT_DOUBLE_EQ(p.NowMs(), 14.268123138033763);
  p.WaitRetrace();
  EXPECT_EQ(Ticks(p), 2 * kFrame);
  // From inside a frame the wait ends at the next frame's start.
  p.Delay(5);
  EXPECT_EQ(Ticks(p), 2 * kFrame + 5 * kTicksPerMs);
  p.WaitRetrace();
  EXPECT_EQ(Ticks(p), 3 * kFrame);
  // Delays of a whole number of frames land on a retrace start, which is
  // already under way: the wait takes the next one.
  for (int i = 0; i < 449; ++i) p.Delay(800);  // 359200 ms = 25175 frames
  EXPECT_EQ(Ticks(p), (3 + 25175) * kFrame);
  p.WaitRetrace();
  EXPECT_EQ(Ticks(p), (4 + 25175) * kFrame);
}

TEST_F(HeadlessTest, DelayMovesTheClockAtOnceAndNothingElseTakesTime) {
  // The wait at the end keeps the script from being used up: the clock reaches only 65545 ms here,
  // and the poll below would otherwise end the run.
  HeadlessPlatform p(Config("abc{wait 100000}"));
  p.Delay(0);
  EXPECT_EQ(Ticks(p), 0);
  p.Delay(10);
  EXPECT_EQ(p.NowMs(), 10.0);
  p.Delay(65535);
  EXPECT_EQ(p.NowMs(), 65545.0);
  p.SetVideoMode(0x13);
  p.ToneOn(440);
  p.Silence();
  while (p.KeyAvailable()) p.ReadKey();
  p.BeginKeyPoll();
  p.RestoreTextMode();
  EXPECT_EQ(Ticks(p), 65545 * kTicksPerMs);
}

TEST_F(HeadlessTest, ClockDoesNotDriftOverAnHourOfFrames) {
  HeadlessPlatform p(Config(""));
  const int64_t frames = 70086 * 4;
  for (int64_t i = 0; i < frames; ++i) p.WaitRetrace();
  EXPECT_EQ(Ticks(p), frames * 359200);
  // Compared for exact equality: one division of the whole tick count gives this value, while
  // adding up rounded frame lengths could wander off it.
  EXPECT_EQ(p.NowMs(), static_cast<double>(frames * 359200) / 25175.0);
  EXPECT_EQ(p.NowWholeMs(), static_cast<uint64_t>(frames * 359200 / 25175));
  // 4 * 999995.68 = 3999982.72, cut down to whole milliseconds.
  EXPECT_EQ(p.NowWholeMs(), 3999982u);  // 70086 frames take 999995.68 ms
}

TEST_F(HeadlessTest, VideoModeIsRecorded) {
  HeadlessPlatform p(Config(""));
  EXPECT_FALSE(p.InGraphicsMode());
  p.SetVideoMode(0x13);
  EXPECT_TRUE(p.InGraphicsMode());
  p.RestoreTextMode();
  EXPECT_FALSE(p.InGraphicsMode());
  p.SetVideoMode(0x03);
  EXPECT_FALSE(p.InGraphicsMode());
}

TEST_F(HeadlessTest, KeysArriveWhenTheClockReachesThem) {
  HeadlessPlatform p(Config("a{wait 100}b{up}{wait 15}c"));
  // Keys before the first wait are waiting from the start.
  ASSERT_TRUE(p.KeyAvailable());
  EXPECT_EQ(p.ReadKey(), 'a');
  EXPECT_FALSE(p.KeyAvailable());
  p.Delay(99);
  EXPECT_FALSE(p.KeyAvailable());
  p.Delay(1);
  ASSERT_TRUE(p.KeyAvailable());
  EXPECT_EQ(p.ReadKey(), 'b');
  // An extended key is read as two codes, 0 and then its scan code 0x48.
  EXPECT_EQ(p.ReadKey(), 0);
  ASSERT_TRUE(p.KeyAvailable());
  EXPECT_EQ(p.ReadKey(), 0x48);
  EXPECT_FALSE(p.KeyAvailable());
  // "c" comes at 115 ms: the retrace at 114.1 ms is too early, the one at
  // 128.4 ms is not.
  p.WaitRetrace();
  EXPECT_FALSE(p.KeyAvailable());
  p.WaitRetrace();
  EXPECT_TRUE(p.KeyAvailable());
  EXPECT_EQ(p.ReadKey(), 'c');
}

TEST_F(HeadlessTest, KeysTypedAheadWaitInOrder) {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += static_cast<char>('a' + i % 26);
  HeadlessPlatform p(Config(text + "{wait 1}{up}"));
  p.Delay(1);
  std::string got;
  while (p.KeyAvailable()) got += static_cast<char>(p.ReadKey());
  EXPECT_EQ(got, text + std::string(1, '\0') + "\x48");
}

TEST_F(HeadlessTest, PicturesFallDueOnceTheKeysBeforeThemAreTaken) {
  HeadlessPlatform p(Config("a{snap}{hmap}{up}{snap}{snap}b"));
  PicturesDue e;
  ASSERT_FALSE(PollEnds(p, &e));
  EXPECT_EQ(e.screenSnaps, 0);
  EXPECT_EQ(e.heightmapSnaps, 0);
  EXPECT_EQ(p.ReadKey(), 'a');
  ASSERT_FALSE(PollEnds(p, &e));
  EXPECT_EQ(e.screenSnaps, 1);
  EXPECT_EQ(e.heightmapSnaps, 1);
  // Each picture is due once.
  ASSERT_FALSE(PollEnds(p, &e));
  EXPECT_EQ(e.screenSnaps, 0);
  EXPECT_EQ(e.heightmapSnaps, 0);
  // Half an extended key is not enough.
  EXPECT_EQ(p.ReadKey(), 0);
  ASSERT_FALSE(PollEnds(p, &e));
  EXPECT_EQ(e.screenSnaps, 0);
  EXPECT_EQ(p.ReadKey(), 0x48);
  ASSERT_FALSE(PollEnds(p, &e));
  // Two snaps in a row are counted, not merged, and both fall due once the second code of the up
  // key is read.
  EXPECT_EQ(e.screenSnaps, 2);
  EXPECT_EQ(p.ReadKey(), 'b');
}

TEST_F(HeadlessTest, PicturesWaitForTheirTime) {
  HeadlessPlatform p(Config("{wait 50}{hmap}"));
  PicturesDue e;
  ASSERT_FALSE(PollEnds(p, &e));
  EXPECT_EQ(e.heightmapSnaps, 0);
  p.Delay(49);
  ASSERT_FALSE(PollEnds(p, &e));
  EXPECT_EQ(e.heightmapSnaps, 0);
  p.Delay(1);
  ASSERT_FALSE(PollEnds(p, &e));
  EXPECT_EQ(e.heightmapSnaps, 1);
}

TEST_F(HeadlessTest, BreakEndsTheRunAtThePollAfterTheKeysBeforeIt) {
  HeadlessPlatform p(Config("a{brk}b"));
  ASSERT_FALSE(PollEnds(p));
  EXPECT_EQ(p.ReadKey(), 'a');
  const auto exit = PollEnds(p);
  ASSERT_TRUE(exit);
  // A break ends with 255 and leaves the text mode alone, where a quit or a used-up script ends
  // with 0 and asks for it to be restored.
  EXPECT_EQ(exit->code, 255);
  EXPECT_TRUE(exit->breakKey) << "the run shows the break report";
  EXPECT_FALSE(exit->restoreTextMode);
}

TEST_F(HeadlessTest, BreakIsRaisedWhenTheClockReachesIt) {
  HeadlessPlatform p(Config("{wait 10}{brk}"));
  p.Delay(9);
  EXPECT_FALSE(BreakRequested());
  p.Delay(1);
  // Raised now, honoured at the next console call or key poll.
  EXPECT_TRUE(BreakRequested());
}

TEST_F(HeadlessTest, PicturesBeforeABreakAreStillTaken) {
  HeadlessPlatform p(Config("a{snap}{brk}x"));
  EXPECT_EQ(p.ReadKey(), 'a');
  // The picture, not yet taken, holds the break back.
  p.WaitRetrace();
  EXPECT_FALSE(BreakRequested());
  PicturesDue e;
  ASSERT_FALSE(PollEnds(p, &e));
  EXPECT_EQ(e.screenSnaps, 1);
  // The break comes before "x" can be read.
  const auto exit = KeyCheckEnds(p);
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 255);
  EXPECT_TRUE(exit->breakKey);
}

TEST_F(HeadlessTest, UsedUpScriptEndsTheRunAsAClosedWindow) {
  struct Case {
    std::string script;
    int keys;    // codes to read before the run may end
    int waitMs;  // clock to run before the run may end
    int pollsWithPicture;
  };
  const Case cases[] = {
      {"", 0, 0, 0},       {"ab", 2, 0, 0},
      {"{up}", 2, 0, 0},   {"a{wait 100}", 1, 100, 0},
      {"{snap}", 0, 0, 1}, {"x{wait 30}{hmap}", 1, 30, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("script: " + c.script);
    HeadlessPlatform p(Config(c.script));
    for (int i = 0; i < c.keys; ++i) {
      // A poll must not end the run while codes are unread; the up key counts as two.
      ASSERT_FALSE(PollEnds(p));
      p.ReadKey();
    }
    if (c.waitMs > 0) {
      // One millisecond short of the wait: the time that remains is still part of the script.
      p.Delay(static_cast<uint16_t>(c.waitMs - 1));
      ASSERT_FALSE(PollEnds(p));
      p.Delay(1);
    }
    for (int i = 0; i < c.pollsWithPicture; ++i) {
      PicturesDue e;
      // The poll that hands out the last picture returns normally, so the picture can be taken
      // before the next poll ends the run.
      ASSERT_FALSE(PollEnds(p, &e));
      EXPECT_EQ(e.screenSnaps + e.heightmapSnaps, 1);
    }
    const auto exit = PollEnds(p);
    ASSERT_TRUE(exit);
    EXPECT_EQ(exit->code, 0);
    EXPECT_TRUE(exit->restoreTextMode);
  }
}

// The keys are left unread, so neither a used-up script nor a scripted break can be the cause of
// the exit.
TEST_F(HeadlessTest, KeyPollHonoursSignalledStops) {
  {
    HeadlessPlatform p(Config("abc"));
    RequestQuit();
    const auto exit = PollEnds(p);
    ASSERT_TRUE(exit);
    EXPECT_EQ(exit->code, 0);
    EXPECT_TRUE(exit->restoreTextMode);
  }
  {
    HeadlessPlatform p(Config("abc"));
    RequestBreak();
    const auto exit = PollEnds(p);
    ASSERT_TRUE(exit);
    EXPECT_EQ(exit->code, 255);
    EXPECT_TRUE(exit->breakKey);
  }
}

class HeadlessToneLogTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    // The process id keeps test programs running side by side out of each other's directory.
    dir_ = fs::temp_directory_path() / ("headless_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    HeadlessTest::TearDown();
  }
  static std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir_;
};

TEST_F(HeadlessToneLogTest, SpeakerCallsAreLoggedAtTheExactClock) {
  const fs::path path = dir_ / "tones.log";
  {
    // Declared before the platform and so destroyed after it, since the configuration holds only a
    // pointer to the log. The block around both closes before the file is read.
    ToneLog log;
    std::string error;
    ASSERT_TRUE(log.Open(path.string(), error)) << error;
    PlatformConfig config = Config("");
    config.toneLog = &log;
    HeadlessPlatform p(std::move(config));
    p.ToneOn(440);
    p.Delay(10);
    p.ToneOn(825);
    p.WaitRetrace();  // 14.27 ms
    p.Silence();
    p.Silence();
    // 25175 frames are exactly 359200 ms.
    for (int i = 0; i < 25175; ++i) p.WaitRetrace();
    p.ToneOn(220);
    p.Delay(7);
    p.Silence();
  }
  // Times are cut down to whole milliseconds: 14.27 gives 14, and 25176 frames, 359214.27 ms, give
  // 359214. A repeated silence is logged again.
  EXPECT_EQ(ReadFile(path),
            "0 tone 440\n10 tone 825\n14 silence\n14 silence\n359214 tone 220\n359221 silence\n");
}

TEST_F(HeadlessToneLogTest, ViewLoopCallsDoNotAllocate) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "r{snap}{wait 20}{up}";
  ToneLog log;
  std::string error;
  ASSERT_TRUE(log.Open((dir_ / "tones.log").string(), error)) << error;
  PlatformConfig config = Config(text + "{brk}");
  config.toneLog = &log;
  HeadlessPlatform p(std::move(config));
  p.SetVideoMode(0x13);
  // Taken after the script is parsed and the log opened, so that their allocations stay out of the
  // count.
  const size_t before = gAllocations;
  int snaps = 0;
  // The break is looked for before the poll, which would throw once it is pending. At most one
  // code is read per pass, so 300 rounds of three codes take at least 900 passes; the script's
  // waits, 6000 ms in all, are over sooner at about one frame of 14.27 ms per pass. Both stay
  // below the limit of 2000.
  for (int pass = 0; pass < 2000 && !BreakRequested(); ++pass) {
    snaps += p.BeginKeyPoll().screenSnaps;
    if (p.KeyAvailable()) p.ReadKey();
    p.ToneOn(static_cast<uint16_t>(220 + pass % 600));
    p.Delay(3);
    p.Silence();
    p.WaitRetrace();
    p.Delay(10);
  }
  // Read before the checks below, so nothing they allocate is counted.
  const size_t allocated = gAllocations - before;
  EXPECT_EQ(allocated, 0u);
  EXPECT_EQ(snaps, 300);
  EXPECT_TRUE(BreakRequested());
}

}  // namespace
}  // namespace fl
