// A row of a text screen as text, blanks at its end dropped.
#pragma once

#include <string>

#include "pc/text_screen.h"

namespace fl::test {

inline std::string RowText(const TextScreen& screen, int row) {
  std::string text;
  for (const TextCell& cell : screen.cells[row]) text.push_back(static_cast<char>(cell.code));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace fl::test
