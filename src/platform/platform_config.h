// What the command line tells the back end of a run.  One struct for every
// back end: each takes the fields it has a use for.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "files/screen_recorder.h"
#include "platform/screen_presentation.h"
#include "scripts/key_script.h"

namespace fl {

class ToneLog;

// A recording that a key starts (F9 in a window): its file, the name a
// notice shows, or no recorder and the reason.
struct RecordingStart {
  std::unique_ptr<ScreenRecorder> recorder;
  std::string path, shownPath, error;
  std::function<void()> unwritten;  // called when the file could not be written
};

constexpr int kDefaultWindowScale = 3;
constexpr int kMaxWindowScale = 16;

struct PlatformConfig {
  bool headless = false;             // the memory display and virtual clock, whatever the build
  KeyScript script;                  // keys fed in; headless, the run ends when they are used up
  ToneLog* toneLog = nullptr;        // every speaker call; outlives the back end
  int scale = kDefaultWindowScale;   // starting window size: 320*scale x 240*scale
  bool scaleGiven = false;           // asked for: the remembered window size gives way
  Scaling scaling = Scaling::Sharp;  // how the window shows the screen
  bool scalingGiven = false;         // asked for: the remembered scaling gives way
  bool mute = false;
  ScreenRecorder* recorder =
      nullptr;  // fed with the screen as the clock moves; outlives the back end
  std::function<RecordingStart()> startRecording = nullptr;  // none: the key records nothing
  // The dialogue on the terminal, the window shown only with the picture;
  // otherwise a window holds the dialogue on its own text screen.
  bool terminal = false;
};

}  // namespace fl
