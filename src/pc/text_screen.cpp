/*
 * Keeps a text screen in memory and turns it into pixels. Text enters as bytes or UTF-8, is
 * reduced to one-byte codes, and passes through TextScreenPut, which changes the grid and cursor
 * and raises the revision. Separately, ReadPsfFont checks a font file and builds a table from
 * those same codes to glyphs. Drawing joins the two: a cell's code picks the glyph, its attribute
 * the colours, and the frame number the blink phase. The screen and the pixels belong to the
 * caller and nothing here locks them; the drawing functions need a font that has been read
 * successfully.
 */
#include "pc/text_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/utf8.h"

namespace fl {

namespace {

void BlankRow(TextScreen& screen, int row) {
  // Blanks take the current attribute, so a scroll after a colour change brings in a row with the
  // new background.
  for (TextCell& cell : screen.cells[row]) cell = TextCell{' ', screen.attribute};
}

// Keeps the column and leaves the revision alone; TextScreenPut raises it once for the whole step.
void LineFeed(TextScreen& screen) {
  if (screen.cursorRow + 1 < kTextRows) {
    ++screen.cursorRow;
    return;
  }
  // Source and destination overlap by 23 rows, so this must be memmove, not memcpy.
  std::memmove(&screen.cells[0], &screen.cells[1],
               sizeof(TextCell) * kTextColumns * (kTextRows - 1));
  BlankRow(screen, kTextRows - 1);
}

// Whether `tail` is the valid start of one UTF-8 character and no more.
bool IsCutShort(std::string_view tail) {
  const int length = Utf8Length(static_cast<unsigned char>(tail[0]));
  // A tail with enough bytes goes to the decoder, valid or not. Only a shorter one can wait, so at
  // most three bytes are held, which is the size of utf8Pending.
  if (length <= 1 || tail.size() >= static_cast<size_t>(length)) return false;
  // E2 82 waits for its third byte, but E2 41 can never become valid and must not be held back.
  for (size_t i = 1; i < tail.size(); ++i)
    if ((static_cast<unsigned char>(tail[i]) & 0xC0) != 0x80) return false;
  return true;
}

// The code of the character at the front of `utf8`, which it then drops.
uint8_t TakeTextCode(std::string_view& utf8) {
  uint32_t codePoint = 0;
  size_t length = DecodeUtf8(utf8, codePoint);
  // An invalid byte counts as one character, so the callers' loops advance on every pass.
  if (length == 0) {
    codePoint = static_cast<unsigned char>(utf8[0]);
    length = 1;
  }
  utf8.remove_prefix(length);
  return codePoint < 256 ? static_cast<uint8_t>(codePoint) : static_cast<uint8_t>('?');
}

uint16_t ReadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t ReadLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// A font's Unicode table as (code point, glyph) pairs; only the first glyph
// named for a code point counts, and only code points below 256 matter here.
struct UnicodeMap {
  // -1 marks a code without a glyph, since 0 is a valid glyph index.
  int32_t glyphOf[256];
  int32_t replacement = -1;  // the glyph for U+FFFD, if any

  UnicodeMap() { std::fill(std::begin(glyphOf), std::end(glyphOf), -1); }
  void Add(uint32_t codePoint, int glyph) {
    if (codePoint < 256 && glyphOf[codePoint] < 0) glyphOf[codePoint] = glyph;
    if (codePoint == 0xFFFD && replacement < 0) replacement = glyph;
  }
};

// PSF 1: per glyph, 16-bit code points up to 0xFFFF; 0xFFFE starts the
// glyph's sequences (combinations of several code points), which are skipped.
bool ReadPsf1Table(std::span<const uint8_t> table, int glyphCount, UnicodeMap& map) {
  size_t at = 0;
  for (int glyph = 0; glyph < glyphCount; ++glyph) {
    bool inSequences = false;
    for (;;) {
      // Each glyph's list needs its own terminator; a table that runs out before the last one is
      // rejected.
      if (at + 2 > table.size()) return false;
      const uint16_t value = ReadLe16(table.data() + at);
      at += 2;
      if (value == 0xFFFF) break;
      // Set before the test below, so the marker itself is not added as a code point. The flag
      // resets with the next glyph.
      if (value == 0xFFFE) inSequences = true;
      if (!inSequences) map.Add(value, glyph);
    }
  }
  return true;
}

// PSF 2: per glyph, UTF-8 characters up to 0xFF; 0xFE starts the sequences.
bool ReadPsf2Table(std::span<const uint8_t> table, int glyphCount, UnicodeMap& map) {
  size_t at = 0;
  for (int glyph = 0; glyph < glyphCount; ++glyph) {
    bool inSequences = false;
    for (;;) {
      if (at >= table.size()) return false;
      // 0xFF and 0xFE cannot occur in UTF-8, so both markers are recognised before decoding is
      // tried.
      if (table[at] == 0xFF) {
        ++at;
        break;
      }
      if (table[at] == 0xFE) {
        inSequences = true;
        ++at;
        continue;
      }
      const std::string_view rest(reinterpret_cast<const char*>(table.data() + at),
                                  table.size() - at);
      uint32_t codePoint = 0;
      const size_t length = DecodeUtf8(rest, codePoint);
      if (length == 0) return false;
      at += length;
      if (!inSequences) map.Add(codePoint, glyph);
    }
  }
  return true;
}

constexpr uint8_t kPsf1Magic[2] = {0x36, 0x04};
constexpr uint8_t kPsf2Magic[4] = {0x72, 0xB5, 0x4A, 0x86};
// Larger glyphs are no console font; the bound keeps a bad header from
// asking for huge amounts of memory.
constexpr uint32_t kMaxGlyphSide = 64;
// Also keeps every glyph index at 65535 or below, so it fits the 16-bit entries of glyphOfCode.
constexpr uint32_t kMaxGlyphs = 65536;

}  // namespace

void TextScreenClear(TextScreen& screen) {
  for (int row = 0; row < kTextRows; ++row) BlankRow(screen, row);
  screen.cursorRow = 0;
  screen.cursorColumn = 0;
  // Otherwise the first bytes written after the clear would be joined to half a character from
  // before it.
  screen.utf8PendingLength = 0;
  ++screen.revision;
}

void TextScreenPut(TextScreen& screen, uint8_t code) {
  // A cursor set from outside the screen is brought back onto it.
  screen.cursorRow = std::clamp(screen.cursorRow, 0, kTextRows - 1);
  screen.cursorColumn = std::clamp(screen.cursorColumn, 0, kTextColumns - 1);
  switch (code) {
    // Returns rather than breaks, to skip the revision increase below.
    case 7: return;
    case 8:
      if (screen.cursorColumn > 0) --screen.cursorColumn;
      break;
    case 10: LineFeed(screen); break;
    case 13: screen.cursorColumn = 0; break;
    default:
      screen.cells[screen.cursorRow][screen.cursorColumn] = TextCell{code, screen.attribute};
      // The wrap comes right after column 79 is written, not with the next character, so filling
      // the bottom right cell scrolls at once.
      if (++screen.cursorColumn == kTextColumns) {
        screen.cursorColumn = 0;
        LineFeed(screen);
      }
      break;
  }
  ++screen.revision;
}

void TextScreenWrite(TextScreen& screen, std::string_view bytes) {
  for (const char c : bytes) TextScreenPut(screen, static_cast<uint8_t>(c));
}

void TextScreenWriteUtf8(TextScreen& screen, std::string_view utf8) {
  // Declared at function level because utf8 becomes a view into it and is read until the end of
  // the loop.
  std::string joined;
  if (screen.utf8PendingLength > 0) {
    joined.assign(reinterpret_cast<const char*>(screen.utf8Pending), screen.utf8PendingLength);
    joined += utf8;
    utf8 = joined;
    screen.utf8PendingLength = 0;
  }
  while (!utf8.empty()) {
    // For E2, 82 and AC written singly, the first two calls only store bytes; the third decodes
    // U+20AC and puts one "?".
    if (IsCutShort(utf8)) {
      std::copy(utf8.begin(), utf8.end(), screen.utf8Pending);
      screen.utf8PendingLength = static_cast<uint8_t>(utf8.size());
      return;
    }
    TextScreenPut(screen, TakeTextCode(utf8));
  }
}

// Nothing is held over between calls here: a character cut short at the end comes out as its
// separate bytes.
std::string Utf8ToTextCodes(std::string_view utf8) {
  std::string codes;
  while (!utf8.empty()) codes.push_back(static_cast<char>(TakeTextCode(utf8)));
  return codes;
}

// Shown in frames 0 to 7 and hidden in 8 to 15 of each period.
bool TextCursorShown(uint32_t frame) { return frame % kCursorBlinkFrames < kCursorBlinkFrames / 2; }
bool TextBlinkShown(uint32_t frame) { return frame % kTextBlinkFrames < kTextBlinkFrames / 2; }

// Header values go into locals and are checked first; the font is assigned only after the last
// failure exit.
bool ReadPsfFont(std::span<const uint8_t> bytes, Font& font, std::string& error) {
  uint32_t width = 0, height = 0, glyphCount = 0, glyphBytes = 0, headerSize = 0;
  bool hasTable = false;
  bool version2 = false;
  if (bytes.size() >= 4 && bytes[0] == kPsf1Magic[0] && bytes[1] == kPsf1Magic[1]) {
    const uint8_t mode = bytes[2];
    width = 8;
    height = bytes[3];
    glyphCount = (mode & 0x01) ? 512 : 256;
    hasTable = (mode & 0x06) != 0;
    glyphBytes = height;
    headerSize = 4;
  } else if (bytes.size() >= 32 &&
             std::equal(std::begin(kPsf2Magic), std::end(kPsf2Magic), bytes.begin())) {
    version2 = true;
    // Glyphs start where the header says it ends, so a header longer than the 32 bytes read here
    // is skipped whole.
    headerSize = ReadLe32(&bytes[8]);
    hasTable = (ReadLe32(&bytes[12]) & 0x01) != 0;
    glyphCount = ReadLe32(&bytes[16]);
    glyphBytes = ReadLe32(&bytes[20]);
    height = ReadLe32(&bytes[24]);
    width = ReadLe32(&bytes[28]);
    if (headerSize < 32) {
      error = "the font's header is too short";
      return false;
    }
  } else {
    error = "not a PSF font";
    return false;
  }
  // Must precede the glyph size check: with sides of at most 64 its product stays within 512 and
  // cannot wrap.
  if (width == 0 || height == 0 || width > kMaxGlyphSide || height > kMaxGlyphSide) {
    error = "the font's glyphs are " + std::to_string(width) + " x " + std::to_string(height) +
            " pixels";
    return false;
  }
  if (glyphCount == 0 || glyphCount > kMaxGlyphs) {
    error = "the font holds " + std::to_string(glyphCount) + " glyphs";
    return false;
  }
  // Rows are padded to whole bytes: a 9 x 16 glyph takes 2 bytes a row, 32 in all.
  if (glyphBytes != height * ((width + 7) / 8)) {
    error = "the font's glyph size does not match its width and height";
    return false;
  }
  // Computed in 64 bits, because a header size near the 32-bit limit would wrap and pass the check
  // below.
  const uint64_t glyphEnd = uint64_t{headerSize} + uint64_t{glyphCount} * glyphBytes;
  if (glyphEnd > bytes.size()) {
    error = "the font ends inside its glyphs";
    return false;
  }

  UnicodeMap map;
  const int count = static_cast<int>(glyphCount);
  if (hasTable) {
    const auto table = bytes.subspan(static_cast<size_t>(glyphEnd));
    if (!(version2 ? ReadPsf2Table(table, count, map) : ReadPsf1Table(table, count, map))) {
      error = "the font's Unicode table is cut short or malformed";
      return false;
    }
  } else {
    for (int code = 0; code < std::min(256, count); ++code)
      map.Add(static_cast<uint32_t>(code), code);
  }
  // Codes without a glyph show the U+FFFD glyph, else the one for "?", else glyph 0, so each code
  // ends with a valid index.
  int32_t fallback =
      map.replacement >= 0 ? map.replacement : map.glyphOf[static_cast<uint8_t>('?')];
  if (fallback < 0) fallback = 0;

  font.width = static_cast<int>(width);
  font.height = static_cast<int>(height);
  font.glyphCount = count;
  // The header is left out, so glyph 0 begins at offset 0, as FontGlyphRow expects.
  font.bitmaps.assign(bytes.begin() + headerSize,
                      bytes.begin() + static_cast<std::ptrdiff_t>(glyphEnd));
  for (int code = 0; code < 256; ++code)
    font.glyphOfCode[code] =
        static_cast<uint16_t>(map.glyphOf[code] >= 0 ? map.glyphOf[code] : fallback);
  error.clear();
  return true;
}

// Does not check its arguments; glyph and row must lie inside the font. In an 8 x 16 font, row 2
// of glyph 65 is at byte 65 * 16 + 2 = 1042.
const uint8_t* FontGlyphRow(const Font& font, int glyph, int row) {
  const size_t rowBytes = static_cast<size_t>((font.width + 7) / 8);
  return font.bitmaps.data() + (static_cast<size_t>(glyph) * static_cast<size_t>(font.height) +
                                static_cast<size_t>(row)) *
                                   rowBytes;
}

bool FontPixel(const Font& font, int glyph, int x, int y) {
  const uint8_t* row = FontGlyphRow(font, glyph, y);
  // Pixel 9 is in byte 1 under mask 0x40.
  return (row[x / 8] & (0x80 >> (x % 8))) != 0;
}

// The font is part of the build; a build whose font does not read is broken,
// and saying so beats drawing nothing.
const Font& BuiltInFont() {
  // A function-local static is initialised once, on first use, even if several threads arrive
  // together.
  static const Font font = [] {
    Font f;
    std::string error;
    if (!ReadPsfFont(BuiltInFontBytes(), f, error)) {
      std::fprintf(stderr, "fractal-landscape: the built-in console font: %s\n", error.c_str());
      std::abort();
    }
    return f;
  }();
  return font;
}

int TextCellWidth(const Font& font) { return font.width == 8 ? 9 : font.width; }
int TextScreenPixelWidth(const Font& font) { return kTextColumns * TextCellWidth(font); }
int TextScreenPixelHeight(const Font& font) { return kTextRows * font.height; }

void RenderTextCell(const TextScreen& screen, const Font& font, uint32_t frame,
                    const uint32_t colours[16], uint32_t* pixels, size_t pitch, int row,
                    int column) {
  if (row < 0 || row >= kTextRows || column < 0 || column >= kTextColumns) return;
  const int cellWidth = TextCellWidth(font);
  const TextCell cell = screen.cells[row][column];
  // Attribute 0x9F gives foreground 15 and background 1, and blinks. Bit 7 is masked out of the
  // background, which therefore has only colours 0 to 7.
  const uint32_t foreground = colours[cell.attribute & 0x0F];
  const uint32_t background = colours[(cell.attribute >> 4) & 0x07];
  const bool glyphShown = (cell.attribute & 0x80) == 0 || TextBlinkShown(frame);
  const int glyph = font.glyphOfCode[cell.code];
  const bool cursorHere =
      TextCursorShown(frame) && row == screen.cursorRow && column == screen.cursorColumn;
  // The VGA's default cursor for a 16-line font covers lines 13 and 14.
  const int cursorTop = std::max(0, font.height - 3);
  // The lower bound of 0 keeps the cursor inside the cell for fonts of one or two lines.
  const int cursorBottom = std::max(0, font.height - 2);
  // The pitch counts pixels, not bytes, as the pointer steps over whole 32-bit values.
  uint32_t* origin = pixels + static_cast<size_t>(row * font.height) * pitch +
                     static_cast<size_t>(column * cellWidth);
  for (int y = 0; y < font.height; ++y) {
    uint32_t* out = origin + static_cast<size_t>(y) * pitch;
    // The cursor replaces the glyph's pixels over the full cell width, ninth column included, and
    // still shows when the character is blinked off.
    if (cursorHere && y >= cursorTop && y <= cursorBottom) {
      std::fill(out, out + cellWidth, foreground);
      continue;
    }
    const uint8_t* bits = FontGlyphRow(font, glyph, y);
    for (int x = 0; x < cellWidth; ++x) {
      // The width test must come before the bits are read: column 8 of an 8-pixel font would take
      // its pixel from the next row's byte.
      const bool set = glyphShown && x < font.width && (bits[x / 8] & (0x80 >> (x % 8))) != 0;
      out[x] = set ? foreground : background;
    }
  }
}

void RenderTextScreen(const TextScreen& screen, const Font& font, uint32_t frame,
                      const uint32_t colours[16], uint32_t* pixels, size_t pitch) {
  for (int row = 0; row < kTextRows; ++row)
    for (int column = 0; column < kTextColumns; ++column)
      RenderTextCell(screen, font, frame, colours, pixels, pitch, row, column);
}

}  // namespace fl
