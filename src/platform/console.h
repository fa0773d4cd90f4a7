// The text console: prompts, line input, the integer and text reads, the
// fatal report.  On a terminal the console edits the line itself (echo,
// Backspace, Escape); otherwise it reads lines and echoes each one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fl {

// Records the terminal's settings (restored by ConsoleShutdown, whatever the
// exit) and clears the console's state.
void ConsoleInit();
void ConsoleShutdown();

// From now on the reads take `bytes` as they would standard input from a file,
// then meet its end (the fuzzer; no system call per input).  The bytes must
// outlive the reads.  Drops whatever input was buffered.
void ConsoleReadFrom(std::string_view bytes);

// Written at the cursor, no line end, shown at once.
void ConsoleWrite(std::string_view text);

// Skips codes 0..32 across lines, then reads a word of up to 32 characters:
// optional sign, decimal digits or "$" and hex digits, within 32 bits.  Any
// other word is the fatal report with code 106.  End of input ends the
// program with exit code 0.
int32_t ConsoleReadInteger();
// Drops what is left of the current line.
void ConsoleSkipLine();
// The next line (or the rest of the current one), at most `capacity`
// characters, untrimmed; the rest of a longer line is dropped.  End of input
// ends the program with exit code 0.
std::string ConsoleReadText(size_t capacity);

// "Runtime error <code> at <place>." and a line end on standard output, then
// the program ends with that code.
[[noreturn]] void FatalReport(int code, std::string_view place);

// Clears a terminal screen and homes the cursor; writes nothing when
// standard output is not a terminal.
void ConsoleClearScreen();

}  // namespace fl
