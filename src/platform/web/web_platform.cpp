#include "platform/web/web_platform.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/lifecycle.h"
#include "files/gif_recorder.h"
#include "pc/display.h"
#include "pc/frame_clock.h"
#include "pc/speaker_timer.h"
#include "pc/text_screen.h"
#include "pc/utf8.h"
#include "platform/machine_core.h"
#include "platform/screen_console.h"
#include "platform/screen_presentation.h"
#include "platform/shown_screen.h"
#include "platform/web/page_calls.h"
#include "platform/web/web_keys.h"

namespace fl {

namespace {

// The page's clock stands still while the page is hidden, so the run goes
// on where it was when it shows again.
int64_t PageTicksSince(double startMs) {
  return static_cast<int64_t>((fl_page_clock_ms() - startMs) * static_cast<double>(kTicksPerMs));
}

// The most taps of one pixel on either axis that the page's shader takes
// (page.js kMostTaps): an area 1/60 of the screen's size or larger.
constexpr int kPageMostTaps = 64;

uint32_t PackRgba(uint8_t r, uint8_t g, uint8_t b) {
  const uint8_t bytes[4] = {r, g, b, 255};
  uint32_t packed;
  std::memcpy(&packed, bytes, 4);
  return packed;
}

class WebPlatform;
// The page's calls (below) reach the one back end while it lives.
WebPlatform* gWebPlatform = nullptr;

class WebPlatform final : public CoreBackEnd {
 public:
  explicit WebPlatform(PlatformConfig config) : WebPlatform(config, fl_page_clock_ms()) {}

  ~WebPlatform() override {
    // The last words (a runtime error, "^C") stay on the page, and in its
    // copy of the screen, which it cannot ask for once the run is over.
    Present(false);
    FillScreenCanvas();
    Record(false);  // a recording ends with its run
    gWebPlatform = nullptr;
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
    console_.ClearScreen();
    fl_page_mode(0);
    ShowViewText();
    Present(true);
  }

  void SetViewInfo(const ViewInfo& info) override {
    core_.ShowView(info);
    ShowViewText();
  }

  ConsoleDevice* TextConsole() override { return &console_; }

  TurnSteps TakeTurn() override {
    if (inputNext_ < input_.size()) return {};  // the page's text came first
    return core_.TakeTurn();
  }

  // A key pressed on the page (its keyboard, or one of its buttons); false
  // when the program does not act on it where it stands, which leaves it
  // to the browser.
  bool KeyDown(const DomKeyDown& key) {
    const WebKeyAction action = TranslateDomKeyDown(key);
    if (action.kind == WebKeyAction::Kind::None) return false;
    if (action.kind == WebKeyAction::Kind::Key &&
        !ProgramActsOn(action.key, core_.Graphics() ? KeyPlace::View : KeyPlace::Question))
      return false;
    // Inside the key's own event, where the browser lets sound start.
    fl_page_audio_unlock();
    if (action.kind == WebKeyAction::Kind::Break) {
      RequestBreak();
    } else if (inputNext_ < input_.size()) {
      input_.push_back(action.key);  // after the text that waits
      TypeWaitingInput();
    } else {
      core_.Keys().Type(action.key);  // a full buffer drops the key, as the PC's did
    }
    fl_page_key_taken();
    return true;
  }

  // Text that came without key presses (a phone's keyboard, a palette's
  // name tapped): every character reaches the line, however fast it came.
  void TypeText(std::string_view utf8) {
    for (const char c : Utf8ToTextCodes(utf8))
      input_.push_back(Keystroke{c == '\n' ? uint8_t{13} : static_cast<uint8_t>(c), 0});
    TypeWaitingInput();
    fl_page_key_taken();
  }

  // A drag, and the page's turning buttons: steps drawn at the next key
  // poll that finds no key, as one picture however many came.  No wait is
  // woken: the view loop's waits last to their frame whatever comes.
  void Drag(double dx, double dy) {
    if (core_.Graphics()) core_.Turning().Move(dx, dy);
  }

  void DragEnded() { core_.Turning().Release(); }

  void Turn(const TurnSteps& steps) {
    if (core_.Graphics()) core_.Turning().Add(steps);
  }

  // The monitor's canvas is w x h device pixels; the screen is shown in it
  // by `scaling`.  A monitor that filters the screen itself (WebGL) takes
  // textures up to `textureLimit` pixels across; 0 for one that does not.
  void SetMonitor(int w, int h, Scaling scaling, int textureLimit) {
    monitorW_ = std::max(w, 0);
    monitorH_ = std::max(h, 0);
    scaling_ = scaling;
    textureLimit_ = std::max(textureLimit, 0);
    planSent_ = false;  // a new monitor has none of it
    Present(true);
  }

  // The page's own copy of the screen (its 320 x 200 or 720 x 400 canvas),
  // which a monitor that filters the screen itself leaves to be filled when
  // something reads it: a video recording, the tests.
  void FillScreenCanvas() {
    if (canvas_ == Canvas::Picture) {
      ColoursToRgba();
      for (int i = 0; i < kFramebufferSize; ++i)
        rgba_[static_cast<size_t>(i)] = colourRgba_[shownPicture_.pixels[i]];
      fl_page_present(reinterpret_cast<const uint8_t*>(rgba_.data()), kScreenWidth, kScreenHeight);
    } else if (canvas_ == Canvas::Text) {
      const Font& font = BuiltInFont();
      fl_page_present(reinterpret_cast<const uint8_t*>(rgba_.data()), TextScreenPixelWidth(font),
                      TextScreenPixelHeight(font));
    }
  }

  // ---- The page's files: "Save picture", "Save models", "Record" ----

  // As F12 and F11 in a window: written by the driver at its next key
  // poll, so only while a view is shown.
  bool AskForPicture() {
    if (!core_.Graphics()) return false;
    core_.Keys().AskForScreenshot();
    fl_page_key_taken();
    return true;
  }

  bool AskForModels() {
    if (!core_.Graphics()) return false;
    core_.Keys().AskForMeshes();
    fl_page_key_taken();
    return true;
  }

  // The model files, written into the program's file system, go to the page.
  void Saved(const std::string& path) override { fl_page_offer_file(path.c_str()); }

  // Starts or stops the recording of the graphics screen, as --record
  // records it, from now on; stopping gives the page the file.  The
  // recordings are numbered over the page's runs.
  void Record(bool on) {
    if (on == (recorder_ != nullptr)) return;
    if (on) {
      static unsigned recordings = 0;
      char name[32];
      std::snprintf(name, sizeof name, "recording-%03u.gif", ++recordings);
      std::string error;
      recorder_ = GifRecorder::Create(name, error);
      core_.SetRecorder(recorder_.get());
      return;
    }
    core_.SetRecorder(nullptr);
    std::string error;
    recorder_->Finish(error);
    recorder_.reset();
  }

  // The page's "Save large picture": the view drawn at width x height at
  // the next key poll, as F10 asks in a window.  False where there is no
  // view to draw, or too many wait.
  bool AskForLargePicture(int width, int height) {
    if (!core_.Graphics() || width < 1 || height < 1 || width > UINT16_MAX || height > UINT16_MAX)
      return false;
    if (!core_.Keys().AskForLargePicture(
            {static_cast<uint16_t>(width), static_cast<uint16_t>(height)}))
      return false;
    fl_page_key_taken();  // a wait for a key ends: the poll comes soon
    return true;
  }

 private:
  // The page's text goes into the keyboard buffer as room comes.
  void TypeWaitingInput() {
    while (inputNext_ < input_.size() && core_.Keys().Type(input_[inputNext_])) ++inputNext_;
    if (inputNext_ < input_.size()) return;
    input_.clear();
    inputNext_ = 0;
  }

  // The page has no key help: its keys are on the line below the screen.
  void ShowViewText() {
    fl_page_view(core_.Title(/*helpKey=*/false).c_str(), core_.ViewLineText().c_str(),
                 core_.ViewLinkShown().c_str());
  }

  int64_t NowTicks() const { return PageTicksSince(startMs_); }

  void Sound(uint32_t divisor) override {
    if (mute_) return;
    if (divisor == 0) {
      fl_page_silence();
    } else {
      fl_page_tone(static_cast<double>(kTimerHz) / divisor);
    }
  }

  // The browser runs the page meanwhile: its key events, its drawing.  A
  // hidden page's waits last until it shows again.
  void SleepUntilTicks(int64_t ticks) {
    for (;;) {
      const int64_t remaining = ticks - NowTicks();
      if (remaining <= 0) return;
      fl_page_wait(static_cast<unsigned>((remaining + kTicksPerMs - 1) / kTicksPerMs));
    }
  }

  // The text screen's lines for the page's own copy that assistive
  // technology reads, sent when a character changed (not for the blink).
  void MirrorText(const TextScreen& screen) {
    if (mirroredRevision_ == screen.revision && mirrored_) return;
    mirrored_ = true;
    mirroredRevision_ = screen.revision;
    std::string text;
    for (int row = 0; row < kTextRows; ++row) {
      std::string line;
      for (const TextCell& cell : screen.cells[row]) {
        const uint8_t c = cell.code;
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
          line += ' ';
        } else {
          AppendLatin1AsUtf8(line, c);
        }
      }
      line.erase(line.find_last_not_of(' ') + 1);
      if (row > 0) text += '\n';
      text += line;
    }
    fl_page_text(text.c_str(), screen.cursorRow, screen.cursorColumn);
  }

  void Present(bool force) {
    if (core_.Graphics()) {
      PresentPicture(force);
    } else {
      PresentText(force);
    }
  }

  void ColoursToRgba() {
    for (int i = 0; i < 256; ++i) {
      const DacRegister c = shownPicture_.colours[i];
      colourRgba_[i] = PackRgba(WidenIntensity(c.r), WidenIntensity(c.g), WidenIntensity(c.b));
    }
  }

  void PresentPicture(bool force) {
    const bool changed = shownPicture_.TakeChanges();
    if (!changed && !force && canvas_ == Canvas::Picture) return;
    const bool whole = force || canvas_ != Canvas::Picture;
    canvas_ = Canvas::Picture;
    if (FitOnPage(kScreenWidth, kScreenHeight, 0)) {
      // Only what changed goes: with the colours cycling, 1 KB a picture.
      if (whole || !SameColours(sentColours_, shownPicture_.colours)) {
        std::memcpy(sentColours_, shownPicture_.colours, sizeof sentColours_);
        ColoursToRgba();
        fl_page_colours(reinterpret_cast<const uint8_t*>(colourRgba_));
      }
      if (whole || std::memcmp(sentPixels_, shownPicture_.pixels, sizeof sentPixels_) != 0) {
        std::memcpy(sentPixels_, shownPicture_.pixels, sizeof sentPixels_);
        fl_page_screen(sentPixels_, kScreenWidth, kScreenHeight, 1, 0, 0, kScreenWidth,
                       kScreenHeight);
      }
      fl_page_draw(area_.x, area_.y, area_.w, area_.h);
      return;
    }
    ColoursToRgba();
    for (int i = 0; i < kFramebufferSize; ++i)
      rgba_[static_cast<size_t>(i)] = colourRgba_[shownPicture_.pixels[i]];
    fl_page_present(reinterpret_cast<const uint8_t*>(rgba_.data()), kScreenWidth, kScreenHeight);
    ShowOnMonitor(kScreenWidth, kScreenHeight, 0);
  }

  // Whether the monitor filters the screen itself, as ScaleScreen would,
  // with the filter's plan it was given (sent again when the size, the
  // scaling or the screen changed): the screen then goes as it is, to be
  // drawn at area_.  Not where a texture would be too large for it, nor
  // where the area is so small that a pixel takes more taps than its
  // shader has.
  bool FitOnPage(int sourceW, int sourceH, int dropEveryColumn) {
    if (textureLimit_ < 1 || monitorW_ < 1 || monitorH_ < 1) return false;
    const PictureArea area = ShownScreenArea(monitorW_, monitorH_, sourceW, sourceH, scaling_);
    if (!Fitted(sourceW, sourceH, area, dropEveryColumn)) planSent_ = false;
    FitScaler(scaler_, sourceW, sourceH, area.w, area.h, scaling_, dropEveryColumn);
    if (std::max({area.w, area.h, sourceW, sourceH}) > textureLimit_) return false;
    if (!planSent_) {
      const int across = PlanTexels(scaler_.across, planAcross_);
      const int down = PlanTexels(scaler_.down, planDown_);
      planFits_ = across <= kPageMostTaps && down <= kPageMostTaps;
      if (planFits_)
        fl_page_plan(planAcross_.data(), area.w, across, planDown_.data(), area.h, down);
      planSent_ = true;
    }
    area_ = area;
    return planFits_;
  }

  bool Fitted(int sourceW, int sourceH, const PictureArea& area, int dropEveryColumn) const {
    return scaler_.sourceW == sourceW && scaler_.sourceH == sourceH && scaler_.shownW == area.w &&
           scaler_.shownH == area.h && scaler_.scaling == scaling_ &&
           scaler_.dropEveryColumn == dropEveryColumn;
  }

  // The screen in rgba_, scaled into the monitor by the rule every back end
  // shows it by; with `changedRows` only the monitor's rows that show those
  // source rows.
  void ShowOnMonitor(int sourceW, int sourceH, int dropEveryColumn,
                     const ShownRows* changedRows = nullptr) {
    if (monitorW_ < 1 || monitorH_ < 1) return;
    const PictureArea area = ShownScreenArea(monitorW_, monitorH_, sourceW, sourceH, scaling_);
    const bool fitted = Fitted(sourceW, sourceH, area, dropEveryColumn);
    if (!fitted) planSent_ = false;
    FitScaler(scaler_, sourceW, sourceH, area.w, area.h, scaling_, dropEveryColumn);
    shown_.resize(static_cast<size_t>(area.w) * static_cast<size_t>(area.h));
    const auto w = static_cast<size_t>(area.w);
    if (changedRows != nullptr && fitted) {
      const ShownRows rows = RowsShowing(scaler_, changedRows->first, changedRows->end);
      if (rows.end <= rows.first) return;
      ScaleScreenRows(scaler_, rgba_.data(), static_cast<size_t>(sourceW), changedRows->first,
                      changedRows->end, rows, shown_.data() + static_cast<size_t>(rows.first) * w,
                      w);
      fl_page_show(reinterpret_cast<const uint8_t*>(shown_.data()), area.x, area.y, area.w, area.h,
                   rows.first, rows.end);
      return;
    }
    ScaleScreen(scaler_, rgba_.data(), static_cast<size_t>(sourceW), shown_.data(), w);
    fl_page_show(reinterpret_cast<const uint8_t*>(shown_.data()), area.x, area.y, area.w, area.h, 0,
                 area.h);
  }

  void PresentText(bool force) {
    const auto frame = static_cast<uint32_t>(core_.Clock().Frame());
    const TextScreen& screen = console_.Screen();
    MirrorText(screen);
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
    canvas_ = Canvas::Text;
    if (FitOnPage(w, h, kTextDropEveryColumn)) {
      if (redraw == TextRedraw::CursorCell) {
        RenderTextCell(screen, font, frame, colours, rgba_.data(), static_cast<size_t>(w),
                       screen.cursorRow, screen.cursorColumn);
        const int cellW = TextCellWidth(font);
        fl_page_screen(pixels, w, h, 4, screen.cursorColumn * cellW, screen.cursorRow * font.height,
                       cellW, font.height);
      } else {
        RenderTextScreen(screen, font, frame, colours, rgba_.data(), static_cast<size_t>(w));
        fl_page_screen(pixels, w, h, 4, 0, 0, w, h);
      }
      fl_page_draw(area_.x, area_.y, area_.w, area_.h);
      shownText_.Drawn(screen, frame);
      return;
    }
    if (redraw == TextRedraw::CursorCell) {
      RenderTextCell(screen, font, frame, colours, rgba_.data(), static_cast<size_t>(w),
                     screen.cursorRow, screen.cursorColumn);
      const int cellW = TextCellWidth(font);
      fl_page_present_rect(pixels, w, h, screen.cursorColumn * cellW,
                           screen.cursorRow * font.height, cellW, font.height);
      const ShownRows cell{screen.cursorRow * font.height, (screen.cursorRow + 1) * font.height};
      ShowOnMonitor(w, h, kTextDropEveryColumn, &cell);
    } else {
      RenderTextScreen(screen, font, frame, colours, rgba_.data(), static_cast<size_t>(w));
      fl_page_present(pixels, w, h);
      ShowOnMonitor(w, h, kTextDropEveryColumn);
    }
    shownText_.Drawn(screen, frame);
  }

  // The clock counts from `startMs` of the page's clock.
  WebPlatform(PlatformConfig& config, double startMs)
      : CoreBackEnd(config, MachineCore::Run::Interactive,
                    {[startMs] { return PageTicksSince(startMs); },
                     [this](int64_t ticks) {
                       // A picture drawn is shown before the wait rather than
                       // after it, as the PC's display memory showed it at once.
                       Present(false);
                       SleepUntilTicks(ticks);
                     },
                     [this] {
                       TypeWaitingInput();
                       Present(false);
                     }}),
        mute_(config.mute),
        startMs_(startMs),
        // Written text is shown at the next wait, which comes soon enough.
        console_(core_, {[] {},
                         [this](int ms) {
                           TypeWaitingInput();
                           Present(false);  // what was written before the wait
                           if (ms > 0) fl_page_wait(static_cast<unsigned>(ms));
                           TypeWaitingInput();
                           Present(false);
                         }}),
        rgba_(static_cast<size_t>(
            std::max(kFramebufferSize,
                     TextScreenPixelWidth(BuiltInFont()) * TextScreenPixelHeight(BuiltInFont())))) {
    console_.Start({});
    gWebPlatform = this;
    fl_page_mode(0);
    ShowViewText();
    Present(true);
  }

  const bool mute_;
  const double startMs_;
  ScreenConsole console_;

  std::unique_ptr<GifRecorder> recorder_;  // while the page records
  std::vector<Keystroke> input_;  // waiting for room in the keyboard buffer, from inputNext_
  size_t inputNext_ = 0;
  bool mirrored_ = false;
  uint32_t mirroredRevision_ = 0;

  std::vector<uint32_t> rgba_;  // what goes to the canvas, either screen
  int monitorW_ = 0, monitorH_ = 0;
  Scaling scaling_ = Scaling::Sharp;
  int textureLimit_ = 0;  // 0: the monitor is shown scaled pixels
  ScreenScaler scaler_;
  // What a monitor that filters the screen itself was last given.
  bool planSent_ = false, planFits_ = false;
  std::vector<uint8_t> planAcross_, planDown_;
  PictureArea area_{};
  uint8_t sentPixels_[kFramebufferSize] = {};
  DacRegister sentColours_[256] = {};
  uint32_t colourRgba_[256] = {};
  std::vector<uint32_t> shown_;  // the screen as the monitor shows it
  enum class Canvas : uint8_t { Nothing, Text, Picture };
  Canvas canvas_ = Canvas::Nothing;
  ShownPicture shownPicture_;
  ShownText shownText_;
};

}  // namespace
}  // namespace fl

// The page's calls into the program (page/page.js), from inside its events.
extern "C" {

// Room for the strings the page hands over, UTF-8 and NUL-terminated.
[[gnu::used]] char* fl_web_buffer(int bytes) {
  static std::vector<char> buffer;
  buffer.resize(static_cast<size_t>(std::max(bytes, 1)));
  return buffer.data();
}

// A keydown: KeyboardEvent.key and .code at `key` and `code`; `flags` bit 0
// Shift, 1 Ctrl, 2 Alt, 3 Meta, 4 Option types characters.  1 when the
// program took it (the page then keeps it from the browser).
[[gnu::used]] int fl_web_key(const char* key, const char* code, int flags) {
  if (fl::gWebPlatform == nullptr) return 0;
  fl::DomKeyDown e;
  e.key = key;
  e.code = code;
  e.shift = (flags & 1) != 0;
  e.ctrl = (flags & 2) != 0;
  e.alt = (flags & 4) != 0;
  e.meta = (flags & 8) != 0;
  e.altTypes = (flags & 16) != 0;
  return fl::gWebPlatform->KeyDown(e) ? 1 : 0;
}

// Characters that came as text (an input event), "\n" as Enter.
[[gnu::used]] void fl_web_text(const char* utf8) {
  if (fl::gWebPlatform != nullptr) fl::gWebPlatform->TypeText(utf8);
}

// The held pointer moved by (dx, dy) of the picture's pixels.
[[gnu::used]] void fl_web_drag(double dx, double dy) {
  if (fl::gWebPlatform != nullptr) fl::gWebPlatform->Drag(dx, dy);
}

// The view as a picture of width x height, offered as a download
// (fl_page_offer_picture) once drawn; 1 when it was asked for.
[[gnu::used]] int fl_web_large_picture(int width, int height) {
  if (fl::gWebPlatform == nullptr) return 0;
  return fl::gWebPlatform->AskForLargePicture(width, height) ? 1 : 0;
}

// The monitor's canvas is now w x h device pixels, the screen shown in it
// sharp (0) or by whole repeats (1).
// `textureLimit` is the largest texture of a monitor that filters the
// screen itself, 0 where the monitor is given the screen scaled.
[[gnu::used]] void fl_web_monitor(int w, int h, int whole, int textureLimit) {
  if (fl::gWebPlatform != nullptr)
    fl::gWebPlatform->SetMonitor(w, h, whole != 0 ? fl::Scaling::Whole : fl::Scaling::Sharp,
                                 textureLimit);
}

// The page reads its copy of the screen: it is filled now.
[[gnu::used]] void fl_web_fill_screen() {
  if (fl::gWebPlatform != nullptr) fl::gWebPlatform->FillScreenCanvas();
}

[[gnu::used]] void fl_web_drag_end() {
  if (fl::gWebPlatform != nullptr) fl::gWebPlatform->DragEnded();
}

// A turning button of the page: steps as "k" (negative "h"), "u" ("n") and
// "0" ("9") take them, drawn as a drag's are.
[[gnu::used]] void fl_web_turn(int across, int upDown, int roll) {
  if (fl::gWebPlatform != nullptr) fl::gWebPlatform->Turn({across, upDown, roll});
}

// "Save picture" and "Save models": 1 when the view is shown and the files
// will be written, 0 at the questions.
[[gnu::used]] int fl_web_save_picture() {
  return fl::gWebPlatform != nullptr && fl::gWebPlatform->AskForPicture() ? 1 : 0;
}

[[gnu::used]] int fl_web_save_models() {
  return fl::gWebPlatform != nullptr && fl::gWebPlatform->AskForModels() ? 1 : 0;
}

// "Record": `on` 1 starts a recording, 0 stops it and gives the file.
[[gnu::used]] void fl_web_record(int on) {
  if (fl::gWebPlatform != nullptr) fl::gWebPlatform->Record(on != 0);
}

}  // extern "C"

namespace fl {

std::unique_ptr<Platform> CreateWebPlatform(PlatformConfig config) {
  return std::make_unique<WebPlatform>(std::move(config));
}

}  // namespace fl
