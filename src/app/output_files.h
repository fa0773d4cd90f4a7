// Every file the program writes, in one place: the names (which folder,
// which prefix, how the number is chosen) and the rule by which a run tells
// what became of each.
//
// The rule, for every output: a file that cannot be written is told by a
// message naming the file and its folder (atomic_file.h), as a line on
// standard error and, in a window, a notice; the run goes on where it can,
// and a run that would have ended with 0 ends with kExitFileNotWritten.  A
// file asked for in a window is told of when it is written, by its full path.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace fl {

// The exit code of a run that ended as it should but left a file unwritten.
constexpr int kExitFileNotWritten = 3;

// What the run has to tell of its files by the end.
struct OutputOutcome {
  bool unwritten = false;  // a file asked for was not written
};

// A window user sees no current directory: the path from the root.
std::string FullPath(const std::string& path);

// `error` on standard error and in a window's notice.
void ReportUnwritten(Platform& platform, OutputOutcome& outcome, const std::string& error);
// "saved WHAT PATHS" on standard error and the notice "WHAT saved as FULL
// PATHS" ("Screenshot", "Landscape").
void ReportSaved(Platform& platform, const std::string& what, std::span<const std::string> paths);
// `code` as the run ended, told that a file was not written.
int ExitCodeOf(int code, const OutputOutcome& outcome);

// A file written as the run goes (a recording, the tone log), watched for
// the first write that fails: told once, the run going on without it.
struct StreamedOutput {
  std::function<std::string()> failure;      // empty while it goes well
  std::function<bool(std::string&)> finish;  // at the end: false with the message
  bool told = false;
};
// At every look at the keys.
void WatchStreamedOutputs(Platform& platform, OutputOutcome& outcome,
                          std::vector<StreamedOutput>& outputs);
// Once the back end is gone: each finished, a failure not yet told on
// standard error.
void FinishStreamedOutputs(OutputOutcome& outcome, std::vector<StreamedOutput>& outputs);

// A file written on a thread of its own, so that the view is not held up
// (a whole tune takes seconds); told of by Collect once it is done.
struct BackgroundFile {
  ~BackgroundFile() {
    if (writer.joinable()) writer.join();
  }
  std::string path;
  std::string what;  // for the notice: "Tune"
  std::thread writer;
  bool pending = false;  // started and not yet told of
  std::atomic<bool> done{false};
  bool ok = false;
  std::string error;
};
// Starts `write` (false with atomic_file.h's message) for `file.path`.
void StartBackgroundFile(BackgroundFile& file, std::function<bool(std::string& error)> write);
// Once the file is done (waiting for it when `wait`): the notice that it was
// written, or ReportUnwritten.  Nothing while it is still being written.
void CollectBackgroundFile(Platform& platform, OutputOutcome& outcome, BackgroundFile& file,
                           bool wait);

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
