/*
 * Edits one line as a state machine: StartLine empties it, then EditKey takes one code at a time,
 * updates the line and returns the bytes to echo. The caller does the reading and writing and
 * keeps the LineEditor between calls, since a UTF-8 character or an extended key spans several
 * codes. In UTF-8 mode the character count rises with a first byte, not with those after it.
 */
#include "console/line_editor.h"

namespace fl {

namespace {

bool IsContinuation(unsigned char c) { return c >= 0x80 && c < 0xC0; }

size_t CharacterLength(const LineEditor& editor, unsigned char lead) {
  if (!editor.utf8) return 1;
  return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// Takes back the last character; true when there was one.
bool TakeBack(LineEditor& editor) {
  // No continuation byte may attach to what remains once the last character goes.
  editor.owedContinuations = 0;
  if (editor.utf8)
    while (!editor.line.empty() && IsContinuation(static_cast<unsigned char>(editor.line.back())))
      editor.line.pop_back();
  if (editor.line.empty()) return false;
  editor.line.pop_back();
  --editor.characters;
  return true;
}

}  // namespace

void StartLine(LineEditor& editor) {
  editor.line.clear();
  editor.characters = 0;
  editor.owedContinuations = 0;
  editor.droppingCharacter = false;
  editor.afterExtendedPrefix = false;
}

EditResult EditKey(LineEditor& editor, uint8_t code) {
  EditResult result;
  if (editor.afterExtendedPrefix) {
    // Swallowed before the switch, so a scan code of 8 or 13 neither erases nor ends the line.
    editor.afterExtendedPrefix = false;
    return result;
  }
  if (editor.utf8 && IsContinuation(code)) {
    // Only the bytes its first byte announced belong to a character.
    if (!editor.droppingCharacter && editor.owedContinuations > 0) {
      --editor.owedContinuations;
      editor.line.push_back(static_cast<char>(code));
      result.echo.push_back(static_cast<char>(code));
    }
    return result;
  }
  editor.droppingCharacter = false;
  editor.owedContinuations = 0;
  switch (code) {
    case 0: editor.afterExtendedPrefix = true; return result;
    case '\r':
    case '\n':
      result.step = EditStep::LineDone;
      result.echo = "\n";
      return result;
    case 8:
    case 127:
      if (TakeBack(editor)) result.echo = "\b \b";
      return result;
    case 27:
      while (TakeBack(editor)) result.echo += "\b \b";
      return result;
    case 4:  // Ctrl+D: end of input, as on a shell
      if (!editor.line.empty()) return result;
      result.step = EditStep::InputEnded;
      result.echo = "\n";
      return result;
    default: break;
  }
  if (code < 32) return result;
  const size_t length = CharacterLength(editor, code);
  if (editor.characters >= kLineEditorMax) {
    editor.droppingCharacter = length > 1;
    return result;
  }
  ++editor.characters;
  // In UTF-8 mode 0xC3 has length 2, so one continuation byte is owed; 0xA9 then fills it and a
  // further one is ignored.
  editor.owedContinuations = static_cast<uint8_t>(length - 1);
  editor.line.push_back(static_cast<char>(code));
  result.echo.push_back(static_cast<char>(code));
  return result;
}

}  // namespace fl
