// The program clock of a run, in ticks of the frame clock (pc/frame_clock.h),
// and the machine's two waits on it: for the retrace and for a delay.  A back
// end brings only the reading of its clock and the sleep; when a wait ends
// and which frames it passes is decided here, the same for every back end.
#pragma once

#include <cstdint>
#include <functional>

namespace fl {

class Pacing {
 public:
  struct Hooks {
    // Ticks since the run began; never decreases.
    std::function<int64_t()> now;
    // Returns once now() >= ticks, or sooner when a stop is pending (a
    // closed window, Ctrl+C), which atFrame then honours.
    std::function<void(int64_t ticks)> sleepUntil;
    // Once at every frame start that a wait or CatchUp reaches.
    std::function<void()> atFrame;
  };

  explicit Pacing(Hooks hooks) : hooks_(std::move(hooks)) {}

  int64_t NowTicks() const { return hooks_.now(); }
  double NowMs() const;
  // Rounded down.
  uint64_t NowWholeMs() const;
  int64_t Frame() const;

  // To the start of the next frame: a retrace starting now is already under
  // way.  Then atFrame.
  void WaitRetrace();
  // `ms` from now, with atFrame at every frame start on the way, so a window
  // keeps being drawn and answering through an hour of playback.  0 returns
  // at once.
  void Delay(uint16_t ms);
  // atFrame when a frame has started since the last one served: a long
  // computation with no wait in it still lets the back end draw and take
  // its events.  The run begins in frame 0, served.
  void CatchUp();

  // Whole milliseconds until frame `frame` starts, rounded up; 0 once it has.
  int MsUntilFrame(int64_t frame) const;

 private:
  void ServeFrame();

  Hooks hooks_;
  int64_t lastServedFrame_ = 0;
};

}  // namespace fl
