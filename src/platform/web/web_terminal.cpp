// In the page the program has no terminal: its console is the page's text
// screen and keyboard, as the PC's was.  So the web build defines the
// process's one console device, the terminal, as those.
#include "platform/terminal.h"

#include "platform/web/web_platform.h"

namespace fl {

TerminalConsole& Terminal() {
  static TerminalConsole terminal;
  return terminal;
}

void TerminalConsole::Start() {}

void TerminalConsole::Write(std::string_view bytes) { WebConsoleWrite(bytes); }

void TerminalConsole::ClearScreen() { WebConsoleClear(); }

// Keys come one at a time: the console edits the line itself.
bool TerminalConsole::Interactive() const { return true; }

void TerminalConsole::BeginLine() {}
void TerminalConsole::EndLine() {}

int TerminalConsole::ReadCode() { return WebConsoleReadCode(); }

void TerminalConsole::Finish() {}

}  // namespace fl
