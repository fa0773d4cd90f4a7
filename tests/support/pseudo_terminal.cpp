#include "support/pseudo_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>

namespace fl::test {

PseudoTerminal::PseudoTerminal() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0 ||
      ptsname(master_) == nullptr) {
    ADD_FAILURE() << "no pseudo-terminal";
    return;
  }
  slaveName_ = ptsname(master_);
  slave_ = open(slaveName_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) ADD_FAILURE() << "cannot open " << slaveName_;
}

PseudoTerminal::~PseudoTerminal() {
  for (int fd : {master_, slave_})
    if (fd >= 0) close(fd);
}

void PseudoTerminal::Drain(int timeoutMs) {
  pollfd fd{master_, POLLIN, 0};
  while (poll(&fd, 1, timeoutMs) > 0 && (fd.revents & POLLIN)) {
    char chunk[1024];
    const ssize_t n = read(master_, chunk, sizeof chunk);
    if (n <= 0) return;
    output_.append(chunk, static_cast<size_t>(n));
    timeoutMs = 0;
  }
}

void PseudoTerminal::Type(const std::string& keys) {
  if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
    ADD_FAILURE() << "typing failed";
}

void PseudoTerminal::CloseInChild() {
  for (int* fd : {&master_, &slave_}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

termios PseudoTerminal::Settings() const {
  termios now{};
  tcgetattr(slave_, &now);
  return now;
}

}  // namespace fl::test
