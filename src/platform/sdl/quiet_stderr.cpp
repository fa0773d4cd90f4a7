/*
 * Swaps file descriptor 2 itself, so even output that libraries write past stdio vanishes until
 * the destructor puts the saved descriptor back; a separate helper flattens messages to one line.
 */
#include "platform/sdl/quiet_stderr.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace fl {

QuietStderr::QuietStderr() {
  std::fflush(stderr);
  saved_ = dup(STDERR_FILENO);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  // If either call failed, standard error stays as it was.
  if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
  if (null >= 0) close(null);
}

QuietStderr::~QuietStderr() {
  std::fflush(stderr);
  if (saved_ >= 0) {
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
}

std::string OneLine(std::string text) {
  for (char& c : text) {
    // A break inside becomes a space; trailing ones are then trimmed, so "a\nb\n" gives "a b".
    if (c == '\n' || c == '\r') c = ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace fl
