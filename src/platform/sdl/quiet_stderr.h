// Libraries print their own diagnostics while probing for a display or a
// sound device (libwayland without XDG_RUNTIME_DIR, ALSA without a card).
// The program reports the outcome in one line of its own, so their lines
// are dropped.
#pragma once

#include <string>

namespace fl {

// Standard error goes to /dev/null while one of these lives.
class QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

// One line, whatever a library put in its message.
std::string OneLine(std::string text);

}  // namespace fl
