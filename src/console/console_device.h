// Where the console's text goes and its keys come from.  The terminal is the
// first device; a text screen in a window or a browser canvas is another.  The
// console (console.h) keeps the dialogue's rules and calls only this.
#pragma once

#include <string_view>

namespace fl {

// What ReadCode returns besides a code 0..255.
constexpr int kInputEnded = -1;  // the input is over (end of file, hang-up, Ctrl+D in a window)
constexpr int kRedrawLine =
    -2;  // the screen lost the line being typed: write the prompt and it again

class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;

  // Bytes at the cursor, shown at once: a printable byte is shown and moves
  // the cursor on, "\b" moves it back one place, "\n" moves it to the start
  // of the next line.  A failed write is dropped.
  virtual void Write(std::string_view bytes) = 0;
  // A line beside the dialogue (why a palette was refused), already on
  // standard error: a device with a screen of its own shows it there too,
  // followed by a line end; it is never part of the transcript.
  virtual void Notice(std::string_view line) { (void)line; }
  // The fatal report, written like any text.  A device whose screen goes
  // away with the program also makes sure the report is seen elsewhere.
  virtual void ReportFatal(std::string_view report) { Write(report); }
  // The break key empties the key buffer before its report: the keys typed
  // ahead of it are gone.
  virtual void DropTypedKeys() {}
  // Clears the screen and homes the cursor.  A device with no screen of its
  // own (a pipe) writes nothing.
  virtual void ClearScreen() = 0;

  // True when a person types keys one at a time: the console edits the line
  // itself (line_editor.h), with the codes of ReadCode as PC key codes (a
  // character, or 0 and then a scan code).  False when whole lines come
  // from a file or pipe: ReadCode gives its bytes as they are.
  virtual bool Interactive() const = 0;
  // Interactive only: characters are UTF-8 sequences rather than one code.
  virtual bool Utf8() const { return false; }

  // Around the reads of one line, Interactive only: a terminal takes its
  // keys one at a time only meanwhile, so a crash anywhere else leaves it as
  // the user had it.
  virtual void BeginLine() {}
  virtual void EndLine() {}

  // The next code, kInputEnded, or kRedrawLine.  Waits; keeps the window or
  // page alive meanwhile, and ends the program through HonourPendingStops
  // when a break or quit arrives.
  virtual int ReadCode() = 0;

  // At every end of the program, whatever the exit: leave the screen ready
  // for whatever comes next (the terminal's settings as found, the cursor at
  // the start of a line).  May run from atexit: plain data only.
  virtual void Finish() {}
};

}  // namespace fl
