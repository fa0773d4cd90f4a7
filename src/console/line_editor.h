// The console's line input as rules alone: key codes in, what to echo out.
// Typed characters are echoed; Backspace (8 or 127) takes back the last
// character; Escape (27) takes back the whole line; Enter (13 or 10) ends the
// line, echoed as "\n"; Ctrl+D (4) on an empty line ends the input; other
// control codes and extended keys (0 and the scan code after it) are
// ignored; a line holds at most kLineEditorMax characters, and further
// characters are ignored.  Echo is bytes for a cursor: "\b" moves it back one place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fl {

constexpr size_t kLineEditorMax = 126;

struct LineEditor {
  std::string line;
  // A character is a UTF-8 sequence (a terminal) rather than one code (the
  // PC's code page): kept, taken back and counted against the limit whole.
  bool utf8 = false;
  size_t characters = 0;             // in `line`
  uint8_t owedContinuations = 0;     // bytes still to come of the last character
  bool droppingCharacter = false;    // the rest of a character that did not fit
  bool afterExtendedPrefix = false;  // the next code is a scan code
};

enum class EditStep : uint8_t { Editing, LineDone, InputEnded };

struct EditResult {
  EditStep step = EditStep::Editing;
  std::string echo;
};

// Starts a new, empty line; keeps the character rule.
void StartLine(LineEditor& editor);

EditResult EditKey(LineEditor& editor, uint8_t code);

}  // namespace fl
