// What the command line tells the back end of a run.  One struct for every
// back end: each takes the fields it has a use for.
#pragma once

#include <string>

#include "scripts/key_script.h"

namespace fl {

class GifRecorder;
class ToneLog;

constexpr int kDefaultWindowScale = 3;
constexpr int kMaxWindowScale = 16;

struct PlatformConfig {
  bool headless = false;            // the memory display and virtual clock, whatever the build
  KeyScript script;                 // keys fed in; headless, the run ends when they are used up
  ToneLog* toneLog = nullptr;       // every speaker call; outlives the back end
  int scale = kDefaultWindowScale;  // starting window size: 320*scale x 240*scale
  bool scaleGiven = false;          // asked for: the remembered window size gives way
  bool mute = false;
  GifRecorder* recorder = nullptr;  // fed with the screen as the clock moves; outlives the back end
  // The dialogue on the terminal, the window shown only with the picture;
  // otherwise a window holds the dialogue on its own text screen.
  bool terminal = false;
};

}  // namespace fl
