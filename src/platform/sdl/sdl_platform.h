// The SDL2 back end: a real window, keyboard and PC-speaker sound.
#pragma once

#include <memory>
#include <string>

#include "platform/key_script.h"
#include "platform/platform.h"

namespace fl {

class GifRecorder;

struct SdlConfig {
  KeyScript script;          // keys fed in addition to the real keyboard
  std::string toneLogPath;   // empty: no log
  int scale = 3;             // starting window size: 320*scale x 240*scale
  bool mute = false;
  GifRecorder* recorder = nullptr;  // fed with the screen at every frame; outlives the back end
};

// nullptr, with a one-line reason in `error`, when no window can be opened.
std::unique_ptr<Platform> CreateSdlPlatform(SdlConfig config, std::string& error);

}  // namespace fl
