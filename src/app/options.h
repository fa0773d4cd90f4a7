// The command line: a scripted or windowed run and its settings.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "platform/platform_config.h"

namespace fl {

struct Options {
  std::optional<uint32_t> seed;  // none: seed every landscape from the clock
  std::string snapDir;           // empty: the current directory
  PlatformConfig platform;       // what reaches the back end
};

// Either a run, or an exit with `exitCode` once help, the version or an
// error has been printed.  Every error is exit code 2, which the run itself
// never uses.
struct OptionsOutcome {
  bool run;
  int exitCode;
};

OptionsOutcome ParseOptions(int argc, const char* const* argv, Options& options, std::ostream& out,
                            std::ostream& err);

}  // namespace fl
