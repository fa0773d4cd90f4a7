#include "platform/screen_console.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "console/lifecycle.h"
#include "console/terminal.h"
#include "view/view_text.h"

namespace fl {

int64_t NextTextChangeFrame(int64_t frame) {
  constexpr int64_t kTurn = kCursorBlinkFrames / 2;
  static_assert((kTextBlinkFrames / 2) % kTurn == 0, "blinking characters turn with the cursor");
  return (frame / kTurn + 1) * kTurn;
}

ScreenConsole::ScreenConsole(MachineCore& core, Hooks hooks)
    : core_(core), hooks_(std::move(hooks)) {
  TextScreenClear(screen_);
}

void ScreenConsole::Start(Mode mode) {
  mode_ = mode;
  typed_ = TypedKeyState{};
  pendingCount_ = pendingNext_ = 0;
}

void ScreenConsole::Write(std::string_view bytes) {
  if (mode_.transcriptToStdout) Terminal().Write(bytes);
  TextConsoleWrite(screen_, bytes);
  hooks_.show();
}

void ScreenConsole::ClearScreen() {
  TextScreenClear(screen_);
  hooks_.show();
}

void ScreenConsole::Notice(std::string_view line) {
  TextConsoleNotice(screen_, line);
  hooks_.show();
}

void ScreenConsole::ReportFatal(std::string_view report) {
  Write(report);
  if (mode_.fatalToStderr && !mode_.transcriptToStdout) {
    std::fprintf(stderr, "%s: %.*s", kProgramName, static_cast<int>(report.size()), report.data());
    std::fflush(stderr);
  }
}

void ScreenConsole::DropTypedKeys() {
  core_.Keys().DropTyped();
  pendingCount_ = pendingNext_ = 0;
  typed_ = TypedKeyState{};
}

int ScreenConsole::WaitLimitMs() const {
  constexpr int kMaxWaitMs = 250;  // a signal (SIGTERM, SIGINT) cuts a wait short anyway
  const Pacing& clock = core_.Clock();
  return std::clamp(clock.MsUntilFrame(NextTextChangeFrame(clock.Frame())), 1, kMaxWaitMs);
}

// The back end is served while nothing comes, and a break or quit (Ctrl+C,
// the window closed) ends the wait.
int ScreenConsole::ReadCode() {
  if (pendingNext_ < pendingCount_) return pending_[pendingNext_++];
  for (;;) {
    HonourPendingStops();
    if (mode_.keysTyped) {
      const int c = core_.Keys().TakeTyped();
      if (c >= 0) {
        pendingCount_ = TypedKeyBytes(typed_, static_cast<uint8_t>(c), pending_);
        pendingNext_ = 1;
        return pending_[0];
      }
      hooks_.wait(WaitLimitMs());
    } else {
      // Keys typed on the screen have no line to go to.
      while (core_.Keys().TakeTyped() >= 0) {
      }
      const int c = Terminal().ReadPipedByte(0);
      if (c != kNothingYet) return c;
      // While the pipe is waited on, the back end's events wait for the blink.
      hooks_.wait(0);
      const int later = Terminal().ReadPipedByte(WaitLimitMs());
      if (later != kNothingYet) return later;
    }
  }
}

}  // namespace fl
