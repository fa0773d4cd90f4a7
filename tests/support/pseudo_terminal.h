// The test's side of a pseudo-terminal: the master to type into and read the
// program's output from, and the slave kept open by the test so that the
// terminal's settings can be read before, during and after a run.
#pragma once

#include <termios.h>

#include <string>

namespace fl::test {

class PseudoTerminal {
 public:
  // A failed test when no pseudo-terminal can be had; ok() then says so.
  PseudoTerminal();
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool ok() const { return slave_ >= 0; }
  // The path a child opens to make it its controlling terminal.
  const std::string& slaveName() const { return slaveName_; }

  // Takes in what the other side wrote, waiting up to `timeoutMs` for the
  // first of it.
  void Drain(int timeoutMs);
  const std::string& output() const { return output_; }
  void Type(const std::string& keys);
  termios Settings() const;
  // In a forked child that does not exec: the test's ends are not its own.
  void CloseInChild();

 private:
  int master_ = -1, slave_ = -1;
  std::string slaveName_;
  std::string output_;
};

}  // namespace fl::test
