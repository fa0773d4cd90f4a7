// The window's machine: the shared core (platform/machine_core.h) on the
// monotonic clock, with the window's parts, each with one job: the
// presenter draws, the input takes the events, the sound device sounds the
// speaker; the console shows the dialogue on the window's text screen.
#include "platform/sdl/sdl_platform.h"

#include <unistd.h>

#include <cstdio>
#include <utility>

#include "console/lifecycle.h"
#include "console/terminal.h"
#include "pc/display.h"
#include "platform/key_recording.h"
#include "platform/machine_core.h"
#include "platform/screen_console.h"
#include "platform/sdl/input.h"
#include "platform/sdl/presenter.h"
#include "platform/sdl/real_clock.h"
#include "platform/sdl/sound_device.h"
#include "platform/sdl/x11_window.h"
#include "view/view_text.h"

namespace fl {

namespace {

constexpr char kQuestionsInWindow[] =
    "fractal-landscape: the questions are in the window (--terminal asks them here)\n";

class SdlPlatform final : public CoreBackEnd {
 public:
  explicit SdlPlatform(PlatformConfig config) : SdlPlatform(config, MonotonicNs()) {}

  // Started from a terminal, whose keys the window's questions took
  // instead: what was typed there meanwhile must not reach the shell.
  ~SdlPlatform() override {
    if (questionsFromTerminal_) DropTerminalTypeAhead(STDIN_FILENO);
  }

  bool Open(std::string& error);

  void SetVideoMode(uint16_t mode) override;
  void RestoreTextMode() override;
  PicturesDue BeginKeyPoll() override {
    input_.Pump();
    return CoreBackEnd::BeginKeyPoll();
  }

  void SetViewInfo(const ViewInfo& info) override {
    core_.ShowView(info);
    presenter_.SetTitle(core_.Title(/*helpKey=*/true));
  }
  void Notify(const std::string& text) override {
    constexpr uint32_t kNoticeFrames = 5 * 70;  // five seconds
    presenter_.ShowNotice(text, static_cast<uint32_t>(core_.Clock().Frame()) + kNoticeFrames);
  }
  void HoldEnding(int exitCode) override;
  ConsoleDevice* TextConsole() override { return TextScreenInWindow() ? &console_ : nullptr; }

 private:
  // The clock counts from `startNs`.
  SdlPlatform(PlatformConfig& config, int64_t startNs)
      : CoreBackEnd(config, MachineCore::Run::Interactive,
                    {[startNs] { return TicksFromNs(MonotonicNs() - startNs); },
                     [startNs](int64_t ticks) { SleepUntilNs(startNs + NsFromTicks(ticks)); },
                     [this] {
                       Present();
                       input_.Pump();
                       keyRecording_.AtFrame();
                     }}),
        scale_(config.scale),
        scaleGiven_(config.scaleGiven),
        scaling_(config.scaling),
        scalingGiven_(config.scalingGiven),
        mute_(config.mute),
        terminal_(config.terminal),
        console_(core_, {[this] { Present(); },
                         [this](int ms) {
                           if (ms > 0) input_.Wait(ms);
                           input_.Pump();
                           Present();
                         }}),
        keyRecording_(core_, std::move(config.startRecording),
                      [this](const std::string& text) { Notify(text); }) {}

  void Sound(uint32_t divisor) override { sound_.Set(divisor); }

  // The window shows the console's text screen whenever it is not in the
  // graphics mode, unless the dialogue is on the terminal.
  bool TextScreenInWindow() const { return !terminal_; }
  void Present() { presenter_.Present(static_cast<uint32_t>(core_.Clock().Frame())); }
  void ShowWindow();

  const int scale_;
  const bool scaleGiven_;
  const Scaling scaling_;
  const bool scalingGiven_;
  const bool mute_;
  const bool terminal_;
  bool questionsFromTerminal_ = false;  // the window asks a terminal's user
  ScreenConsole console_;
  Presenter presenter_{console_.Screen()};
  Input input_{core_, presenter_, [this] { keyRecording_.Toggle(); }};
  // Its notices go on the presenter until the end.
  KeyRecording keyRecording_;
  // Closed before the presenter ends SDL.
  SoundDevice sound_;
};

bool SdlPlatform::Open(std::string& error) {
  if (!presenter_.Open(scale_, scaleGiven_, scaling_, scalingGiven_, error)) return false;
  input_.Start();
  presenter_.SetTitle(core_.Title(/*helpKey=*/true));
  if (TextScreenInWindow()) {
    presenter_.SetContent(Presenter::Content::Text);
    // The answers come from standard input only when it is a pipe, a socket
    // or a file: a launcher's /dev/null, or a terminal, leaves them to the
    // window.  Standard output, unless it is a terminal, still receives the
    // whole transcript.
    const bool transcript = isatty(STDOUT_FILENO) == 0;
    console_.Start({.keysTyped = !StandardInputCarriesAnswers(),
                    .transcriptToStdout = transcript,
                    .fatalToStderr = true});
    if (isatty(STDIN_FILENO) != 0) {
      // A terminal's user would otherwise wait there for a question.
      questionsFromTerminal_ = true;
      std::fputs(kQuestionsInWindow, stderr);
    }
    ShowWindow();
  }
  return true;
}

void SdlPlatform::HoldEnding(int exitCode) {
  // Scripted answers end the run at once, as headless runs do.
  if (!TextScreenInWindow() || !console_.Interactive() || X11WindowLost()) return;
  sound_.Set(0);  // the tone log keeps the program's own speaker calls only
  presenter_.SetTitle(EndedTitle(exitCode));
  // Until the window closes: half the frame counter's range on.
  presenter_.ShowNotice(EndedNotice(exitCode),
                        static_cast<uint32_t>(core_.Clock().Frame()) + (1u << 31) - 1);
  input_.AwaitDismissal([this] { Present(); });
}

void SdlPlatform::ShowWindow() {
  input_.DropWaitingKeys();
  presenter_.Show();
  Present();
  input_.Pump();
}

void SdlPlatform::SetVideoMode(uint16_t mode) {
  if (IsTextMode(mode)) {
    RestoreTextMode();
    return;
  }
  input_.ForgetPointer();
  core_.SetGraphics(true);
  presenter_.AllowScreenSaver(false);
  if (!mute_) sound_.Open(core_.Divisor());
  presenter_.SetContent(Presenter::Content::Picture);
  if (TextScreenInWindow()) {
    Present();
    input_.Pump();
    return;
  }
  ShowWindow();
}

void SdlPlatform::RestoreTextMode() {
  core_.SetGraphics(false);
  if (TextScreenInWindow()) {
    presenter_.SetContent(Presenter::Content::Text);
  } else {
    presenter_.Hide();
    presenter_.SetContent(Presenter::Content::Nothing);
  }
  sound_.Close();
  presenter_.SetTitle(core_.Title(/*helpKey=*/true));
  presenter_.AllowScreenSaver(true);
  input_.Pump();
  core_.Keys().DropTyped();
  if (TextScreenInWindow()) {
    // The mode set cleared the screen and homed the cursor.
    TextScreenClear(console_.Screen());
    Present();
  } else {
    Terminal().ClearScreen();
  }
}

}  // namespace

std::unique_ptr<Platform> CreateSdlPlatform(PlatformConfig config, std::string& error) {
  auto platform = std::make_unique<SdlPlatform>(std::move(config));
  if (!platform->Open(error)) return nullptr;
  return platform;
}

}  // namespace fl
