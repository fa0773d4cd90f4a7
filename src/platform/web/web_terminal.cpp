// In the page the process's standard input and output are no terminal:
// output goes to the browser's developer console, and there is no input.
// The dialogue itself is on the page's text screen (web_platform.cpp).
#include <cstdio>

#include "console/terminal.h"

namespace fl {

TerminalConsole& Terminal() {
  static TerminalConsole terminal;
  return terminal;
}

void TerminalConsole::Start() {}

void TerminalConsole::Write(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

void TerminalConsole::ClearScreen() {}

void TerminalConsole::DropTypedKeys() {}

bool TerminalConsole::Interactive() const { return false; }

void TerminalConsole::BeginLine() {}
void TerminalConsole::EndLine() {}

int TerminalConsole::ReadCode() { return kInputEnded; }

int TerminalConsole::ReadPipedByte(int) { return kInputEnded; }

void TerminalConsole::Finish() {}

}  // namespace fl
