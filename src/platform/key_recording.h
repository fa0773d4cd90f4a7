// F9 in a window: a recording of its own, started and stopped by the key,
// beside the one the command line asked for.  Stopping never waits for the
// encoder: the file is finished on a thread while the view loop goes on, and
// its notice comes at the first frame after.  A run that ends however it
// ends finishes the file.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/machine_core.h"
#include "platform/platform_config.h"

namespace fl {

class KeyRecording {
 public:
  // `notify` tells the person at the window; standard error is told too.
  KeyRecording(MachineCore& core, std::function<RecordingStart()> start,
               std::function<void(const std::string&)> notify);
  ~KeyRecording();
  KeyRecording(const KeyRecording&) = delete;
  KeyRecording& operator=(const KeyRecording&) = delete;

  void Toggle();
  // The notice of a file finished since the last frame.
  void AtFrame();

 private:
  void Stop();
  void Written();
  void Unwritten(const RecordingStart& recording);

  MachineCore& core_;
  std::function<RecordingStart()> start_;
  std::function<void(const std::string&)> notify_;
  RecordingStart recording_;    // while F9 records
  bool recordingTold_ = false;  // its failure already told

  RecordingStart finishing_;  // the one stopped last, until its notice
  bool finishingTold_ = false;
  std::thread finisher_;
  std::atomic<bool> finished_{false};
  bool finishedOk_ = false;
  std::string finishError_;
};

}  // namespace fl
