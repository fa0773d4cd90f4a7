// The GIF's frames from the samples of the screen (screen_recorder.h), the
// same for every encoder: an equal sample lengthens the frame before.
#include <cstring>

#include "files/gif_recorder.h"

namespace fl {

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

void GifRecorder::EndFrames() {
  // A recording that never showed a view is one black frame of no delay.
  if (!havePending_ && !haveWritten_) {
    std::memset(pendingPixels_, 0, sizeof pendingPixels_);
    std::memset(pendingColours_, 0, sizeof pendingColours_);
    pendingDelayCs_ = 0;
    havePending_ = true;
  }
  if (havePending_) WritePending();
  Close();
}

}  // namespace fl
