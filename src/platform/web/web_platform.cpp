#include "platform/web/web_platform.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "console/console.h"
#include "console/console_device.h"
#include "console/lifecycle.h"
#include "console/text_console.h"
#include "pc/display.h"
#include "pc/frame_clock.h"
#include "pc/key_buffer.h"
#include "pc/speaker_timer.h"
#include "pc/text_screen.h"
#include "platform/web/page_calls.h"
#include "platform/web/web_keys.h"

namespace fl {

namespace {

uint32_t PackRgba(uint8_t r, uint8_t g, uint8_t b) {
  const uint8_t bytes[4] = {r, g, b, 255};
  uint32_t packed;
  std::memcpy(&packed, bytes, 4);
  return packed;
}

class WebPlatform;

// The dialogue on the page's text screen, with the keys typed on the page.
class WebConsole final : public ConsoleDevice {
 public:
  explicit WebConsole(WebPlatform& page) : page_(page) {}
  void Write(std::string_view bytes) override;
  void ClearScreen() override;
  void Notice(std::string_view line) override;
  bool Interactive() const override { return true; }
  // A typed Latin-1 letter reaches the line as UTF-8, as from a terminal.
  bool Utf8() const override { return true; }
  int ReadCode() override;

 private:
  WebPlatform& page_;
  TypedKeyState typed_;
  uint8_t pending_[2] = {};
  size_t pendingCount_ = 0, pendingNext_ = 0;
};

class WebPlatform final : public Platform {
 public:
  explicit WebPlatform(const PlatformConfig& config)
      : mute_(config.mute),
        startMs_(emscripten_get_now()),
        rgba_(static_cast<size_t>(
            std::max(kFramebufferSize,
                     TextScreenPixelWidth(BuiltInFont()) * TextScreenPixelHeight(BuiltInFont())))) {
    TextScreenClear(screen_);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE,
                                    &WebPlatform::OnKeyDown);
    fl_page_mode(0);
    Present(true);
  }

  ~WebPlatform() override {
    // The last words (a runtime error, "^C") stay on the page.
    Present(false);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    fl_page_silence();
  }

  void SetVideoMode(uint16_t mode) override {
    if (IsTextMode(mode)) {
      RestoreTextMode();
      return;
    }
    graphics_ = true;
    // Setting a mode clears display memory, so a new view never flashes the
    // last one's picture.
    std::memset(DisplayMemory, 0, sizeof DisplayMemory);
    fl_page_mode(1);
    Present(true);
  }

  void RestoreTextMode() override {
    graphics_ = false;
    // Keys typed ahead in the view went to the console on the PC, which
    // only edited its line with them; here they are gone.
    keys_.Clear();
    ConsoleClearScreen();
    fl_page_mode(0);
    Present(true);
  }

  bool InGraphicsMode() const override { return graphics_; }

  void WaitRetrace() override {
    SleepUntilTicks(NextFrameTicks(NowTicks()));
    AtFrame();
  }

  void Delay(uint16_t ms) override {
    if (ms == 0) return;
    const int64_t end = NowTicks() + int64_t{ms} * kTicksPerMs;
    // Frame by frame, so the picture and the keys stay live through an hour
    // of playback.
    for (int64_t boundary = NextFrameTicks(NowTicks()); boundary < end;
         boundary = NextFrameTicks(NowTicks())) {
      SleepUntilTicks(boundary);
      AtFrame();
    }
    SleepUntilTicks(end);
    HonourPendingStops();
  }

  bool KeyAvailable() override {
    HonourPendingStops();
    return keys_.Available();
  }
  uint8_t ReadKey() override { return keys_.Read(); }
  bool PeekKey(Keystroke& next) override { return keys_.Peek(next); }
  PicturesDue BeginKeyPoll() override {
    HonourPendingStops();
    return {};
  }

  void ToneOn(uint16_t frequency_hz) override {
    const uint32_t divisor = TimerDivisor(frequency_hz);
    if (mute_ || divisor == divisor_) return;
    divisor_ = divisor;
    fl_page_tone(static_cast<double>(kTimerHz) / divisor);
  }

  void Silence() override {
    if (mute_ || divisor_ == 0) return;
    divisor_ = 0;
    fl_page_silence();
  }

  double NowMs() override { return emscripten_get_now() - startMs_; }

  void SetViewInfo(const ViewInfo& info) override {
    fl_page_view_info(info.granularity, reinterpret_cast<const uint8_t*>(info.palette.data()),
                      static_cast<int>(info.palette.size()), static_cast<double>(info.seed),
                      info.live ? 1 : 0);
  }

  ConsoleDevice* TextConsole() override { return &console_; }

  TextScreen& Text() { return screen_; }
  // The next code typed on the page, or -1 when none has come.
  int TakeTypedCode() { return keys_.Available() ? keys_.Read() : -1; }
  // Waits for a key, but no longer than until the cursor's or the text's
  // blink next changes, so the page sleeps through the frames in between.
  void WaitAtPrompt() {
    Present(false);  // what was written before the wait
    const int64_t now = NowTicks();
    const int64_t frame = now / kTicksPerFrame;
    int64_t next = frame + 1;
    const auto same = [&](int64_t f) {
      const auto a = static_cast<uint32_t>(frame), b = static_cast<uint32_t>(f);
      return TextCursorShown(a) == TextCursorShown(b) && TextBlinkShown(a) == TextBlinkShown(b);
    };
    while (next - frame < kTextBlinkFrames && same(next)) ++next;
    const int64_t remaining = next * kTicksPerFrame - now;
    fl_page_wait(static_cast<unsigned>((remaining + kTicksPerMs - 1) / kTicksPerMs));
    AtFrame();
  }

 private:
  static EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* e, void* self) {
    return static_cast<WebPlatform*>(self)->KeyDown(*e) ? EM_TRUE : EM_FALSE;
  }

  bool KeyDown(const EmscriptenKeyboardEvent& e) {
    DomKeyDown key;
    key.key = e.key;
    key.code = e.code;
    key.shift = e.shiftKey;
    key.ctrl = e.ctrlKey;
    key.alt = e.altKey;
    key.meta = e.metaKey;
    const WebKeyAction action = TranslateDomKeyDown(key);
    if (action.kind == WebKeyAction::Kind::None) return false;
    // Inside the key's own event, where the browser lets sound start.
    fl_page_audio_unlock();
    if (action.kind == WebKeyAction::Kind::Break) {
      RequestBreak();
    } else {
      keys_.Push(action.key);  // a full buffer drops the key, as the PC's did
    }
    fl_page_key_taken();
    return true;
  }

  int64_t NowTicks() const {
    return static_cast<int64_t>((emscripten_get_now() - startMs_) *
                                static_cast<double>(kTicksPerMs));
  }

  // The browser runs the page meanwhile: its key events, its drawing.
  void SleepUntilTicks(int64_t ticks) {
    for (;;) {
      const int64_t remaining = ticks - NowTicks();
      if (remaining <= 0) return;
      emscripten_sleep(static_cast<unsigned>((remaining + kTicksPerMs - 1) / kTicksPerMs));
    }
  }

  void AtFrame() {
    Present(false);
    HonourPendingStops();
  }

  void Present(bool force) {
    if (graphics_) {
      PresentPicture(force);
    } else {
      PresentText(force);
    }
  }

  void PresentPicture(bool force) {
    const bool changed = std::memcmp(shownPixels_, DisplayMemory, sizeof shownPixels_) != 0 ||
                         std::memcmp(shownColours_, ColourRegisters, sizeof shownColours_) != 0;
    if (!changed && !force && !textShown_) return;
    std::memcpy(shownPixels_, DisplayMemory, sizeof shownPixels_);
    std::memcpy(shownColours_, ColourRegisters, sizeof shownColours_);
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i) {
      const DacRegister c = shownColours_[i];
      colours[i] = PackRgba(WidenIntensity(c.r), WidenIntensity(c.g), WidenIntensity(c.b));
    }
    for (int i = 0; i < kFramebufferSize; ++i)
      rgba_[static_cast<size_t>(i)] = colours[shownPixels_[i]];
    fl_page_present(reinterpret_cast<const uint8_t*>(rgba_.data()), kScreenWidth, kScreenHeight);
    textShown_ = false;
  }

  void PresentText(bool force) {
    const auto frame = static_cast<uint32_t>(NowTicks() / kTicksPerFrame);
    const bool cursor = TextCursorShown(frame);
    const bool blink = TextBlinkShown(frame);
    const bool same = textShown_ && shownRevision_ == screen_.revision && shownBlink_ == blink;
    if (!force && same && shownCursor_ == cursor) return;
    const Font& font = BuiltInFont();
    const int w = TextScreenPixelWidth(font);
    const int h = TextScreenPixelHeight(font);
    uint32_t colours[16];
    for (int i = 0; i < 16; ++i)
      colours[i] = PackRgba(kTextColours[i].r, kTextColours[i].g, kTextColours[i].b);
    const auto* pixels = reinterpret_cast<const uint8_t*>(rgba_.data());
    if (!force && same && screen_.cursorRow < kTextRows && screen_.cursorColumn < kTextColumns) {
      // Only the cursor blinked: its cell alone.
      RenderTextCell(screen_, font, frame, colours, rgba_.data(), static_cast<size_t>(w),
                     screen_.cursorRow, screen_.cursorColumn);
      const int cellW = TextCellWidth(font);
      fl_page_present_rect(pixels, w, h, screen_.cursorColumn * cellW,
                           screen_.cursorRow * font.height, cellW, font.height);
    } else {
      RenderTextScreen(screen_, font, frame, colours, rgba_.data(), static_cast<size_t>(w));
      fl_page_present(pixels, w, h);
    }
    textShown_ = true;
    shownRevision_ = screen_.revision;
    shownCursor_ = cursor;
    shownBlink_ = blink;
  }

  const bool mute_;
  const double startMs_;
  bool graphics_ = false;

  uint8_t shownPixels_[kFramebufferSize] = {};
  DacRegister shownColours_[256] = {};
  std::vector<uint32_t> rgba_;  // what goes to the canvas, either screen

  TextScreen screen_;
  bool textShown_ = false;
  uint32_t shownRevision_ = 0;
  bool shownCursor_ = false;
  bool shownBlink_ = false;

  KeyBuffer keys_{15};
  WebConsole console_{*this};

  uint32_t divisor_ = 0;  // what the page was last told; 0 silent
};

void WebConsole::Write(std::string_view bytes) { TextConsoleWrite(page_.Text(), bytes); }

void WebConsole::ClearScreen() { TextScreenClear(page_.Text()); }

void WebConsole::Notice(std::string_view line) { TextConsoleNotice(page_.Text(), line); }

// The page is served (drawn, its keys taken) frame by frame while nothing
// is typed; a break (Ctrl+C) ends the wait.
int WebConsole::ReadCode() {
  if (pendingNext_ < pendingCount_) return pending_[pendingNext_++];
  for (;;) {
    HonourPendingStops();
    const int c = page_.TakeTypedCode();
    if (c >= 0) {
      pendingCount_ = TypedKeyBytes(typed_, static_cast<uint8_t>(c), pending_);
      pendingNext_ = 1;
      return pending_[0];
    }
    page_.WaitAtPrompt();
  }
}

}  // namespace

std::unique_ptr<Platform> CreateWebPlatform(const PlatformConfig& config) {
  return std::make_unique<WebPlatform>(config);
}

}  // namespace fl
