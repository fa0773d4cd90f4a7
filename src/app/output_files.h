// The names of every file the program writes, in one place: which folder,
// which prefix, how the number is chosen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fl {

enum class OutputKind : uint8_t {
  Screen,           // {snap}: screen-NNN.png in the snap folder
  Heightmap,        // {hmap}: heightmap-NNN.png in the snap folder
  Screenshot,       // F12 in a window: screenshot-NNN.png in the current folder
  Landscape,        // {mesh}: landscape-NNN.stl and .glb in the snap folder
  WindowLandscape,  // F11 in a window: landscape-NNN.stl and .glb in the current folder
  LargePicture,     // {big WxH}: picture-NNN.png in the snap folder
  WindowPicture,    // F10 in a window: picture-NNN.png in the current folder
  WindowRecording,  // F9 in a window: recording-NNN.webm in the current folder
};
constexpr size_t kOutputKinds = 8;

// How many files of each kind the run has numbered so far.
struct OutputNumbers {
  unsigned written[kOutputKinds] = {};
};

// The path for the next file of `kind`; the snap folder is `snapDir` (empty:
// the current folder).  Pictures a key script asks for are numbered from
// 001 over the run, one count per kind in `numbers`, whatever the folder
// holds: a script's names are known before it runs.  A screenshot takes the
// first number whose file does not exist and claims it at once (an empty
// file), so nothing a user kept is written over.  False with a reason when
// no name can be had.
bool NextOutputPath(OutputNumbers& numbers, const std::string& snapDir, OutputKind kind,
                    std::string& path, std::string& error);

// The landscape's solid and model share one number; in the current folder
// both names are free and claimed.
struct OutputPaths {
  std::string solid;  // .stl
  std::string model;  // .glb
};
bool NextOutputPaths(OutputNumbers& numbers, const std::string& snapDir, OutputKind kind,
                     OutputPaths& paths, std::string& error);

}  // namespace fl
