// What every back end's machine does the same way: the program clock and
// its waits (pacing.h), the keys and the key script (key_routing.h), the
// recording of the graphics screen, the tone log and the speaker's state,
// and the landscape that a title names.  Every back end is a CoreBackEnd
// (below), which answers the Platform calls the core answers alone; it adds
// only what it has of its own: how its clock is read and slept on, what it
// draws and takes in at each frame, and how it sounds the speaker.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "files/tone_log.h"
#include "platform/key_routing.h"
#include "platform/pacing.h"
#include "platform/platform.h"
#include "platform/platform_config.h"
#include "view/pointer_turning.h"

namespace fl {

class ScreenRecorder;

class MachineCore {
 public:
  enum class Run : uint8_t {
    // Headless: the key script is all the input, so the run ends when it is
    // used up; its clock is virtual and a wait takes no time, so a pending
    // stop waits for the next key poll or console call, as on the PC.
    Scripted,
    // A window or a page: a person's keyboard goes on after the script, and
    // a stop (the window closed, Ctrl+C) ends even a long wait at once.
    Interactive,
  };

  struct Hooks {
    std::function<int64_t()> now;                   // as Pacing::Hooks::now
    std::function<void(int64_t ticks)> sleepUntil;  // as Pacing::Hooks::sleepUntil
    // The back end's own work at a frame start: draw, take its events.
    std::function<void()> atFrame = [] {};
  };

  // Takes the script, the tone log and the recorder of `config`.
  MachineCore(PlatformConfig& config, Run run, Hooks hooks);
  // The recording pauses with the screen as it stands.
  ~MachineCore();
  MachineCore(const MachineCore&) = delete;
  MachineCore& operator=(const MachineCore&) = delete;

  // The graphics screen shown or not: a mode set clears display memory, the
  // recording follows the screen, and the landscape is forgotten when it
  // goes, with the pointer's steps towards it.
  void SetGraphics(bool graphics);
  bool Graphics() const { return graphics_; }
  // A recording started or stopped during the run (the page's Record, F9),
  // beside the command line's: the one before pauses with the screen as it
  // stands, the new one starts now if the graphics screen is shown.
  // nullptr records nothing.
  void SetRecorder(ScreenRecorder* recorder);

  // Platform's calls of the same names.
  void WaitRetrace() { pacing_.WaitRetrace(); }
  void Delay(uint16_t ms);
  bool KeyAvailable();
  uint8_t ReadKey() { return keys_.Read(); }
  bool PeekKey(Keystroke& next) { return keys_.Peek(next); }
  PicturesDue BeginKeyPoll() { return keys_.BeginKeyPoll(pacing_.NowWholeMs()); }
  double NowMs() const { return pacing_.NowMs(); }

  const Pacing& Clock() const { return pacing_; }
  KeyRouter& Keys() { return keys_; }
  // The back end's pointer, as turning steps.
  PointerTurning& Turning() { return turning_; }
  // Platform::TakeTurn: the steps, once the keys typed before them are read
  // (a back end with input of its own still waiting checks that first).
  TurnSteps TakeTurn();

  // The speaker as the program set it: logged, and true when the timer
  // divisor changed, which the back end then sounds.
  bool ToneOn(uint16_t frequency_hz);
  bool Silence();
  uint32_t Divisor() const { return divisor_; }  // 0: silent

  // The landscape on the screen, named while the graphics screen shows it.
  void ShowView(const ViewInfo& view);
  // At the questions after a landscape, the title keeps its seed.
  std::string Title(bool helpKey) const;
  std::string ViewLineText() const;   // empty while none is shown
  std::string ViewLinkShown() const;  // the view's text; empty while none is shown

 private:
  // A frame start, or the end of a delay: the clock has moved.
  void ClockMoved();
  // The speaker changed: the recordings with sound hear it.
  void SpeakerSet();
  void AtFrame();

  const Run run_;
  std::function<void()> backEndFrame_;
  Pacing pacing_;
  KeyRouter keys_;
  PointerTurning turning_;
  ToneLog* toneLog_;
  // The command line's recording and the one started during the run.
  std::array<ScreenRecorder*, 2> recorders_{};
  bool graphics_ = false;
  uint32_t divisor_ = 0;
  ViewInfo view_;
  bool haveView_ = false;
  bool shownOnce_ = false;  // view_ holds the last landscape's seed
};

// A back end built on the core, which owns it.  The core outlives the back
// end's own members and its destructor still reads the clock (a recording
// pauses then), so the `now` hook keeps what it reads in itself rather than
// in the back end's members.
class CoreBackEnd : public Platform {
 public:
  bool InGraphicsMode() const override { return core_.Graphics(); }
  void WaitRetrace() override { core_.WaitRetrace(); }
  void Delay(uint16_t ms) override { core_.Delay(ms); }

  bool KeyAvailable() override { return core_.KeyAvailable(); }
  uint8_t ReadKey() override { return core_.ReadKey(); }
  bool PeekKey(Keystroke& next) override { return core_.PeekKey(next); }
  PicturesDue BeginKeyPoll() override { return core_.BeginKeyPoll(); }
  TurnSteps TakeTurn() override { return core_.TakeTurn(); }

  void ToneOn(uint16_t frequency_hz) override {
    if (core_.ToneOn(frequency_hz)) Sound(core_.Divisor());
  }
  void Silence() override {
    if (core_.Silence()) Sound(0);
  }

  double NowMs() override { return core_.NowMs(); }

 protected:
  // As MachineCore's constructor.
  CoreBackEnd(PlatformConfig& config, MachineCore::Run run, MachineCore::Hooks hooks)
      : core_(config, run, std::move(hooks)) {}

  // The speaker's timer divisor changed (0: silent): a back end with sound
  // sounds it.
  virtual void Sound(uint32_t divisor) { (void)divisor; }

  MachineCore core_;
};

}  // namespace fl
