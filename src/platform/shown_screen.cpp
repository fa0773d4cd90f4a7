/*
 * Detects changes by comparing the live screen with what was last shown: the picture check records
 * the new state itself, while the text check leaves that to a later Drawn call.
 */
#include "platform/shown_screen.h"

#include <algorithm>
#include <cstring>

namespace fl {

namespace {

// Only blinking characters make the blink phase matter.
bool HasBlinkingCells(const TextScreen& screen) {
  for (const auto& row : screen.cells)
    for (const TextCell& cell : row)
      if (cell.attribute & 0x80) return true;
  return false;
}

}  // namespace

bool ShownPicture::TakeChanges() {
  // Colours count too: cycling them alters the picture while its pixels stay the same.
  if (std::memcmp(pixels, DisplayMemory, sizeof pixels) == 0 &&
      SameColours(colours, ColourRegisters))
    return false;
  // Recorded before anything is drawn, so a second call without new changes returns false.
  std::memcpy(pixels, DisplayMemory, sizeof pixels);
  std::memcpy(colours, ColourRegisters, sizeof colours);
  return true;
}

TextRedraw ShownText::Needed(const TextScreen& screen, uint32_t frame) const {
  if (!valid_ || revision_ != screen.revision || cursorRow_ != screen.cursorRow ||
      cursorColumn_ != screen.cursorColumn)
    return TextRedraw::Whole;
  // Blinking cells may be anywhere, so one cell is not enough.
  if (blink_ != TextBlinkShown(frame) && HasBlinkingCells(screen)) return TextRedraw::Whole;
  if (cursor_ == TextCursorShown(frame)) return TextRedraw::Nothing;
  // A cursor outside the grid, say at row kTextRows, has no cell to redraw.
  const bool onScreen = screen.cursorRow >= 0 && screen.cursorRow < kTextRows &&
                        screen.cursorColumn >= 0 && screen.cursorColumn < kTextColumns;
  return onScreen ? TextRedraw::CursorCell : TextRedraw::Whole;
}

void ShownText::Drawn(const TextScreen& screen, uint32_t frame) {
  valid_ = true;
  revision_ = screen.revision;
  cursorRow_ = screen.cursorRow;
  cursorColumn_ = screen.cursorColumn;
  cursor_ = TextCursorShown(frame);
  blink_ = TextBlinkShown(frame);
}

}  // namespace fl
