#include "platform/key_recording.h"

#include <cstdio>
#include <iostream>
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
    Unwritten(start);
    return;
  }
  recording_ = std::move(start);
  recordingTold_ = false;
  core_.SetRecorder(recording_.recorder.get());
  std::cerr << "recording " << recording_.path << std::endl;
  notify_("Recording to " + recording_.shownPath + " (F9 stops)");
}

void KeyRecording::Stop() {
  if (!recording_.recorder) return;
  core_.SetRecorder(nullptr);
  // One file is finished at a time: the one before has long been written.
  if (finisher_.joinable()) finisher_.join();
  Written();
  finishing_ = std::move(recording_);
  finishingTold_ = recordingTold_;
  recording_ = {};
  finished_ = false;
  finisher_ = std::thread([this] {
    finishedOk_ = finishing_.recorder->Finish(finishError_);
    finished_.store(true, std::memory_order_release);
  });
}

void KeyRecording::AtFrame() {
  // A file that could not be opened, or a write that failed, is told once
  // while the recording goes on.
  if (recording_.recorder && !recordingTold_) {
    if (std::string failure = recording_.recorder->Failure(); !failure.empty()) {
      recordingTold_ = true;
      recording_.error = std::move(failure);
      Unwritten(recording_);
    }
  }
  if (finishing_.recorder && finished_.load(std::memory_order_acquire)) {
    finisher_.join();
    Written();
  }
}

// After the finisher has been joined.
void KeyRecording::Written() {
  if (!finishing_.recorder) return;
  if (!finishedOk_) {
    // The name was claimed empty when the recording started.
    std::remove(finishing_.path.c_str());
    finishing_.error = finishError_;
    if (!finishingTold_) Unwritten(finishing_);
  } else {
    std::string repeated;
    if (const uint64_t n = finishing_.recorder->RepeatedPictures(); n != 0)
      repeated = " (" + std::to_string(n) + " pictures repeated: the encoder fell behind)";
    std::cerr << "saved recording " << finishing_.path << repeated << std::endl;
    notify_("Recording saved as " + finishing_.shownPath + repeated);
  }
  finishing_ = {};
}

// As every file that cannot be written: on standard error, in a notice,
// and in the run's exit status.
void KeyRecording::Unwritten(const RecordingStart& recording) {
  std::cerr << "fractal-landscape: " << recording.error << std::endl;
  std::string text = recording.error;
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 32);
  notify_(text);
  if (recording.unwritten) recording.unwritten();
}

}  // namespace fl
