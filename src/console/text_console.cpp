#include "console/text_console.h"

#include "pc/utf8.h"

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
  for (const std::string& row : WrapWords(line, kTextColumns)) {
    TextScreenWriteUtf8(screen, row);
    // A full row has moved the cursor to the next one already.
    if (screen.cursorColumn != 0) TextScreenWrite(screen, "\r\n");
  }
}

namespace {

size_t Characters(std::string_view s) {
  size_t n = 0;
  for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// The bytes of the first `n` characters of `s`.
size_t BytesOf(std::string_view s, size_t n) {
  size_t i = 0;
  for (size_t seen = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && seen++ == n) break;
  }
  return i;
}

}  // namespace

std::vector<std::string> WrapWords(std::string_view text, size_t columns) {
  std::vector<std::string> rows;
  if (columns == 0) return rows;
  std::string row;
  size_t rowLength = 0;
  size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(at, end - at);
    at = end;
    while (!word.empty()) {
      const size_t length = Characters(word);
      const size_t room = rowLength == 0 ? columns : columns - rowLength - 1;
      if (length <= room) {
        if (rowLength != 0) row += ' ';
        row += word;
        rowLength += (rowLength != 0) + length;
        break;
      }
      if (rowLength != 0 && length <= columns) {
        rows.push_back(row);
        row.clear();
        rowLength = 0;
        continue;
      }
      if (rowLength != 0) {
        rows.push_back(row);
        row.clear();
        rowLength = 0;
      }
      // Longer than a row: cut, after the last "/" that fits when there is one.
      size_t cut = BytesOf(word, columns);
      const size_t slash = word.substr(0, cut).rfind('/');
      if (slash != std::string_view::npos && slash > 0) cut = slash + 1;
      rows.emplace_back(word.substr(0, cut));
      word.remove_prefix(cut);
    }
    if (rowLength == columns) {
      rows.push_back(row);
      row.clear();
      rowLength = 0;
    }
  }
  if (rowLength != 0) rows.push_back(row);
  return rows;
}

size_t TypedKeyBytes(TypedKeyState& state, uint8_t code, uint8_t out[2]) {
  const bool scan = state.afterExtended;
  state.afterExtended = !scan && code == 0;
  if (scan) {
    out[0] = code;
    return 1;
  }
  return EncodeLatin1AsUtf8(code, out);
}

}  // namespace fl
