// The text console: prompts, line input, the integer and text reads, the
// fatal report.  Its rules live here and in the line editor; the screen and
// keys are a ConsoleDevice's, the terminal unless a back end sets another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console_device.h"

namespace fl {

// Starts the terminal (its settings are put back by ConsoleShutdown, whatever
// the exit), makes it the device, and clears the console's state.
void ConsoleInit();
void ConsoleShutdown();

// From now on the console reads and writes through `device` (nullptr: the
// terminal).  The device must outlive its use; drops the line read so far.
void SetConsoleDevice(ConsoleDevice* device);
ConsoleDevice& ActiveConsoleDevice();

// Written at the cursor, no line end, shown at once.
void ConsoleWrite(std::string_view text);

// Skips codes 0..32 across lines, then reads a word of up to 32 characters
// in the number grammar (number.h).  Any other word is the fatal report with
// code 106.  End of input ends the program with exit code 0.
int32_t ConsoleReadInteger();
// Drops what is left of the current line.
void ConsoleSkipLine();
// The next line (or the rest of the current one), at most `capacity`
// characters, untrimmed; the rest of a longer line is dropped.  End of input
// ends the program with exit code 0.
std::string ConsoleReadText(size_t capacity);

// "Runtime error <code> at <place>." and a line end, then the program ends
// with that code.
[[noreturn]] void FatalReport(int code, std::string_view place);

// A line for the user beside the dialogue: on standard error, and on the
// console's own screen when it has one (then the prompt that follows starts
// on the next line), there as `onScreen` when that is not empty; never on
// standard output.
void ConsoleNotice(std::string_view line, std::string_view onScreen = {});

// The break key's report: the keys typed ahead dropped, then "^C" and a line
// end.
void ConsoleReportBreak();

// Clears the console's screen and homes the cursor; writes nothing when the
// console has no screen of its own.
void ConsoleClearScreen();

}  // namespace fl
