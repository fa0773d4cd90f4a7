// The test's side of a pseudo-terminal: the master to type into and read the
// child's output from, and the slave kept open by the test so that the
// terminal's settings can be read before, during and after a run.  Every wait
// ends at one deadline, so a child that hangs fails its test, not the run.
#pragma once

#include <termios.h>

#include <chrono>
#include <functional>
#include <string>

namespace fl::test {

class PseudoTerminal {
 public:
  using Clock = std::chrono::steady_clock;

  // A failed test when no pseudo-terminal can be had; ok() then says so.
  // The waits end `guard` from now.
  explicit PseudoTerminal(Clock::duration guard = std::chrono::seconds(5));
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool ok() const { return slave_ >= 0; }
  Clock::time_point deadline() const { return deadline_; }

  // In a forked child: a session of its own whose controlling terminal this
  // is, on standard input and output (and standard error with `error`), the
  // test's ends closed.  Only calls that are safe between fork and exec.
  void AttachInChild(bool error = false);

  // Takes in what the other side wrote, waiting up to `timeoutMs` for the
  // first of it.
  void Drain(int timeoutMs);
  // Takes in output until `done` holds; false when the deadline came first.
  bool DrainUntil(const std::function<bool()>& done);
  bool AwaitOutput(const std::string& text);
  const std::string& output() const { return output_; }
  void Type(const std::string& keys);

  termios Settings() const;
  // As they were when the terminal was made, before any child touched them.
  const termios& initialSettings() const { return initial_; }
  // The child reads a key at a time (canonical mode off).
  bool ReadingKeys() const { return !(Settings().c_lflag & ICANON); }

 private:
  int master_ = -1, slave_ = -1;
  std::string slaveName_;
  std::string output_;
  termios initial_{};
  Clock::time_point deadline_;
};

}  // namespace fl::test
