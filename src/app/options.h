// The command line: a scripted or windowed run and its settings.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform_config.h"
#include "view/view_link.h"

namespace fl {

struct Options {
  std::optional<uint32_t> seed;  // none: seed every landscape from the clock
  std::string snapDir;           // empty: the current directory
  std::string recordPath;        // empty: no recording
  std::string toneLogPath;       // empty: no log of the speaker's calls
  std::string tunePath;          // empty: no sound file
  bool tuneAfterScript = false;  // the playback after {tune}, not the first landscape's
  PlatformConfig platform;       // what reaches the back end
  bool live = false;             // turning keys redraw at once
  std::optional<ViewLink> view;  // the first view's answers, seed, angles and cycling
};

// Either a run, or an exit with `exitCode` once help, the version or an
// error has been printed.  Every error is exit code 2, which the run itself
// never uses.
struct OptionsOutcome {
  bool run;
  int exitCode;
};

// Why `text` names no view that can be opened (view_link.h; its palette is
// looked for too), or empty, with `link` set, when it does.
std::string ViewTextProblem(std::string_view text, ViewLink& link);

OptionsOutcome ParseOptions(int argc, const char* const* argv, Options& options, std::ostream& out,
                            std::ostream& err);

}  // namespace fl
