// The dialogue on a back end's own text screen, with keys typed there.
#include "platform/screen_console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/lifecycle.h"
#include "pc/frame_clock.h"

namespace fl {
namespace {

using Run = MachineCore::Run;

// The back end around the console: a clock that moves only when told, the
// waits the console asks for, and keys typed during them.
class ScreenConsoleTest : public ::testing::Test {
 protected:
  // Stop requests are held outside the fixture, so a break requested by one test would still be
  // pending in the next; they are cleared on both sides of each test.
  void SetUp() override { ResetStopRequests(); }
  void TearDown() override { ResetStopRequests(); }

  int64_t now_ = 0;
  int shown_ = 0;
  std::vector<int> waits_;
  std::function<void()> onWait_ = [] {};
  PlatformConfig config_;
  // The sleep moves the clock forward to its target and never back, since a target already past
  // leaves now_ as it is. core_ is declared after config_ and before console_ because each is
  // built from the one before.
  MachineCore core_{config_,
                    Run::Interactive,
                    {[this] { return now_; }, [this](int64_t t) { now_ = std::max(now_, t); }}};
  // The console's wait only records its length and runs onWait_; it does not advance now_. A test
  // types keys or requests a break from onWait_, as if it happened in the middle of the wait.
  ScreenConsole console_{core_,
                         {[this] { ++shown_; },
                          [this](int ms) {
                            waits_.push_back(ms);
                            onWait_();
                          }}};

  // Trailing blanks are cut. For a row of blanks the search gives npos, and adding 1 wraps it to
  // 0, so the result is an empty string.
  std::string Row(int row) {
    std::string text;
    for (const TextCell& cell : console_.Screen().cells[row]) text += static_cast<char>(cell.code);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
};

TEST(NextTextChangeFrame, IsTheCursorsNextTurn) {
  const struct {
    // A frame on a multiple of 8 gives the following one, not itself: 8 gives 16, while 7 gives 8.
    int64_t frame, next;
  } cases[] = {{0, 8}, {7, 8}, {8, 16}, {15, 16}, {16, 24}, {70086, 70088}};
  for (const auto& c : cases) {
    EXPECT_EQ(NextTextChangeFrame(c.frame), c.next) << c.frame;
    // Nothing on the screen changes by itself in between.
    for (int64_t f = c.frame; f < c.next; ++f) {
      const auto a = static_cast<uint32_t>(c.frame), b = static_cast<uint32_t>(f);
      EXPECT_EQ(TextCursorShown(a), TextCursorShown(b)) << f;
      EXPECT_EQ(TextBlinkShown(a), TextBlinkShown(b)) << f;
    }
    const auto a = static_cast<uint32_t>(c.frame), b = static_cast<uint32_t>(c.next);
    EXPECT_TRUE(TextCursorShown(a) != TextCursorShown(b) || TextBlinkShown(a) != TextBlinkShown(b));
  }
}

TEST_F(ScreenConsoleTest, TypedKeysReachTheLineAsUtf8AndPcCodesWaitingUntilTheCursorTurns) {
  console_.Start({});
  // The hook replaces itself with an empty one, so both keys are typed during the first wait only.
  onWait_ = [this] {
    core_.Keys().Type({0xE9, 0});
    core_.Keys().Type({0, 72});
    onWait_ = [] {};
  };
  // The character 0xE9 is read as its two UTF-8 bytes, 0xC3 then 0xA9; the key without a character
  // is read as 0, then its code 72.
  EXPECT_EQ(console_.ReadCode(), 0xC3);
  // The first wait: until frame 8 starts, 114.15 ms.
  EXPECT_EQ(waits_, std::vector<int>{115});
  EXPECT_EQ(console_.ReadCode(), 0xA9);
  EXPECT_EQ(console_.ReadCode(), 0);
  EXPECT_EQ(console_.ReadCode(), 72);
  // The three later codes were already at hand, so reading them asked for no further wait.
  EXPECT_EQ(waits_.size(), 1u);
}

TEST_F(ScreenConsoleTest, BreakTypedDuringAWaitEndsTheRun) {
  console_.Start({});
  onWait_ = [] { RequestBreak(); };
  try {
    console_.ReadCode();
    FAIL() << "the read went on";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, 255);
  }
}

TEST_F(ScreenConsoleTest, TheBreakEmptiesTheKeyBufferBeforeItsReport) {
  console_.Start({});
  Console dialogue;
  ConsoleStart(dialogue, &console_);
  onWait_ = [this] {
    // None of these keys ends the line, so the read can finish only through the break.
    for (const uint8_t c : {'1', '2', 'x'}) core_.Keys().Type({c, 0});
    RequestBreak();
  };
  bool ended = false;
  try {
    ConsoleReadInteger(dialogue);
  } catch (const ProgramExit& exit) {
    ended = exit.code == 255 && exit.breakKey;
    ConsoleReportBreak(dialogue);  // as the run does where it catches the end
  }
  EXPECT_TRUE(ended);
  // The typed keys were not echoed either: the row holds the break's mark alone.
  EXPECT_EQ(Row(0), "^C");
  EXPECT_FALSE(core_.Keys().Available()) << "the keys typed ahead outlived the break";
}

TEST_F(ScreenConsoleTest, WrittenTextIsShownAndAFatalReportAlsoGoesWhereItOutlivesTheScreen) {
  for (const bool fatalToStderr : {false, true}) {
    console_.Start(
        {.keysTyped = true, .transcriptToStdout = false, .fatalToStderr = fatalToStderr});
    console_.ClearScreen();
    // Reset after the clearing, so that only the two writes below are counted, one showing each.
    shown_ = 0;
    console_.Write("Granularity:");
    // The prompt above has no line end, yet the notice must begin on a row of its own.
    console_.Notice("no such palette");
    EXPECT_EQ(shown_, 2);
    EXPECT_EQ(Row(0), "Granularity:");
    EXPECT_EQ(Row(1), "no such palette");
    testing::internal::CaptureStderr();
    console_.ReportFatal("Runtime error 106 at 0001:0002.\n");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Row(2), "Runtime error 106 at 0001:0002.");
    EXPECT_EQ(err, fatalToStderr ? "fractal-landscape: Runtime error 106 at 0001:0002.\n" : "");
  }
}

}  // namespace
}  // namespace fl
