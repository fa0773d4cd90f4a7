#include "pc/frame_clock.h"

namespace fl {

int64_t FrameAtNs(int64_t ns) {
  if (ns <= 0) return 0;
  // A first guess in floating point, then exact steps to the frame.
  auto frame = static_cast<int64_t>(static_cast<double>(ns) * kTicksPerMs /
                                    static_cast<double>(kTicksPerFrame * 1000000));
  while (FrameStartNs(frame + 1) <= ns) ++frame;
  while (frame > 0 && FrameStartNs(frame) > ns) --frame;
  return frame;
}

}  // namespace fl
