// The PC's 80 x 25 colour text mode as plain data: the character grid with
// its attributes, the cursor, the BIOS teletype output (wrap, scroll, CR, LF,
// Backspace), the console font and the drawing of the screen into pixels.
// Any back end that shows the dialogue (a window, a canvas) draws this one
// screen; nothing here knows how it reaches the user.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fl {

constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
// Light grey on black, the attribute the mode set leaves.
constexpr uint8_t kTextAttribute = 0x07;

// The underline cursor is shown for the first half of every period, as the
// VGA blinked it; characters whose attribute has bit 7 set blink at half
// that rate.  Both count display frames (70.086 Hz).
constexpr uint32_t kCursorBlinkFrames = 16;
constexpr uint32_t kTextBlinkFrames = 32;

// One character cell: the character's code (Latin-1: 32..126 and 160..255
// are the printable ones) and its attribute (foreground colour in bits 0..3,
// background in bits 4..6, blink in bit 7).
struct TextCell {
  uint8_t code = ' ';
  uint8_t attribute = kTextAttribute;
};

struct TextScreen {
  TextCell cells[kTextRows][kTextColumns];
  int cursorRow = 0;
  int cursorColumn = 0;
  // The attribute of characters written from now on.
  uint8_t attribute = kTextAttribute;
  // Goes up with every change of cells or cursor, so a back end redraws only
  // when it moved (or the cursor's blink phase did).
  uint32_t revision = 0;
  // The start of a UTF-8 character whose rest the next write brings.
  uint8_t utf8Pending[3] = {};
  uint8_t utf8PendingLength = 0;
};

// Blanks in the current attribute, cursor at the top left (the mode set).
void TextScreenClear(TextScreen& screen);

// One byte as the BIOS teletype output took it: 13 returns to column 0, 10
// moves down a row, 8 moves left (erasing nothing) unless at column 0, 7 is
// the bell and changes nothing; any other code is written at the cursor,
// which moves right and past column 80 to the start of the next row.  Moving
// down from the last row scrolls the screen up one row, the new row blank.
void TextScreenPut(TextScreen& screen, uint8_t code);

// Each byte through TextScreenPut.
void TextScreenWrite(TextScreen& screen, std::string_view bytes);

// UTF-8 text, each character as its Latin-1 code; characters beyond Latin-1
// become "?", and a byte that is not part of valid UTF-8 stands for itself.
// A character cut short at the end waits for the next write to finish it
// (an echo comes a byte at a time).
void TextScreenWriteUtf8(TextScreen& screen, std::string_view utf8);
// The same decoding: the Latin-1 codes of `utf8`, one byte per character.
std::string Utf8ToTextCodes(std::string_view utf8);

// Cursor visibility and character blink at a display frame.
bool TextCursorShown(uint32_t frame);
bool TextBlinkShown(uint32_t frame);

// A bitmap console font: `glyphCount` glyphs of `height` rows, each row
// `(width + 7) / 8` bytes with the leftmost pixel in the top bit.
// `glyphOfCode` maps each Latin-1 code to the glyph that shows it (the
// font's own replacement glyph, or "?", where the font has none).
struct Font {
  int width = 0;
  int height = 0;
  int glyphCount = 0;
  std::vector<uint8_t> bitmaps;
  uint16_t glyphOfCode[256] = {};
};

// Reads a PSF version 1 or 2 font (not compressed).  Fonts with a Unicode
// table are mapped through it; a font without one is taken to hold the
// codes in order.  On failure returns false, leaves `font` as it was and
// says why in `error`.
bool ReadPsfFont(std::span<const uint8_t> bytes, Font& font, std::string& error);

// Row `row` (0 at the top) of glyph `glyph`: `(width + 7) / 8` bytes.
const uint8_t* FontGlyphRow(const Font& font, int glyph, int row);
bool FontPixel(const Font& font, int glyph, int x, int y);

// The console font the program is built with (a Debian console font made
// into data at build time, so no file is needed at run time), read once.
std::span<const uint8_t> BuiltInFontBytes();
const Font& BuiltInFont();

// Cells are 9 pixels wide for an 8-pixel font, as in VGA text mode (the
// ninth column blank), otherwise as wide as the font.
int TextCellWidth(const Font& font);
int TextScreenPixelWidth(const Font& font);   // 80 cells
int TextScreenPixelHeight(const Font& font);  // 25 cells

// The VGA's 16 text colours as 8-bit red, green and blue.
struct Rgb8 {
  uint8_t r, g, b;
};
inline constexpr Rgb8 kTextColours[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// Draws the whole screen at display frame `frame` (cursor and blink phase)
// into `pixels`, TextScreenPixelWidth x TextScreenPixelHeight pixels with
// `pitch` pixels from one row to the next.  `colours` gives the 16 text
// colours in the caller's pixel format.  The cursor is an underline on the
// cell's two lines above the bottom one, in the cell's foreground colour.
void RenderTextScreen(const TextScreen& screen, const Font& font, uint32_t frame,
                      const uint32_t colours[16], uint32_t* pixels, size_t pitch);
// The same for the one cell at `row`, `column` (a blink of the cursor).
void RenderTextCell(const TextScreen& screen, const Font& font, uint32_t frame,
                    const uint32_t colours[16], uint32_t* pixels, size_t pitch, int row,
                    int column);

}  // namespace fl
