#include "console/text_console.h"

namespace fl {

void TextConsoleWrite(TextScreen& screen, std::string_view bytes) {
  for (size_t start = 0; start < bytes.size();) {
    const size_t end = bytes.find_first_of("\n\b", start);
    TextScreenWriteUtf8(screen,
                        bytes.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    if (bytes[end] == '\n') {
      TextScreenWrite(screen, "\r\n");
    } else if (screen.cursorColumn == 0 && screen.cursorRow > 0) {
      // Back across the row end the line wrapped at, so that a rubbed-out
      // wrapped line leaves the screen showing the line (the PC's teletype
      // stopped at column 0).
      --screen.cursorRow;
      screen.cursorColumn = kTextColumns - 1;
      ++screen.revision;
    } else {
      TextScreenPut(screen, '\b');
    }
    start = end + 1;
  }
}

void TextConsoleNotice(TextScreen& screen, std::string_view line) {
  if (screen.cursorColumn != 0) TextScreenWrite(screen, "\r\n");
  TextScreenWriteUtf8(screen, line);
  TextScreenWrite(screen, "\r\n");
}

size_t TypedKeyBytes(TypedKeyState& state, uint8_t code, uint8_t out[2]) {
  const bool scan = state.afterExtended;
  state.afterExtended = !scan && code == 0;
  if (scan || code < 0x80) {
    out[0] = code;
    return 1;
  }
  out[0] = static_cast<uint8_t>(0xC0 | (code >> 6));
  out[1] = static_cast<uint8_t>(0x80 | (code & 0x3F));
  return 2;
}

}  // namespace fl
