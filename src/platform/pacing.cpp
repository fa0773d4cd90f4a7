#include "platform/pacing.h"

#include "pc/frame_clock.h"

namespace fl {

double Pacing::NowMs() const { return static_cast<double>(NowTicks()) / kTicksPerMs; }

uint64_t Pacing::NowWholeMs() const { return static_cast<uint64_t>(NowTicks() / kTicksPerMs); }

int64_t Pacing::Frame() const { return NowTicks() / kTicksPerFrame; }

void Pacing::ServeFrame() {
  lastServedFrame_ = Frame();
  hooks_.atFrame();
}

void Pacing::WaitRetrace() {
  hooks_.sleepUntil(NextFrameTicks(NowTicks()));
  ServeFrame();
}

void Pacing::Delay(uint16_t ms) {
  if (ms == 0) return;
  const int64_t end = NowTicks() + int64_t{ms} * kTicksPerMs;
  // From the clock as it is after each sleep: a late wake-up skips the
  // frames it overslept rather than serving them in a burst.
  for (int64_t boundary = NextFrameTicks(NowTicks()); boundary < end;
       boundary = NextFrameTicks(NowTicks())) {
    hooks_.sleepUntil(boundary);
    ServeFrame();
  }
  hooks_.sleepUntil(end);
}

void Pacing::CatchUp() {
  if (Frame() > lastServedFrame_) ServeFrame();
}

int Pacing::MsUntilFrame(int64_t frame) const {
  const int64_t remaining = frame * kTicksPerFrame - NowTicks();
  if (remaining <= 0) return 0;
  return static_cast<int>((remaining + kTicksPerMs - 1) / kTicksPerMs);
}

}  // namespace fl
