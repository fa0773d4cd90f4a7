// The dialogue on a text screen of the back end's own (a window's, a page's):
// the screen, the console's bytes on it, and its keys: typed on the back
// end's keyboard, or, when standard input is not a terminal, the bytes of
// standard input, shown as if typed.  The back end shows the screen and
// keeps itself alive while the console waits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "console/console_device.h"
#include "console/text_console.h"
#include "pc/text_screen.h"
#include "platform/machine_core.h"

namespace fl {

// The first frame after `frame` at which the text screen looks different
// with nothing written: the cursor's or a blinking character's next turn.
int64_t NextTextChangeFrame(int64_t frame);

class ScreenConsole final : public ConsoleDevice {
 public:
  struct Mode {
    bool keysTyped = true;            // false: standard input's bytes
    bool transcriptToStdout = false;  // standard output gets the dialogue too
    // The screen goes away with the program: a fatal report that no
    // transcript carries goes to standard error as well.
    bool fatalToStderr = false;
  };
  struct Hooks {
    // After every change of the screen; may wait for the next frame instead.
    std::function<void()> show = [] {};
    // Draws and takes the back end's events, waiting at most `ms` (0: not
    // at all) for one to come.
    std::function<void(int ms)> wait;
  };

  ScreenConsole(MachineCore& core, Hooks hooks);

  // Before the first read; the screen is clear.
  void Start(Mode mode);
  TextScreen& Screen() { return screen_; }

  void Write(std::string_view bytes) override;
  void ClearScreen() override;
  void Notice(std::string_view line) override;
  void ReportFatal(std::string_view report) override;
  bool Interactive() const override { return mode_.keysTyped; }
  // A typed Latin-1 letter reaches the line as UTF-8, as from a terminal,
  // so names and the transcript read the same either way.
  bool Utf8() const override { return true; }
  int ReadCode() override;

 private:
  // Until the text screen next changes by itself, but no longer than
  // a quarter of a second.
  int WaitLimitMs() const;

  MachineCore& core_;
  Hooks hooks_;
  Mode mode_;
  TextScreen screen_;
  TypedKeyState typed_;
  uint8_t pending_[2] = {};
  size_t pendingCount_ = 0, pendingNext_ = 0;
};

}  // namespace fl
