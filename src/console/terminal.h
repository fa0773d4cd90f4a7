// The console on the process's standard input and output: a terminal, or a
// file or pipe.  On a terminal the keys come one at a time (character mode,
// only while a line is read), cursor and function keys arrive as PC key
// codes, Ctrl+Z stops the program with the terminal as the user had it and
// `fg` brings the line back.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <cstddef>

#include "console/console_device.h"

namespace fl {

// What the terminal console keeps between calls; the part its signal
// handlers share is apart, in terminal.cpp.
struct TerminalState {
  // What Start found on standard input and output.
  bool stdinIsTerminal = false;
  bool stdoutIsTerminal = false;
  bool haveInitialSettings = false;
  termios initialSettings{};       // put back by Finish
  bool translateLineEnds = false;  // the terminal does not turn "\n" into "\r\n" itself
  bool atLineStart = true;

  // Standard input read ahead.
  unsigned char input[4096] = {};
  size_t inputHead = 0;
  size_t inputTail = 0;
  bool inputEnded = false;

  // Codes of a translated key sequence still to hand out.
  int pending[2] = {};
  int pendingCount = 0;
  int pendingNext = 0;
};

class TerminalConsole final : public ConsoleDevice {
 public:
  // Looks at standard input and output again: records the terminal's
  // settings and forgets any input read ahead.
  void Start();

  void Write(std::string_view bytes) override;
  void ClearScreen() override;
  void DropTypedKeys() override;
  bool Interactive() const override;
  bool Utf8() const override { return true; }
  void BeginLine() override;
  void EndLine() override;
  int ReadCode() override;
  void Finish() override;

  // Standard input from a file or pipe only (not Interactive): its next
  // byte, kInputEnded, or kNothingYet when none arrived within `timeoutMs`
  // (0: do not wait), so a window can be kept alive between the bytes.
  int ReadPipedByte(int timeoutMs);

 private:
  TerminalState state_;
};

constexpr int kNothingYet = -3;

// Whether a file of this type (st_mode) carries scripted answers: a pipe, a
// socket or a regular file.  A terminal or any other device (/dev/null, as a
// desktop launcher gives) does not: then a window takes the typed keys.
bool CarriesAnswers(mode_t mode);
// The same for standard input as it is now.
bool StandardInputCarriesAnswers();

// Throws away what was typed into the terminal on `fd` and not yet read,
// so that it does not reach the shell after the program; nothing when `fd`
// is no terminal or the program is not its foreground.
void DropTerminalTypeAhead(int fd);

// The one terminal of the process.
TerminalConsole& Terminal();

// Whether two terminal settings are the same in every flag and control
// character: a run must leave the terminal as it found it.
bool SameTerminalSettings(const termios& a, const termios& b);

}  // namespace fl
