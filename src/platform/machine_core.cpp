/*
 * Keeps the clock, keys, speaker and recorders of a run in step over the hooks a back end
 * supplies. When time moves, the recorders first account for the screen as it stood, then the
 * script's due keys join the waiting ones, and an interactive run honours pending stops. Recorders
 * follow the picture only in graphics mode, so mode changes pause and resume them.
 */
#include "platform/machine_core.h"

#include <cstring>
#include <utility>

#include "console/lifecycle.h"
#include "files/screen_recorder.h"
#include "pc/display.h"
#include "pc/speaker_timer.h"
#include "view/view_text.h"

namespace fl {

// The pacing calls back through `this`, so the core must stay at one address. The script is moved
// out of the caller's config.
MachineCore::MachineCore(PlatformConfig& config, Run run, Hooks hooks)
    : run_(run),
      backEndFrame_(std::move(hooks.atFrame)),
      pacing_({std::move(hooks.now), std::move(hooks.sleepUntil), [this] { AtFrame(); }}),
      keys_(std::move(config.script), /*endWhenUsedUp=*/run == Run::Scripted),
      toneLog_(config.toneLog),
      recorders_{config.recorder, nullptr} {
  if (config.recorder != nullptr) config.recorder->SetRealTime(run == Run::Interactive);
}

MachineCore::~MachineCore() {
  if (graphics_)
    for (ScreenRecorder* r : recorders_)
      if (r != nullptr) r->Pause(NowMs(), DisplayMemory, ColourRegisters);
}

void MachineCore::SetGraphics(bool graphics) {
  // The pause must come before the memory is cleared, since it reads the old picture; the resume
  // comes after.
  for (ScreenRecorder* r : recorders_)
    if (graphics_ && r != nullptr) r->Pause(NowMs(), DisplayMemory, ColourRegisters);
  graphics_ = graphics;
  turning_ = PointerTurning{};  // a drag turns only the view it began on
  // Setting the mode clears display memory, so a new view never flashes the
  // last one's picture.
  if (graphics_) std::memset(DisplayMemory, 0, sizeof DisplayMemory);
  for (ScreenRecorder* r : recorders_)
    if (graphics_ && r != nullptr) r->Resume(NowMs());
  // A title names the landscape only while it is on the screen.
  if (!graphics_) haveView_ = false;
}

// Changes only the second slot; the first keeps the configured recorder. The old one is paused
// before it is let go, so its owner can then finish it on another thread.
void MachineCore::SetRecorder(ScreenRecorder* recorder) {
  ScreenRecorder*& r = recorders_[1];
  if (graphics_ && r != nullptr) r->Pause(NowMs(), DisplayMemory, ColourRegisters);
  r = recorder;
  if (r == nullptr) return;
  r->SetRealTime(run_ == Run::Interactive);
  // A recording with sound starts from the speaker as it stands.
  r->Speaker(NowMs(), divisor_);
  if (graphics_) r->Resume(NowMs());
}

// Nothing draws while the clock moves: the screen as it is now has stood
// since the clock last moved.
void MachineCore::ClockMoved() {
  for (ScreenRecorder* r : recorders_)
    if (graphics_ && r != nullptr) r->ShownUntil(NowMs(), DisplayMemory, ColourRegisters);
}

void MachineCore::SpeakerSet() {
  for (ScreenRecorder* r : recorders_)
    if (r != nullptr) r->Speaker(NowMs(), divisor_);
}

void MachineCore::AtFrame() {
  ClockMoved();
  backEndFrame_();
  keys_.Advance(pacing_.NowWholeMs());
  if (run_ == Run::Interactive) HonourPendingStops();
}

void MachineCore::Delay(uint16_t ms) {
  if (ms == 0) return;
  pacing_.Delay(ms);
  ClockMoved();
  keys_.Advance(pacing_.NowWholeMs());
  if (run_ == Run::Interactive) HonourPendingStops();
}

bool MachineCore::KeyAvailable() {
  keys_.BeforeKeyCheck();
  pacing_.CatchUp();
  if (run_ == Run::Interactive) HonourPendingStops();
  return keys_.Available();
}

TurnSteps MachineCore::TakeTurn() {
  // While typed keys wait, the turn is left in place for a later call, so the keys act first.
  if (!graphics_ || keys_.TypedWaiting()) return {};
  return turning_.Take();
}

// The log gets each call, but the recorders hear only of a changed divisor; 0 stands for silence.
bool MachineCore::ToneOn(uint16_t frequency_hz) {
  if (toneLog_ != nullptr) toneLog_->ToneAtMs(pacing_.NowWholeMs(), frequency_hz);
  const uint32_t divisor = TimerDivisor(frequency_hz);
  const bool changed = divisor != divisor_;
  divisor_ = divisor;
  if (changed) SpeakerSet();
  return changed;
}

bool MachineCore::Silence() {
  if (toneLog_ != nullptr) toneLog_->SilenceAtMs(pacing_.NowWholeMs());
  const bool changed = divisor_ != 0;
  divisor_ = 0;
  if (changed) SpeakerSet();
  return changed;
}

void MachineCore::ShowView(const ViewInfo& view) {
  view_ = view;
  haveView_ = true;
  shownOnce_ = true;
}

std::string MachineCore::Title(bool helpKey) const {
  if (haveView_) return ViewTitle(&view_, helpKey);
  // After a view is left, view_ still holds its seed for the title; before the first view there is
  // none to give.
  return ViewTitle(nullptr, helpKey, shownOnce_ ? std::optional(view_.seed) : std::nullopt);
}

std::string MachineCore::ViewLineText() const {
  return haveView_ ? ViewLine(view_) : std::string();
}

std::string MachineCore::ViewLinkShown() const {
  return haveView_ ? ViewLinkText(view_) : std::string();
}

}  // namespace fl
