#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/lifecycle.h"
#include "console/terminal.h"
#include "console/text_console.h"
#include "files/gif_recorder.h"
#include "files/tone_log.h"
#include "pc/display.h"
#include "pc/frame_clock.h"
#include "pc/key_buffer.h"
#include "pc/pc_keyboard.h"
#include "pc/text_screen.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/speaker.h"
#include "platform/sdl/text_view.h"
#include "platform/sdl/x11_window.h"
#include "scripts/script_player.h"

namespace fl {

namespace {

constexpr char kProgramName[] = "fractal-landscape";

constexpr int kAudioRate = 48000;
constexpr int kAudioBufferSamples = 192;  // 4 ms: a tone is heard within 10 ms of its call

int64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1000000000 + ts.tv_nsec;
}

void SleepUntilNs(int64_t ns) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(ns / 1000000000);
  ts.tv_nsec = static_cast<long>(ns % 1000000000);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    // A signal (SIGTERM, SIGINT) only sets a flag; the caller looks at it
    // right after this sleep, so there is no need to sleep the rest.
    if (QuitRequested() || BreakRequested()) return;
  }
}

// Video drivers that open nothing anyone can see.
bool IsInvisibleDriver(std::string_view name) {
  return name == "offscreen" || name == "dummy" || name == "evdev";
}

// SDL_VIDEODRIVER may hold a comma-separated list.
bool UserAskedForDriver(std::string_view name) {
  const char* env = std::getenv("SDL_VIDEODRIVER");
  if (env == nullptr) return false;
  std::string_view list(env);
  while (!list.empty()) {
    const size_t comma = list.find(',');
    const std::string_view item = list.substr(0, comma);
    if (item.size() == name.size() &&
        std::equal(item.begin(), item.end(), name.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == b;
        })) {
      return true;
    }
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

// One line, whatever a library put in its message.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Libraries print their own diagnostics while probing for a display or a
// sound device (libwayland without XDG_RUNTIME_DIR, ALSA without a card).
// We report the outcome in one line of our own, so their lines are dropped.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

// An OpenGL renderer whose OpenGL is Mesa's software rasteriser (no GPU).
bool RendersOnCpuThroughGl(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0)
    return false;
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (getString == nullptr) return false;
  constexpr unsigned kGlRenderer = 0x1F01;
  const auto* name = reinterpret_cast<const char*>(getString(kGlRenderer));
  if (name == nullptr) return false;
  const std::string_view n(name);
  return n.find("llvmpipe") != n.npos || n.find("softpipe") != n.npos ||
         n.find("Software Rasterizer") != n.npos || n.find("swrast") != n.npos;
}

// A window title is UTF-8; a typed palette name is whatever bytes were typed.
std::string TitleText(std::string_view bytes) {
  std::string out;
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) {
      out += '?';
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else {  // read as Latin-1
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace

std::string WindowTitle(const ViewInfo* view) {
  std::string title = kProgramName;
  if (view != nullptr) {
    title += " \xE2\x80\x94 granularity " + std::to_string(view->granularity) + ", " +
             TitleText(view->palette) + ", seed " + std::to_string(view->seed);
    if (view->live) title += ", live";
  }
  title += " \xE2\x80\x94 F1: keys";
  return title;
}

namespace {

class SdlPlatform;

// The dialogue on the window's text screen.  Keys come from the window when
// standard input is a terminal, otherwise lines come from standard input as
// before and show as if typed; standard output, unless it is a terminal,
// still receives the whole transcript.
class WindowConsole final : public ConsoleDevice {
 public:
  explicit WindowConsole(SdlPlatform& window) : window_(window) {}
  void Write(std::string_view bytes) override;
  void ClearScreen() override;
  void Notice(std::string_view line) override;
  void ReportFatal(std::string_view report) override;
  bool Interactive() const override { return keysFromWindow_; }
  // A typed Latin-1 letter reaches the line as UTF-8, as from a terminal,
  // so names and the transcript read the same either way.
  bool Utf8() const override { return true; }
  int ReadCode() override;

  void Start();

 private:
  SdlPlatform& window_;
  bool keysFromWindow_ = false;
  bool transcriptToStdout_ = false;
  TypedKeyState typed_;
  uint8_t pending_[2] = {};
  size_t pendingCount_ = 0, pendingNext_ = 0;
};

class SdlPlatform final : public Platform {
 public:
  explicit SdlPlatform(PlatformConfig config)
      : startNs_(MonotonicNs()),
        config_(std::move(config)),
        player_(std::move(config_.script), /*endWhenUsedUp=*/false) {
    scriptKeys_.Reserve(player_.KeyCount());
    player_.Advance(0, scriptKeys_);
  }

  ~SdlPlatform() override {
    StopRecording();
    CloseAudio();
    toneLog_.Close();
    // A window that another client destroyed cannot be destroyed again
    // without an X error, which Xlib would answer with exit code 1 once SDL
    // has put its own handler back; the process is about to end anyway.
    if (X11WindowLost()) return;
    DestroyTextView(textView_);
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  bool Open(std::string& error);

  void SetVideoMode(uint16_t mode) override;
  void RestoreTextMode() override;
  bool InGraphicsMode() const override { return graphics_; }
  void WaitRetrace() override;

  bool KeyAvailable() override;
  uint8_t ReadKey() override;
  bool PeekKey(Keystroke& next) override;
  PicturesDue BeginKeyPoll() override;

  void ToneOn(uint16_t frequency_hz) override;
  void Silence() override;
  void Delay(uint16_t ms) override;

  double NowMs() override { return static_cast<double>(MonotonicNs() - startNs_) / 1e6; }
  void SetViewInfo(const ViewInfo& info) override;
  ConsoleDevice* TextConsole() override { return TextScreenInWindow() ? &console_ : nullptr; }

  // For the window's console.
  TextScreen& Text() { return text_; }
  void ShowText() { Present(); }
  // The next code typed into the window, or -1 when none waits.
  int TakeTypedCode();
  // Keeps the window alive (events, blink) for at most `limitMs`.
  void WaitAtPrompt(int limitMs, bool forWindowEvent);
  int MsToNextBlink() const;

 private:
  static void AudioCallback(void* self, Uint8* stream, int len);
  // The sound device is open only while a picture is shown: its thread
  // wakes every few milliseconds, which a waiting prompt should not pay for.
  void OpenAudio();
  void CloseAudio();

  uint64_t NowWholeMs() const {
    return static_cast<uint64_t>((MonotonicNs() - startNs_) / 1000000);
  }
  int64_t FrameStartNs(int64_t frame) const { return startNs_ + fl::FrameStartNs(frame); }
  int64_t FrameAt(int64_t ns) const { return FrameAtNs(ns - startNs_); }

  // What happens at every frame boundary, also inside long delays: the
  // picture if it changed, the window's events, the script's keys.
  void AtFrame(int64_t frame);
  void ServiceIfFramePassed();
  void Present();
  bool FitTexture(int w, int h);
  void UploadPicture();
  void PumpEvents();
  void OnKeyDown(const SDL_KeyboardEvent& key);
  void OnText(const char* utf8);
  void UpdateTitle();
  KeyBuffer& NextKeySource();
  void ShowWindow();
  // The window shows the console's text screen whenever it is not in the
  // graphics mode, unless the dialogue is on the terminal.
  bool TextScreenInWindow() const { return !config_.terminal; }
  void StopRecording() {
    if (graphics_ && config_.recorder != nullptr)
      config_.recorder->Pause(NowMs(), DisplayMemory, ColourRegisters);
  }

  const int64_t startNs_;
  PlatformConfig config_;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int textureW_ = 0, textureH_ = 0;
  std::vector<uint16_t> columnSource_;
  bool scaleOnCpu_ = false;
  bool originAtBottom_ = false;  // OpenGL and OpenGL ES renderers
  int realW_ = 0, realH_ = 0;    // the window as the X server has it
  bool graphics_ = false;
  bool redraw_ = true;        // exposed, resized, shown: draw even if unchanged
  bool uploadNeeded_ = true;  // the texture does not hold shownPixels_
  uint8_t shownPixels_[kFramebufferSize] = {};
  DacRegister shownColours_[256] = {};
  int64_t lastServicedFrame_ = -1;

  KeyBuffer keys_{15};
  KeyBuffer scriptKeys_{0};
  ScriptPlayer player_;
  KeyBuffer* extendedFrom_ = nullptr;  // the buffer whose 0 was read last
  bool dropText_ = false;
  uint16_t screenshotsDue_ = 0;  // F12 presses since the last key poll
  uint16_t meshesDue_ = 0;       // F11 presses since the last key poll

  ToneLog toneLog_;
  SDL_AudioDeviceID audio_ = 0;
  bool audioFailed_ = false;  // said once; not tried again
  std::unique_ptr<SpeakerStream> speaker_;
  uint32_t divisor_ = 0;  // what the speaker was last told; 0 silent

  ViewInfo view_;
  bool haveView_ = false;

  TextScreen text_;
  TextView textView_;
  bool helpShown_ = false;
  WindowConsole console_{*this};
};

bool SdlPlatform::Open(std::string& error) {
  if (!config_.toneLogPath.empty() && !toneLog_.Open(config_.toneLogPath)) {
    error = "cannot create the tone log " + config_.toneLogPath + ": " + std::strerror(errno);
    return false;
  }

  // Our own handlers make SIGINT the break key and SIGTERM a quit request.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");  // the 70 Hz clock paces us, not the monitor
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_APP_NAME, kProgramName);
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, kProgramName);
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "PC speaker");

  const std::string noWindow = "cannot open a window: ";
  const std::string useHeadless = "; use --headless to run without one";
  const char* display = std::getenv("DISPLAY");
  const std::string where = display == nullptr || *display == '\0'
                                ? std::string("DISPLAY is not set")
                                : "DISPLAY=" + std::string(display);
  {
    QuietStderr quiet;
    // With the events and the timer in the same call SDL keeps the video
    // driver's own reason for a failure.
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
      error = noWindow + OneLine(SDL_GetError()) + " (" + where + ")" + useHeadless;
      return false;
    }
  }
  // SDL falls back to an invisible driver by itself when there is no
  // display; only a user who names one gets it.
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string_view driverName = driver != nullptr ? driver : "";
  if (IsInvisibleDriver(driverName) && !UserAskedForDriver(driverName)) {
    error = noWindow + "no display found (" + where + ")" + useHeadless;
    return false;
  }

  int scale = std::max(1, config_.scale);
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    while (scale > 1 && (kScreenWidth * scale > usable.w || kPictureHeight * scale > usable.h))
      --scale;
  }
  window_ = SDL_CreateWindow(kProgramName, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kScreenWidth * scale, kPictureHeight * scale,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) {
    error = noWindow + OneLine(SDL_GetError()) + useHeadless;
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kScreenWidth, kPictureHeight);
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ != nullptr && std::getenv("SDL_RENDER_DRIVER") == nullptr &&
      RendersOnCpuThroughGl(renderer_)) {
    // OpenGL emulated on the processor costs about five times what plain
    // drawing into the window does; without a GPU the latter is better.
    SDL_DestroyRenderer(renderer_);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = nullptr;
  }
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ == nullptr) {
    error = noWindow + OneLine(SDL_GetError()) + useHeadless;
    return false;
  }
  SDL_RendererInfo info;
  const bool haveInfo = SDL_GetRendererInfo(renderer_, &info) == 0;
  scaleOnCpu_ = haveInfo && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  originAtBottom_ = haveInfo && std::strncmp(info.name, "opengl", 6) == 0;
  if (!FitTexture(kScreenWidth, kScreenHeight)) {
    error = noWindow + OneLine(SDL_GetError()) + useHeadless;
    return false;
  }
  // Only now: an OpenGL renderer replaces the window's X11 window with one
  // of its own.
  GuardX11Window(window_);
  SDL_StartTextInput();
  // The screen saver may run while the prompts wait; a view keeps it off.
  SDL_EnableScreenSaver();

  UpdateTitle();
  TextScreenClear(text_);
  if (TextScreenInWindow()) {
    console_.Start();
    ShowWindow();
  }
  return true;
}

void SdlPlatform::ShowWindow() {
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
  redraw_ = true;
  Present();
  PumpEvents();
}

void SdlPlatform::OpenAudio() {
  std::string problem;
  {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      problem = SDL_GetError();
    } else {
      SDL_AudioSpec want{};
      want.freq = kAudioRate;
      want.format = AUDIO_F32SYS;
      want.channels = 1;
      want.samples = kAudioBufferSamples;
      want.callback = &SdlPlatform::AudioCallback;
      want.userdata = this;
      SDL_AudioSpec have{};
      audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
      if (audio_ == 0) {
        problem = SDL_GetError();
      } else {
        speaker_ = std::make_unique<SpeakerStream>(have.freq);
      }
    }
  }
  if (audio_ == 0) {
    audioFailed_ = true;
    std::fprintf(stderr, "%s: no sound device (%s); running silent\n", kProgramName,
                 OneLine(problem).c_str());
    return;
  }
  // A tone that was left on sounds on.
  if (divisor_ != 0) speaker_->Queue().Push({MonotonicNs(), divisor_});
  SDL_PauseAudioDevice(audio_, 0);
}

void SdlPlatform::CloseAudio() {
  if (audio_ == 0) return;
  // Let a sounding tone fade out rather than be cut off with a click.
  if (divisor_ != 0) speaker_->Queue().Push({MonotonicNs(), 0});
  // A busy machine may keep the sound thread waiting; half a second at most.
  for (int i = 0; i < 250 && !speaker_->Quiet(); ++i) SDL_Delay(2);
  SDL_CloseAudioDevice(audio_);
  audio_ = 0;
  speaker_.reset();
}

void SdlPlatform::AudioCallback(void* self, Uint8* stream, int len) {
  auto* p = static_cast<SdlPlatform*>(self);
  p->speaker_->Fill(reinterpret_cast<float*>(stream), len / static_cast<int>(sizeof(float)),
                    MonotonicNs());
}

void SdlPlatform::SetVideoMode(uint16_t mode) {
  StopRecording();
  graphics_ = !IsTextMode(mode);
  if (!graphics_) {
    RestoreTextMode();
    return;
  }
  if (config_.recorder != nullptr) config_.recorder->Resume(NowMs());
  // Setting a mode clears display memory, so a new view never flashes the
  // last one's picture.
  std::memset(DisplayMemory, 0, sizeof DisplayMemory);
  SDL_DisableScreenSaver();
  if (!config_.mute && audio_ == 0 && !audioFailed_) OpenAudio();
  if (TextScreenInWindow()) {
    redraw_ = true;
    Present();
    PumpEvents();
    return;
  }
  ShowWindow();
}

void SdlPlatform::RestoreTextMode() {
  StopRecording();
  graphics_ = false;
  if (!TextScreenInWindow() && !X11WindowLost()) SDL_HideWindow(window_);
  redraw_ = true;
  CloseAudio();
  // The title names the landscape only while it is on the screen.
  haveView_ = false;
  if (!X11WindowLost()) UpdateTitle();
  SDL_EnableScreenSaver();
  PumpEvents();
  // Keys typed ahead in the window went to the console on the PC, which
  // only edited its line with them; here they are simply gone.
  keys_.Clear();
  if (extendedFrom_ == &keys_) extendedFrom_ = nullptr;
  if (TextScreenInWindow()) {
    // The mode set cleared the screen and homed the cursor.
    TextScreenClear(text_);
    Present();
  } else {
    ConsoleClearScreen();
  }
}

void SdlPlatform::WaitRetrace() {
  const int64_t frame = FrameAt(MonotonicNs()) + 1;
  SleepUntilNs(FrameStartNs(frame));
  AtFrame(frame);
  HonourPendingStops();
}

void SdlPlatform::Delay(uint16_t ms) {
  if (ms == 0) return;
  const int64_t end = MonotonicNs() + int64_t{ms} * 1000000;
  // In frame-sized slices: the window keeps being drawn and answering
  // through an hour of playback.
  for (;;) {
    const int64_t frame = FrameAt(MonotonicNs()) + 1;
    const int64_t boundary = FrameStartNs(frame);
    if (boundary >= end) break;
    SleepUntilNs(boundary);
    AtFrame(frame);
    HonourPendingStops();
  }
  SleepUntilNs(end);
  player_.Advance(NowWholeMs(), scriptKeys_);
  HonourPendingStops();
}

void SdlPlatform::AtFrame(int64_t frame) {
  lastServicedFrame_ = frame;
  if (graphics_ && config_.recorder != nullptr)
    config_.recorder->ShownUntil(NowMs(), DisplayMemory, ColourRegisters);
  Present();
  PumpEvents();
  player_.Advance(NowWholeMs(), scriptKeys_);
}

void SdlPlatform::ServiceIfFramePassed() {
  const int64_t frame = FrameAt(MonotonicNs());
  if (frame > lastServicedFrame_) AtFrame(frame);
}

bool SdlPlatform::KeyAvailable() {
  player_.BeforeKeyCheck();
  ServiceIfFramePassed();
  HonourPendingStops();
  return keys_.Available() || scriptKeys_.Available();
}

KeyBuffer& SdlPlatform::NextKeySource() {
  // An extended key's scan code comes from the buffer that gave its 0.
  if (extendedFrom_ != nullptr && extendedFrom_->Available()) return *extendedFrom_;
  return scriptKeys_.Available() ? scriptKeys_ : keys_;
}

bool SdlPlatform::PeekKey(Keystroke& next) { return NextKeySource().Peek(next); }

uint8_t SdlPlatform::ReadKey() {
  KeyBuffer* from = &NextKeySource();
  const bool secondCode = from == extendedFrom_;
  const uint8_t code = from->Read();
  extendedFrom_ = (!secondCode && code == 0) ? from : nullptr;
  return code;
}

PicturesDue SdlPlatform::BeginKeyPoll() {
  PumpEvents();
  PicturesDue due = player_.BeginKeyPoll(NowWholeMs(), scriptKeys_);
  due.screenshots = screenshotsDue_;
  due.windowMeshes = meshesDue_;
  screenshotsDue_ = 0;
  meshesDue_ = 0;
  return due;
}

void SdlPlatform::ToneOn(uint16_t frequency_hz) {
  if (toneLog_.IsOpen()) toneLog_.ToneAtMs(NowWholeMs(), frequency_hz);
  const uint32_t divisor = TimerDivisor(frequency_hz);
  if (speaker_ != nullptr && divisor != divisor_) speaker_->Queue().Push({MonotonicNs(), divisor});
  divisor_ = divisor;
}

void SdlPlatform::Silence() {
  if (toneLog_.IsOpen()) toneLog_.SilenceAtMs(NowWholeMs());
  if (speaker_ != nullptr && divisor_ != 0) speaker_->Queue().Push({MonotonicNs(), 0});
  divisor_ = 0;
}

void SdlPlatform::SetViewInfo(const ViewInfo& info) {
  view_ = info;
  haveView_ = true;
  UpdateTitle();
}

void SdlPlatform::UpdateTitle() {
  const std::string title = WindowTitle(haveView_ ? &view_ : nullptr);
  // Xlib converts the title by the C library's character type, and in the
  // "C" locale it drops a UTF-8 title's _NET_WM_NAME, the one desktops show.
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = current != nullptr ? current : "C";
  const bool utf8 =
      saved.find("UTF-8") != std::string::npos || saved.find("utf8") != std::string::npos;
  const bool switched = !utf8 && std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
  SDL_SetWindowTitle(window_, title.c_str());
  if (switched) std::setlocale(LC_CTYPE, saved.c_str());
}

bool SdlPlatform::FitTexture(int w, int h) {
  if (texture_ != nullptr && textureW_ == w && textureH_ == h) return true;
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  // The usual format of a window's own pixels, so drawing it is a copy.
  texture_ =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
  if (texture_ == nullptr) return false;
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
  textureW_ = w;
  textureH_ = h;
  // Each texture column shows the framebuffer column under its centre.
  columnSource_.resize(static_cast<size_t>(w));
  for (int x = 0; x < w; ++x) {
    columnSource_[static_cast<size_t>(x)] =
        static_cast<uint16_t>((int64_t{2 * x + 1} * kScreenWidth) / (2 * w));
  }
  uploadNeeded_ = true;
  return true;
}

void SdlPlatform::UploadPicture() {
  uint32_t argb[256];
  for (int i = 0; i < 256; ++i) {
    const DacRegister c = shownColours_[i];
    argb[i] = 0xFF000000u | uint32_t{WidenIntensity(c.r)} << 16 |
              uint32_t{WidenIntensity(c.g)} << 8 | uint32_t{WidenIntensity(c.b)};
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
  auto* base = static_cast<uint8_t*>(pixels);
  const size_t rowBytes = static_cast<size_t>(textureW_) * sizeof(uint32_t);
  int lastSource = -1;
  for (int y = 0; y < textureH_; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(base + static_cast<ptrdiff_t>(y) * pitch);
    const int source = static_cast<int>((int64_t{2 * y + 1} * kScreenHeight) / (2 * textureH_));
    if (source == lastSource) {
      std::memcpy(row, base + static_cast<ptrdiff_t>(y - 1) * pitch, rowBytes);
      continue;
    }
    lastSource = source;
    const uint8_t* src = shownPixels_ + source * kScreenWidth;
    for (int x = 0; x < textureW_; ++x) row[x] = argb[src[columnSource_[static_cast<size_t>(x)]]];
  }
  SDL_UnlockTexture(texture_);
}

void SdlPlatform::Present() {
  if (X11WindowLost()) return;
  if (!graphics_ && !TextScreenInWindow()) return;
  bool changed = false;
  uint32_t frame = 0;
  int realW = 0, realH = 0;
  const bool knowReal = X11WindowSize(realW, realH);
  if (knowReal && (realW != realW_ || realH != realH_)) {
    realW_ = realW;
    realH_ = realH;
    redraw_ = true;
  }
  if (graphics_) {
    changed = std::memcmp(shownPixels_, DisplayMemory, sizeof shownPixels_) != 0 ||
              std::memcmp(shownColours_, ColourRegisters, sizeof shownColours_) != 0;
    if (changed) {
      std::memcpy(shownPixels_, DisplayMemory, sizeof shownPixels_);
      std::memcpy(shownColours_, ColourRegisters, sizeof shownColours_);
      uploadNeeded_ = true;
    }
    changed = changed || uploadNeeded_;
  } else {
    frame = static_cast<uint32_t>(FrameAt(MonotonicNs()));
    changed = TextViewChanged(textView_, text_, frame);
  }
  if (!changed && !redraw_) return;

  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return;
  const int outputW = w, outputH = h;
  int top = 0;
  // The window may not be the size SDL believes (a full-screen request that
  // no window manager carried out): only the part of the drawing inside the
  // real window shows, its top-left corner when SDL draws into the window's
  // own pixels, its bottom-left under OpenGL, whose origin is at the bottom.
  if (knowReal && realW > 0 && realH > 0 && (realW != w || realH != h)) {
    w = std::min(w, realW);
    h = std::min(h, realH);
    if (originAtBottom_) top = outputH - h;
  }
  const PictureArea area = PictureRect(w, h);
  const SDL_Rect dst{area.x, area.y + top, area.w, area.h};
  if (graphics_) {
    // A renderer without a GPU stretches slowly, so it gets the picture at
    // its final size; a GPU gets 320 x 200 and stretches it itself.
    if (!FitTexture(scaleOnCpu_ ? dst.w : kScreenWidth, scaleOnCpu_ ? dst.h : kScreenHeight))
      return;
    if (uploadNeeded_) {
      UploadPicture();
      uploadNeeded_ = false;
    }
  }
  redraw_ = false;
  if (dst.w != outputW || dst.h != outputH || helpShown_) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }
  if (graphics_) {
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
  } else if (!DrawTextView(textView_, renderer_, text_, frame, dst)) {
    return;
  }
  if (helpShown_) DrawHelpView(textView_, renderer_, SDL_Rect{0, top, w, h});
  SDL_RenderPresent(renderer_);
}

void SdlPlatform::PumpEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) {
    switch (e.type) {
      case SDL_QUIT: RequestQuit(); break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE: RequestQuit(); break;
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESTORED: redraw_ = true; break;
          default: break;
        }
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        // The texture's contents may be gone.
        uploadNeeded_ = true;
        ForgetTextView(textView_);
        redraw_ = true;
        break;
      case SDL_SYSWMEVENT: OnSystemWindowEvent(e.syswm.msg); break;
      case SDL_KEYDOWN: OnKeyDown(e.key); break;
      case SDL_TEXTINPUT: OnText(e.text.text); break;
      default: break;
    }
  }
}

void SdlPlatform::OnKeyDown(const SDL_KeyboardEvent& key) {
  // F1 shows the key help over the window, any other key hides it; the keys
  // go on to the program all the same (the key table does nothing on F1).
  const bool modifierOnly = key.keysym.sym == SDLK_LSHIFT || key.keysym.sym == SDLK_RSHIFT ||
                            key.keysym.sym == SDLK_LCTRL || key.keysym.sym == SDLK_RCTRL ||
                            key.keysym.sym == SDLK_LALT || key.keysym.sym == SDLK_RALT ||
                            key.keysym.sym == SDLK_LGUI || key.keysym.sym == SDLK_RGUI ||
                            key.keysym.sym == SDLK_MODE || key.keysym.sym == SDLK_CAPSLOCK;
  if (!modifierOnly && key.repeat == 0) {
    const bool showHelp = key.keysym.sym == SDLK_F1 && !helpShown_;
    if (showHelp != helpShown_) {
      helpShown_ = showHelp;
      redraw_ = true;
    }
  }
  const KeyAction action = TranslateKeyDown(key);
  dropText_ = action.dropText;
  switch (action.kind) {
    case KeyAction::Kind::Key:
      // Saved by the driver at its next key poll, as a script's {snap} is;
      // the text screen has no picture to save.
      if (action.screenshot && graphics_ && screenshotsDue_ < UINT16_MAX) ++screenshotsDue_;
      if (action.meshExport && graphics_ && meshesDue_ < UINT16_MAX) ++meshesDue_;
      keys_.Push(action.key);  // a full buffer drops the key, as the PC's did
      break;
    case KeyAction::Kind::Break: RequestBreak(); break;
    case KeyAction::Kind::ToggleFullscreen: {
      const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
      SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
      redraw_ = true;
      break;
    }
    case KeyAction::Kind::None: break;
  }
}

void SdlPlatform::OnText(const char* utf8) {
  if (dropText_) {
    dropText_ = false;
    return;
  }
  uint8_t codes[sizeof(SDL_TextInputEvent::text)];
  const size_t n = TextToCodes(utf8, codes, sizeof codes);
  for (size_t i = 0; i < n; ++i) keys_.Push({codes[i], 0});
}

int SdlPlatform::TakeTypedCode() {
  if (!keys_.Available()) return -1;
  return keys_.Read();
}

int SdlPlatform::MsToNextBlink() const {
  const int64_t now = MonotonicNs();
  const int64_t half = kCursorBlinkFrames / 2;
  const int64_t next = (FrameAt(now) / half + 1) * half;
  return static_cast<int>((FrameStartNs(next) - now) / 1000000) + 1;
}

// Sleeps until an event arrives (or, for a prompt fed from a pipe, until the
// caller's own wait is over), then handles what came and redraws what
// changed: the cursor blinks, nothing else costs anything while nobody types.
void SdlPlatform::WaitAtPrompt(int limitMs, bool forWindowEvent) {
  if (forWindowEvent) SDL_WaitEventTimeout(nullptr, std::clamp(limitMs, 1, MsToNextBlink()));
  PumpEvents();
  Present();
}

void WindowConsole::Start() {
  keysFromWindow_ = isatty(STDIN_FILENO) != 0;
  transcriptToStdout_ = isatty(STDOUT_FILENO) == 0;
  typed_ = TypedKeyState{};
  pendingCount_ = pendingNext_ = 0;
}

void WindowConsole::Write(std::string_view bytes) {
  if (transcriptToStdout_) Terminal().Write(bytes);
  TextConsoleWrite(window_.Text(), bytes);
  window_.ShowText();
}

void WindowConsole::Notice(std::string_view line) {
  TextConsoleNotice(window_.Text(), line);
  window_.ShowText();
}

// The window closes as the program ends, so a report that no transcript
// carries goes to standard error as well.
void WindowConsole::ReportFatal(std::string_view report) {
  Write(report);
  if (!transcriptToStdout_) {
    std::fprintf(stderr, "%s: %.*s", kProgramName, static_cast<int>(report.size()), report.data());
    std::fflush(stderr);
  }
}

void WindowConsole::ClearScreen() {
  TextScreenClear(window_.Text());
  window_.ShowText();
}

// Interactive: PC key codes from the window.  Otherwise: the bytes of
// standard input.  Either way the window is served while nothing comes, and
// a break or quit (Ctrl+C, the window closed) ends the wait.
int WindowConsole::ReadCode() {
  if (pendingNext_ < pendingCount_) return pending_[pendingNext_++];
  // Waits end at the next blink at the latest; a signal (SIGTERM, SIGINT)
  // cuts them short.
  constexpr int kMaxWaitMs = 250;
  for (;;) {
    HonourPendingStops();
    if (keysFromWindow_) {
      const int c = window_.TakeTypedCode();
      if (c >= 0) {
        pendingCount_ = TypedKeyBytes(typed_, static_cast<uint8_t>(c), pending_);
        pendingNext_ = 1;
        return pending_[0];
      }
      window_.WaitAtPrompt(kMaxWaitMs, true);
    } else {
      // Keys typed into the window have no line to go to.
      while (window_.TakeTypedCode() >= 0) {
      }
      const int c = Terminal().ReadPipedByte(0);
      if (c != kNothingYet) return c;
      // While the pipe is waited on, the window's events wait for the blink.
      window_.WaitAtPrompt(0, false);
      const int later = Terminal().ReadPipedByte(std::min(kMaxWaitMs, window_.MsToNextBlink()));
      if (later != kNothingYet) return later;
    }
  }
}

}  // namespace

std::unique_ptr<Platform> CreateSdlPlatform(PlatformConfig config, std::string& error) {
  auto platform = std::make_unique<SdlPlatform>(std::move(config));
  if (!platform->Open(error)) return nullptr;
  return platform;
}

}  // namespace fl
