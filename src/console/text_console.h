// The console on a text screen of the back end's own (a window, a page):
// how the console's bytes land on the TextScreen, and how keys typed as PC
// codes reach the line editor.  Shared by every back end that shows the
// dialogue itself; the back end only brings the keys and shows the screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/text_screen.h"

namespace fl {

// The console's output at the cursor: UTF-8 text (each character as its
// Latin-1 code), "\b" one place back (from column 0 to the end of the row
// above, where the line being edited wrapped), "\n" the start of the next
// line.
void TextConsoleWrite(TextScreen& screen, std::string_view bytes);

// A line beside the dialogue, on rows of its own, broken between words to
// fit the screen's width: a line end first when the cursor is not at the
// start of a row, and one after it.
void TextConsoleNotice(TextScreen& screen, std::string_view line);

// `text` in rows of at most `columns` characters (UTF-8 counts by
// characters), broken at blanks, which are dropped there; a word longer
// than a row is cut, after a "/" where it has one.
std::vector<std::string> WrapWords(std::string_view text, size_t columns);

// Typed keys come as the PC's codes (a Latin-1 character, or 0 and a scan
// code); the line editor takes characters as UTF-8, as from a terminal, so
// that a typed name reads the same whichever way it came.
struct TypedKeyState {
  bool afterExtended = false;  // the next code is a scan code
};

// The bytes for the line editor that `code` stands for: one, or two for a
// Latin-1 letter beyond ASCII.  Returns how many were put in `out`.
size_t TypedKeyBytes(TypedKeyState& state, uint8_t code, uint8_t out[2]);

}  // namespace fl
