#include "platform/web/web_platform.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/lifecycle.h"
#include "pc/display.h"
#include "pc/frame_clock.h"
#include "pc/speaker_timer.h"
#include "pc/text_screen.h"
#include "platform/machine_core.h"
#include "platform/screen_console.h"
#include "platform/shown_screen.h"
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

class WebPlatform final : public Platform {
 public:
  explicit WebPlatform(PlatformConfig config)
      : mute_(config.mute),
        startMs_(emscripten_get_now()),
        core_(config, MachineCore::Run::Interactive,
              {[this] { return NowTicks(); }, [this](int64_t ticks) { SleepUntilTicks(ticks); },
               [this] { Present(false); }}),
        // Written text is shown at the next wait, which comes soon enough.
        console_(core_, {[] {},
                         [this](int ms) {
                           Present(false);  // what was written before the wait
                           if (ms > 0) fl_page_wait(static_cast<unsigned>(ms));
                           Present(false);
                         }}),
        rgba_(static_cast<size_t>(
            std::max(kFramebufferSize,
                     TextScreenPixelWidth(BuiltInFont()) * TextScreenPixelHeight(BuiltInFont())))) {
    console_.Start({});
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE,
                                    &WebPlatform::OnKeyDown);
    fl_page_mode(0);
    ShowViewText();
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
    core_.SetGraphics(true);
    fl_page_mode(1);
    Present(true);
  }

  void RestoreTextMode() override {
    core_.SetGraphics(false);
    core_.Keys().DropTyped();
    ConsoleClearScreen();
    fl_page_mode(0);
    ShowViewText();
    Present(true);
  }

  bool InGraphicsMode() const override { return core_.Graphics(); }
  void WaitRetrace() override { core_.WaitRetrace(); }
  void Delay(uint16_t ms) override { core_.Delay(ms); }

  bool KeyAvailable() override { return core_.KeyAvailable(); }
  uint8_t ReadKey() override { return core_.ReadKey(); }
  bool PeekKey(Keystroke& next) override { return core_.PeekKey(next); }
  PicturesDue BeginKeyPoll() override { return core_.BeginKeyPoll(); }

  void ToneOn(uint16_t frequency_hz) override {
    if (core_.ToneOn(frequency_hz) && !mute_)
      fl_page_tone(static_cast<double>(kTimerHz) / core_.Divisor());
  }

  void Silence() override {
    if (core_.Silence() && !mute_) fl_page_silence();
  }

  double NowMs() override { return core_.NowMs(); }

  void SetViewInfo(const ViewInfo& info) override {
    core_.ShowView(info);
    ShowViewText();
  }

  ConsoleDevice* TextConsole() override { return &console_; }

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
      core_.Keys().Type(action.key);  // a full buffer drops the key, as the PC's did
    }
    fl_page_key_taken();
    return true;
  }

  // The page has no key help: its keys are on the line below the screen.
  void ShowViewText() {
    fl_page_view(core_.Title(/*helpKey=*/false).c_str(), core_.ViewLineText().c_str(),
                 core_.ViewLinkShown().c_str());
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

  void Present(bool force) {
    if (core_.Graphics()) {
      PresentPicture(force);
    } else {
      PresentText(force);
    }
  }

  void PresentPicture(bool force) {
    const bool changed = shownPicture_.TakeChanges();
    if (!changed && !force && canvas_ == Canvas::Picture) return;
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i) {
      const DacRegister c = shownPicture_.colours[i];
      colours[i] = PackRgba(WidenIntensity(c.r), WidenIntensity(c.g), WidenIntensity(c.b));
    }
    for (int i = 0; i < kFramebufferSize; ++i)
      rgba_[static_cast<size_t>(i)] = colours[shownPicture_.pixels[i]];
    fl_page_present(reinterpret_cast<const uint8_t*>(rgba_.data()), kScreenWidth, kScreenHeight);
    canvas_ = Canvas::Picture;
  }

  void PresentText(bool force) {
    const auto frame = static_cast<uint32_t>(core_.Clock().Frame());
    const TextScreen& screen = console_.Screen();
    const TextRedraw redraw =
        force || canvas_ != Canvas::Text ? TextRedraw::Whole : shownText_.Needed(screen, frame);
    if (redraw == TextRedraw::Nothing) return;
    const Font& font = BuiltInFont();
    const int w = TextScreenPixelWidth(font);
    const int h = TextScreenPixelHeight(font);
    uint32_t colours[16];
    for (int i = 0; i < 16; ++i)
      colours[i] = PackRgba(kTextColours[i].r, kTextColours[i].g, kTextColours[i].b);
    const auto* pixels = reinterpret_cast<const uint8_t*>(rgba_.data());
    if (redraw == TextRedraw::CursorCell) {
      RenderTextCell(screen, font, frame, colours, rgba_.data(), static_cast<size_t>(w),
                     screen.cursorRow, screen.cursorColumn);
      const int cellW = TextCellWidth(font);
      fl_page_present_rect(pixels, w, h, screen.cursorColumn * cellW,
                           screen.cursorRow * font.height, cellW, font.height);
    } else {
      RenderTextScreen(screen, font, frame, colours, rgba_.data(), static_cast<size_t>(w));
      fl_page_present(pixels, w, h);
    }
    shownText_.Drawn(screen, frame);
    canvas_ = Canvas::Text;
  }

  const bool mute_;
  const double startMs_;
  MachineCore core_;
  ScreenConsole console_;

  std::vector<uint32_t> rgba_;  // what goes to the canvas, either screen
  enum class Canvas : uint8_t { Nothing, Text, Picture };
  Canvas canvas_ = Canvas::Nothing;
  ShownPicture shownPicture_;
  ShownText shownText_;
};

}  // namespace

std::unique_ptr<Platform> CreateWebPlatform(PlatformConfig config) {
  return std::make_unique<WebPlatform>(std::move(config));
}

}  // namespace fl
