// The recording's sampling of the screen (gif_recorder.h), the same for
// every encoder: a sample every kRecordFrameMs of program time, an equal
// sample lengthening the frame before.
#include <cmath>
#include <cstring>

#include "files/gif_recorder.h"

namespace fl {

void GifRecorder::Resume(double nowMs) {
  showing_ = true;
  startMs_ = nowMs;
  samplesTaken_ = 0;
}

void GifRecorder::ShownUntil(double nowMs, const uint8_t* pixels, const DacRegister* colours) {
  if (!showing_ || !open_ || nowMs <= startMs_) return;
  // Samples at start + 20 ms * k for k < due lie at or before now.
  const auto due = static_cast<uint64_t>(std::floor((nowMs - startMs_) / kRecordFrameMs)) + 1;
  if (due <= samplesTaken_) return;
  TakeSamples(due - samplesTaken_, pixels, colours);
  samplesTaken_ = due;
}

void GifRecorder::Pause(double nowMs, const uint8_t* pixels, const DacRegister* colours) {
  ShownUntil(nowMs, pixels, colours);
  showing_ = false;
}

void GifRecorder::TakeSamples(uint64_t count, const uint8_t* pixels, const DacRegister* colours) {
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
  open_ = false;
  showing_ = false;
}

}  // namespace fl
