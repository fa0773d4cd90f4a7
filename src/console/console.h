// The text console: prompts, line input, the integer and text reads, the
// fatal report.  Its rules live here and in the line editor; the screen and
// keys are a ConsoleDevice's, the terminal unless a back end sets another.
// The dialogue's state is a Console that the run owns and hands to every
// call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console_device.h"
#include "console/line_editor.h"

namespace fl {

struct Console {
  bool started = false;             // the first call starts it (ConsoleStart)
  ConsoleDevice* device = nullptr;  // set by ConsoleStart: the terminal unless another is given
  // What was written since the last line end: the prompt that a redraw shows
  // again before the line typed so far.
  std::string prompt;
  LineEditor editor;
  // The line the reads work on: `linePos` is where the next read starts,
  // `lineOpen` whether a line has been read and not yet finished with.
  std::string line;
  size_t linePos = 0;
  bool lineOpen = false;
};

// Starts the terminal (its settings are put back by ConsoleShutdown, and at
// any exit), makes `device` (nullptr: the terminal) the console's, and
// clears the console's state.
void ConsoleStart(Console& console, ConsoleDevice* device = nullptr);
void ConsoleShutdown(Console& console);

// From now on the console reads and writes through `device` (nullptr: the
// terminal).  The device must outlive its use; drops the line read so far.
void SetConsoleDevice(Console& console, ConsoleDevice* device);
ConsoleDevice& ActiveConsoleDevice(Console& console);

// Written at the cursor, no line end, shown at once.
void ConsoleWrite(Console& console, std::string_view text);

// Skips codes 0..32 across lines, then reads a word of up to 32 characters
// in the number grammar (number.h).  Any other word is the fatal report with
// code 106.  End of input ends the program with exit code 0.
int32_t ConsoleReadInteger(Console& console);
// Drops what is left of the current line.
void ConsoleSkipLine(Console& console);
// The next line (or the rest of the current one), at most `capacity`
// characters, untrimmed; the rest of a longer line is dropped.  End of input
// ends the program with exit code 0.
std::string ConsoleReadText(Console& console, size_t capacity);

// "Runtime error <code> at <place>." and a line end, then the program ends
// with that code.
[[noreturn]] void FatalReport(Console& console, int code, std::string_view place);

// A line for the user beside the dialogue: on standard error, and on the
// console's own screen when it has one (then the prompt that follows starts
// on the next line), there as `onScreen` when that is not empty; never on
// standard output.
void ConsoleNotice(Console& console, std::string_view line, std::string_view onScreen = {});

// The break key's report, where a ProgramExit of the break key is caught:
// the keys typed ahead dropped, then "^C" and a line end.
void ConsoleReportBreak(Console& console);

// Clears the console's screen and homes the cursor; writes nothing when the
// console has no screen of its own.
void ConsoleClearScreen(Console& console);

}  // namespace fl
