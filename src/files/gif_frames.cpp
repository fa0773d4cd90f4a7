// The GIF's frames from the samples of the screen, the same for every
// encoder: an equal sample lengthens the frame before.
#include <cstring>

#include "files/gif_recorder.h"

namespace fl {

namespace {

bool SameColours(const DacRegister* a, const DacRegister* b) {
  return std::memcmp(a, b, 256 * sizeof *a) == 0;
}

}  // namespace

void GifRecorder::TakeSamples(uint64_t, uint64_t count, const uint8_t* pixels,
                              const DacRegister* colours) {
  if (havePending_ && std::memcmp(pendingPixels_, pixels, kFramebufferSize) == 0 &&
      SameColours(pendingColours_, colours)) {
    pendingDelayCs_ += count * kRecordFrameCs;
    return;
  }
  if (havePending_) WritePending();
  std::memcpy(pendingPixels_, pixels, kFramebufferSize);
  std::memcpy(pendingColours_, colours, sizeof pendingColours_);
  pendingDelayCs_ = count * kRecordFrameCs;
  havePending_ = true;
}

}  // namespace fl
