// How the program ends: every way out goes through ProgramExit, which main
// catches, so the terminal, the speaker and the window are always put back.
#pragma once

namespace fl {

struct ProgramExit {
  int code;
  // Quit requests (window closed, script used up, SIGTERM) restore the text
  // mode; the break key leaves the display as it is.
  bool restoreTextMode;
  // The break key's end: whoever catches it shows the break report on the
  // run's console (ConsoleReportBreak), which nothing below the run knows.
  bool breakKey = false;
};

[[noreturn]] void ExitProgram(int code, bool restoreTextMode = false);

// The break key (Ctrl+C on the terminal, Ctrl+Break in the window, {brk} in a
// key script).  Async-signal-safe: it only sets a flag.
void RequestBreak();
bool BreakRequested();

// A request to end the run cleanly with exit code 0 (window closed, SIGTERM).
// Async-signal-safe.
void RequestQuit();
bool QuitRequested();

// Honours a pending break (exit code 255, as the break key's end) or quit
// (exit 0).  Called at every console read and write and at every view-loop
// key poll.
void HonourPendingStops();

// SIGINT becomes the break key, SIGTERM a quit request, SIGPIPE is ignored
// so a closed standard output is an error on write, not a silent death.
void InstallSignalHandlers();

// Points standard input, output or error at /dev/null when the program was
// started with it closed, so that no file opened later takes its number and
// receives the console's text.  First thing in main.
void OpenMissingStandardStreams();

// For tests: forget pending requests.
void ResetStopRequests();

}  // namespace fl
