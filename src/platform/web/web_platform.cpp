#include "platform/web/web_platform.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstring>
#include <string>

#include "platform/key_buffer.h"
#include "platform/lifecycle.h"
#include "platform/speaker_timer.h"
#include "platform/web/page_calls.h"
#include "platform/web/web_keys.h"

namespace fl {

namespace {

// Mode 0x13 refreshes at 25.175 MHz / (800 * 449): the clock counts ticks of
// 1 / 25175 ms, so frame boundaries are whole numbers of ticks and never
// drift however long the page runs.
constexpr double kTicksPerMs = 25175.0;
constexpr double kTicksPerFrame = 800.0 * 449.0;

bool IsTextMode(uint16_t mode) {
  const unsigned m = mode & 0xFFu;
  return m <= 3 || m == 7;
}

uint8_t Widen(uint8_t six) { return static_cast<uint8_t>(((six & 63) << 2) | ((six & 63) >> 4)); }

class WebPlatform final : public Platform {
 public:
  explicit WebPlatform(WebConfig config) : config_(config), startMs_(emscripten_get_now()) {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &WebPlatform::OnKeyDown);
    fl_page_mode(0);
  }

  ~WebPlatform() override {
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
    fl_page_mode(0);
    Present(true);
  }

  bool InGraphicsMode() const override { return graphics_; }

  void WaitRetrace() override {
    SleepUntilTicks((std::floor(NowTicks() / kTicksPerFrame) + 1.0) * kTicksPerFrame);
    AtFrame();
  }

  void Delay(uint16_t ms) override {
    if (ms == 0) return;
    const double end = NowTicks() + ms * kTicksPerMs;
    // Frame by frame, so the picture and the keys stay live through an hour
    // of playback.
    for (;;) {
      const double boundary = (std::floor(NowTicks() / kTicksPerFrame) + 1.0) * kTicksPerFrame;
      if (boundary >= end) break;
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
  KeyPollEvents BeginKeyPoll() override {
    HonourPendingStops();
    return {};
  }

  void ToneOn(uint16_t frequency_hz) override {
    const uint32_t divisor = TimerDivisor(frequency_hz);
    if (config_.mute || divisor == divisor_) return;
    divisor_ = divisor;
    fl_page_tone(static_cast<double>(kTimerHz) / divisor);
  }

  void Silence() override {
    if (config_.mute || divisor_ == 0) return;
    divisor_ = 0;
    fl_page_silence();
  }

  double NowMs() override { return emscripten_get_now() - startMs_; }

  void SetViewInfo(const ViewInfo& info) override {
    const std::string text = "granularity " + std::to_string(info.granularity) + ", " + LatinToUtf8(info.palette) +
                             ", seed " + std::to_string(info.seed);
    fl_page_view_info(text.c_str());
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
    // Inside the key's own event, where the browser allows sound to start.
    fl_page_audio_unlock();
    if (action.kind == WebKeyAction::Kind::Break) {
      RequestBreak();
    } else {
      keys_.Push(action.key);  // a full buffer drops the key, as the PC's did
    }
    return true;
  }

  // A typed palette name is whatever bytes were typed: Latin-1 codes.
  static std::string LatinToUtf8(const std::string& bytes) {
    std::string out;
    for (const char ch : bytes) {
      const auto c = static_cast<unsigned char>(ch);
      if (c < 0x20 || c == 0x7F) {
        out += '?';
      } else if (c < 0x80) {
        out += static_cast<char>(c);
      } else {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    return out;
  }

  double NowTicks() const { return (emscripten_get_now() - startMs_) * kTicksPerMs; }

  // The browser's timers run the page meanwhile: its key events, its drawing.
  void SleepUntilTicks(double ticks) {
    for (;;) {
      const double remainingMs = (ticks - NowTicks()) / kTicksPerMs;
      if (remainingMs <= 0.0) return;
      emscripten_sleep(static_cast<unsigned>(std::ceil(remainingMs)));
    }
  }

  void AtFrame() {
    Present(false);
    HonourPendingStops();
  }

  void Present(bool force) {
    if (graphics_) {
      const bool changed = std::memcmp(shownPixels_, DisplayMemory, sizeof shownPixels_) != 0 ||
                           std::memcmp(shownColours_, ColourRegisters, sizeof shownColours_) != 0;
      if (!changed && !force && shownGraphics_) return;
      std::memcpy(shownPixels_, DisplayMemory, sizeof shownPixels_);
      std::memcpy(shownColours_, ColourRegisters, sizeof shownColours_);
      uint32_t rgba[256];
      for (int i = 0; i < 256; ++i) {
        const DacRegister c = shownColours_[i];
        const uint8_t bytes[4] = {Widen(c.r), Widen(c.g), Widen(c.b), 255};
        std::memcpy(&rgba[i], bytes, 4);
      }
      auto* out = reinterpret_cast<uint32_t*>(rgba_);
      for (int i = 0; i < kFramebufferSize; ++i) out[i] = rgba[shownPixels_[i]];
      fl_page_present(rgba_, kScreenWidth, kScreenHeight);
      shownGraphics_ = true;
      return;
    }
    shownGraphics_ = false;
  }

  WebConfig config_;
  const double startMs_;
  bool graphics_ = false;
  bool shownGraphics_ = false;
  uint8_t shownPixels_[kFramebufferSize] = {};
  DacRegister shownColours_[256] = {};
  uint8_t rgba_[kFramebufferSize * 4] = {};
  KeyBuffer keys_{15};
  uint32_t divisor_ = 0;  // what the page was last told; 0 silent
};

}  // namespace

std::unique_ptr<Platform> CreateWebPlatform(WebConfig config) { return std::make_unique<WebPlatform>(config); }

}  // namespace fl
