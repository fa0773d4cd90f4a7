/*
 * Opens a pseudo-terminal pair, puts a forked child on the slave and collects what arrives at the
 * master. Output piles up in one string, so AwaitOutput also finds text that came before the call.
 * Drain does the reading, and DrainUntil repeats it against the deadline fixed in the constructor.
 */
#include "support/pseudo_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>

namespace fl::test {

PseudoTerminal::PseudoTerminal(Clock::duration guard) : deadline_(Clock::now() + guard) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0 ||
      ptsname(master_) == nullptr) {
    ADD_FAILURE() << "no pseudo-terminal";
    return;
  }
  slaveName_ = ptsname(master_);
  slave_ = open(slaveName_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) ADD_FAILURE() << "cannot open " << slaveName_;
  initial_ = Settings();
}

PseudoTerminal::~PseudoTerminal() {
  for (int fd : {master_, slave_})
    if (fd >= 0) close(fd);
}

void PseudoTerminal::AttachInChild(bool error) {
  // The test's ends go first: should they hold a standard number, the moves
  // below would close it under the child.
  for (int* fd : {&master_, &slave_}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  // Only a session leader without a controlling terminal can gain one by opening it, so this must
  // come before the open.
  setsid();
  const int tty = open(slaveName_.c_str(), O_RDWR);  // becomes the controlling terminal
  if (tty < 0) _exit(125);
  for (int fd = STDIN_FILENO; fd <= (error ? STDERR_FILENO : STDOUT_FILENO); ++fd) dup2(tty, fd);
  // The open may itself have landed on a standard number; closing it then would take that stream
  // away again.
  if (tty > STDERR_FILENO) close(tty);
}

void PseudoTerminal::Drain(int timeoutMs) {
  pollfd fd{master_, POLLIN, 0};
  while (poll(&fd, 1, timeoutMs) > 0 && (fd.revents & POLLIN)) {
    char chunk[1024];
    const ssize_t n = read(master_, chunk, sizeof chunk);
    if (n <= 0) return;
    output_.append(chunk, static_cast<size_t>(n));
    // Only the first poll waits; later rounds take what is already there and stop when nothing is
    // ready.
    timeoutMs = 0;
  }
}

bool PseudoTerminal::DrainUntil(const std::function<bool()>& done) {
  while (Clock::now() < deadline_) {
    if (done()) return true;
    Drain(2);
  }
  return false;
}

bool PseudoTerminal::AwaitOutput(const std::string& text) {
  return DrainUntil([&] { return output_.find(text) != std::string::npos; });
}

void PseudoTerminal::Type(const std::string& keys) {
  if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
    ADD_FAILURE() << "typing failed";
}

termios PseudoTerminal::Settings() const {
  termios now{};
  tcgetattr(slave_, &now);
  return now;
}

}  // namespace fl::test
