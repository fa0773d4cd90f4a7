#include "platform/key_recording.h"

#include <cstdio>
#include <utility>

namespace fl {

KeyRecording::KeyRecording(MachineCore& core, std::function<RecordingStart()> start,
                           std::function<void(const std::string&)> notify)
    : core_(core), start_(std::move(start)), notify_(std::move(notify)) {}

KeyRecording::~KeyRecording() {
  Stop();
  if (finisher_.joinable()) finisher_.join();
  Written();
}

void KeyRecording::Toggle() {
  if (recording_.recorder) {
    Stop();
    return;
  }
  if (!start_) return;
  RecordingStart start = start_();
  if (!start.recorder) {
    notify_("No recording: " + start.error);
    return;
  }
  recording_ = std::move(start);
  core_.SetRecorder(recording_.recorder.get());
  notify_("Recording to " + recording_.shownPath + " (F9 stops)");
}

void KeyRecording::Stop() {
  if (!recording_.recorder) return;
  core_.SetRecorder(nullptr);
  // One file is finished at a time: the one before has long been written.
  if (finisher_.joinable()) finisher_.join();
  Written();
  finishing_ = std::move(recording_);
  recording_ = {};
  finished_ = false;
  finisher_ = std::thread([this] {
    finishedOk_ = finishing_.recorder->Finish(finishError_);
    finished_.store(true, std::memory_order_release);
  });
}

void KeyRecording::AtFrame() {
  if (finishing_.recorder && finished_.load(std::memory_order_acquire)) {
    finisher_.join();
    Written();
  }
}

// After the finisher has been joined.
void KeyRecording::Written() {
  if (!finishing_.recorder) return;
  // The name was claimed empty when the recording started.
  if (!finishedOk_) std::remove(finishing_.path.c_str());
  std::string text =
      finishedOk_ ? "Recording saved as " + finishing_.shownPath : "No recording: " + finishError_;
  if (const uint64_t n = finishing_.recorder->RepeatedPictures(); finishedOk_ && n != 0)
    text += " (" + std::to_string(n) + " pictures repeated: the encoder fell behind)";
  notify_(text);
  finishing_ = {};
}

}  // namespace fl
