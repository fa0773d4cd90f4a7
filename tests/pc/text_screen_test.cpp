/*
 * Drives the text screen model, its UTF-8 input, its blink phases, the PSF font reader and the
 * renderer, each through inputs whose result can be worked out by hand. The screen tests start
 * from a cleared screen, write bytes and compare rows, cursor and cell attributes. The font tests
 * build PSF files byte by byte in memory, spoil some of them, and look up glyphs and pixels in
 * what the reader makes of the rest. The last test joins the two halves: it renders a written
 * screen with a made-up font and checks single pixels.
 */
#include "pc/text_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "support/text_rows.h"

namespace fl {
namespace {

using test::RowText;

// The clear gives the known start the tests count on: blank cells in kTextAttribute and the cursor
// at row 0, column 0.
TextScreen Cleared() {
  TextScreen screen;
  TextScreenClear(screen);
  return screen;
}

TEST(TextScreenTeletype, ControlCodesMoveTheCursorAsTheBiosDid) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string row0, row1;
    int cursorRow, cursorColumn;
  };
  // Rows are compared without their trailing blanks. The rub-out runs: "AB" leaves the cursor at
  // column 2, backspace moves it to 1, the space overwrites B and moves it to 2, and the second
  // backspace ends at 1. The 80th character moves the cursor to row 1 at once, so the backspace
  // after it is already at column 0 and stays there.
  const Case cases[] = {
      {"plain text", "Granularity:", "Granularity:", "", 0, 12},
      {"CR returns and overwrites", "ABC\rx", "xBC", "", 0, 1},
      {"LF keeps the column", "AB\nC", "AB", "  C", 1, 3},
      {"CR LF starts a line", "AB\r\nC", "AB", "C", 1, 1},
      {"Backspace erases nothing", "AB\b", "AB", "", 0, 1},
      {"echoed rub-out", "AB\b \b", "A", "", 0, 1},
      {"Backspace stops at column 0", "\b\bA", "A", "", 0, 1},
      {"Backspace does not go up a row", std::string(80, 'x') + "\b", std::string(80, 'x'), "", 1,
       0},
      {"bell changes nothing", "A\aB", "AB", "", 0, 2},
      {"80 columns wrap at once", std::string(80, 'x'), std::string(80, 'x'), "", 1, 0},
      {"81st character on the next row", std::string(80, 'x') + "y", std::string(80, 'x'), "y", 1,
       1},
      {"other control codes are characters", std::string("\x01\x1b", 2), "\x01\x1b", "", 0, 2},
  };
  for (const Case& c : cases) {
    // A new screen per case, so that neither text nor cursor carries over from the case before.
    TextScreen screen = Cleared();
    TextScreenWrite(screen, c.bytes);
    EXPECT_EQ(RowText(screen, 0), c.row0) << c.name;
    EXPECT_EQ(RowText(screen, 1), c.row1) << c.name;
    EXPECT_EQ(screen.cursorRow, c.cursorRow) << c.name;
    EXPECT_EQ(screen.cursorColumn, c.cursorColumn) << c.name;
  }
}

TEST(TextScreenTeletype, LineEndOnTheLastRowScrollsUpOneRow) {
  TextScreen screen = Cleared();
  for (int row = 0; row < kTextRows; ++row) {
    TextScreenWrite(screen, "line " + std::to_string(row));
    if (row + 1 < kTextRows) TextScreenWrite(screen, "\r\n");
  }
  ASSERT_EQ(RowText(screen, 0), "line 0");
  ASSERT_EQ(screen.cursorRow, kTextRows - 1);

  // Changed before the line end, so the row scrolled in can be told from the older ones. Column
  // 10, checked below, lies past both "next" and the last "line" text; its attribute therefore
  // comes from blanking and not from a written character.
  screen.attribute = 0x1E;
  TextScreenWrite(screen, "\r\nnext");
  for (int row = 0; row < kTextRows - 1; ++row)
    EXPECT_EQ(RowText(screen, row), "line " + std::to_string(row + 1));
  EXPECT_EQ(RowText(screen, kTextRows - 1), "next");
  EXPECT_EQ(screen.cursorRow, kTextRows - 1);
  EXPECT_EQ(screen.cursorColumn, 4);
  // The new row is blank in the attribute of the writing.
  EXPECT_EQ(screen.cells[kTextRows - 1][10].attribute, 0x1E);
  EXPECT_EQ(screen.cells[kTextRows - 2][10].attribute, kTextAttribute);

  // Filling the last column of the last row scrolls too.
  TextScreenClear(screen);
  screen.cursorRow = kTextRows - 1;
  // Only the row was set by hand, the column is still 0 from the clear. The last of the characters
  // wraps, and with no row below, the full row moves up by one and leaves an empty one under it.
  TextScreenWrite(screen, std::string(kTextColumns, 'z'));
  EXPECT_EQ(RowText(screen, kTextRows - 2), std::string(kTextColumns, 'z'));
  EXPECT_EQ(RowText(screen, kTextRows - 1), "");
  EXPECT_EQ(screen.cursorColumn, 0);

  // A cursor placed off the screen writes at the nearest cell.
  TextScreenClear(screen);
  // The fields are set directly, with no range check on the way, so the put itself has to bring
  // them into range before it indexes the cells: row 99 becomes the last row, column -5 becomes 0.
  screen.cursorRow = 99;
  screen.cursorColumn = -5;
  TextScreenPut(screen, 'q');
  EXPECT_EQ(screen.cells[kTextRows - 1][0].code, 'q');
}

TEST(TextScreenTeletype, ClearBlanksEveryCellAndHomesTheCursor) {
  TextScreen screen = Cleared();
  TextScreenWrite(screen, "some text\r\nand more");
  // The revision has to change whenever the picture does, so that a reader can tell by comparing
  // it that the screen is different.
  const uint32_t before = screen.revision;
  TextScreenClear(screen);
  for (int row = 0; row < kTextRows; ++row) EXPECT_EQ(RowText(screen, row), "") << row;
  EXPECT_EQ(screen.cells[0][0].attribute, kTextAttribute);
  EXPECT_EQ(screen.cursorRow, 0);
  EXPECT_EQ(screen.cursorColumn, 0);
  EXPECT_NE(screen.revision, before);
  TextScreenPut(screen, 'a');
  // Had the clear moved the revision by one and the put left it alone, it would now be exactly
  // before + 1.
  EXPECT_NE(screen.revision, before + 1);
}

TEST(TextScreenText, Utf8CharactersBecomeLatin1Codes) {
  struct Case {
    const char* name;
    std::string utf8;
    std::string codes;
  };
  // A two-byte character joins its low bits: C3 A9 gives 3 * 64 + 0x29 = 0xE9. A well-formed
  // character above 0xFF becomes a single '?', however many bytes it had, while bytes that form no
  // valid character are kept one by one. The literal is split before "5" because the hex escape
  // would otherwise take that digit as its own.
  const Case cases[] = {
      {"ASCII", "MAPS\\TOPO", "MAPS\\TOPO"},
      {"Latin-1 letters", "\xC3\xA9\xC3\x9F\xC3\xBF", "\xE9\xDF\xFF"},
      {"no-break space", "\xC2\xA0", "\xA0"},
      {"beyond Latin-1",
       "\xE2\x82\xAC"
       "5",
       "?5"},
      {"four-byte character", "\xF0\x9F\x98\x80", "?"},
      {"a lone Latin-1 byte", "caf\xE9!", "caf\xE9!"},
      {"overlong form", "\xC0\xAF", "\xC0\xAF"},
      {"surrogate", "\xED\xA0\x80", "\xED\xA0\x80"},
      {"cut short", "a\xC3-", "a\xC3-"},
      {"lead byte then a non-continuation", "\xE2\x82z", "\xE2\x82z"},
  };
  for (const Case& c : cases) {
    // Conversion alone, one write of the whole string and one write per byte must all agree.
    EXPECT_EQ(Utf8ToTextCodes(c.utf8), c.codes) << c.name;
    TextScreen screen = Cleared();
    TextScreenWriteUtf8(screen, c.utf8);
    EXPECT_EQ(RowText(screen, 0), c.codes) << c.name;
    // The same bytes one write each, as an echo brings them.
    TextScreen bytewise = Cleared();
    // With one byte per call the screen has to keep an unfinished character between calls. For
    // "a\xC3-" the C3 is held back until the '-' shows that it cannot be completed, and then both
    // appear.
    for (const char b : c.utf8) TextScreenWriteUtf8(bytewise, std::string_view(&b, 1));
    EXPECT_EQ(RowText(bytewise, 0), c.codes) << c.name << ", a byte at a time";
  }
  // A character cut short waits for its rest; anything else completes it
  // as bytes of their own.
  TextScreen screen = Cleared();
  TextScreenWriteUtf8(screen, "x\xC3");
  // The held lead byte takes no cell, so only the "x" has moved the cursor.
  EXPECT_EQ(screen.cursorColumn, 1);
  TextScreenWriteUtf8(screen, "\xA9");
  EXPECT_EQ(RowText(screen, 0), "x\xE9");
  TextScreenWriteUtf8(screen, "\xE2\x82");
  TextScreenWriteUtf8(screen, "!");
  EXPECT_EQ(RowText(screen, 0), "x\xE9\xE2\x82!");
}

TEST(TextScreenBlink, CursorBlinksEverySixteenFramesTextAtHalfThatRate) {
  struct Case {
    uint32_t frame;
    bool cursor, text;
  };
  // The cursor shows in the first 8 of every 16 frames, blinking text in the first 16 of every 32.
  // Frame 24 is 8 into its cursor cycle and 24 into its text cycle, so both are off. The last case
  // is the largest counter value, at positions 15 and 31.
  const Case cases[] = {{0, true, true},    {7, true, true},   {8, false, true},
                        {15, false, true},  {16, true, false}, {24, false, false},
                        {31, false, false}, {32, true, true},  {0xFFFFFFFF, false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(TextCursorShown(c.frame), c.cursor) << c.frame;
    EXPECT_EQ(TextBlinkShown(c.frame), c.text) << c.frame;
  }
}

// A PSF 1 font of 256 glyphs of 4 rows; glyph g has every row equal to g.
std::vector<uint8_t> Psf1(bool withTable, int height = 4) {
  // The header is two magic bytes, a mode byte and the height, which is also the bytes per glyph
  // since rows are 8 pixels wide. The flag only announces a table: the caller has to append one
  // entry per glyph, or the file counts as cut short.
  std::vector<uint8_t> bytes = {0x36, 0x04, static_cast<uint8_t>(withTable ? 0x02 : 0x00),
                                static_cast<uint8_t>(height)};
  for (int g = 0; g < 256; ++g)
    for (int r = 0; r < height; ++r) bytes.push_back(static_cast<uint8_t>(g));
  return bytes;
}

// PSF stores its numbers low byte first: 0x00E9 is written as E9 00.
void Add16(std::vector<uint8_t>& bytes, uint16_t value) {
  bytes.push_back(static_cast<uint8_t>(value & 0xFF));
  bytes.push_back(static_cast<uint8_t>(value >> 8));
}

// Low byte first again: 10 is written as 0A 00 00 00.
void Add32(std::vector<uint8_t>& bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

TEST(PsfFont, Version1TableMapsCodesToTheirGlyphs) {
  std::vector<uint8_t> bytes = Psf1(true);
  // Glyph g shows code 255 - g; glyph 1 also shows U+00E9 after a sequence
  // marker (ignored), glyph 2 is the replacement character, glyph 3 '?'.
  for (int g = 0; g < 256; ++g) {
    // Glyphs 2 and 3 give up the codes 253 and 252 that the rule would assign them, which leaves
    // two codes without a glyph to test the fallback.
    if (g == 2) {
      Add16(bytes, 0xFFFD);
    } else if (g == 3) {
      // Glyph 192 names '?' as well, since 255 - 192 = 63. The lookup below expects 3, so the
      // first glyph to name a code keeps it.
      Add16(bytes, '?');
    } else {
      // Reversed order, so a reader that ignored the table and used the code as the glyph number
      // would fail: 'A' is 65 and must give glyph 190.
      Add16(bytes, static_cast<uint16_t>(255 - g));
    }
    // Glyph 1 comes before glyph 22, the rightful owner of 0xE9. If the reader took codes from the
    // sequence, glyph 1 would claim it first.
    if (g == 1) {
      Add16(bytes, 0xFFFE);
      Add16(bytes, 0x00E9);
      Add16(bytes, 0x0301);
    }
    // Ends the entry of this glyph; the next code belongs to the next glyph.
    Add16(bytes, 0xFFFF);
  }
  Font font;
  std::string error;
  ASSERT_TRUE(ReadPsfFont(bytes, font, error)) << error;
  EXPECT_EQ(font.width, 8);
  EXPECT_EQ(font.height, 4);
  EXPECT_EQ(font.glyphCount, 256);
  EXPECT_EQ(font.glyphOfCode[uint8_t{'A'}], 255 - 'A');
  EXPECT_EQ(font.glyphOfCode[0xE9], 255 - 0xE9);  // the sequence did not claim it
  EXPECT_EQ(font.glyphOfCode[uint8_t{'?'}], 3);
  // Codes no glyph names (253 and 252 belonged to glyphs 2 and 3) take the
  // replacement glyph.
  EXPECT_EQ(font.glyphOfCode[253], 2);
  EXPECT_EQ(font.glyphOfCode[252], 2);
  EXPECT_EQ(*FontGlyphRow(font, 200, 3), 200);
  // The highest bit is the leftmost pixel: 0x81 is 10000001, so columns 0 and 7 are set and the
  // six between them are clear.
  EXPECT_TRUE(FontPixel(font, 0x81, 0, 0));
  EXPECT_FALSE(FontPixel(font, 0x81, 1, 0));
  EXPECT_TRUE(FontPixel(font, 0x81, 7, 2));
}

TEST(PsfFont, WithoutTableTheGlyphsAreTheCodesInOrder) {
  Font font;
  std::string error;
  ASSERT_TRUE(ReadPsfFont(Psf1(false), font, error)) << error;
  // With no table to consult, glyph number and character code are the same.
  for (int code = 0; code < 256; ++code) EXPECT_EQ(font.glyphOfCode[code], code);
}

// PSF 2: 3 glyphs of 10 x 2 pixels (two bytes a row), a UTF-8 table.
std::vector<uint8_t> Psf2(uint32_t headerSize = 32) {
  std::vector<uint8_t> bytes = {0x72, 0xB5, 0x4A, 0x86};
  Add32(bytes, 0);           // version
  Add32(bytes, headerSize);  // header size
  Add32(bytes, 1);           // has a Unicode table
  Add32(bytes, 3);           // glyphs
  Add32(bytes, 4);           // bytes per glyph
  Add32(bytes, 2);           // height
  Add32(bytes, 10);          // width
  // The fields above fill exactly 32 bytes. A larger header size pads with zeros, so the glyphs
  // are found only by a reader that goes by the size field.
  bytes.resize(headerSize, 0);
  // Ten pixels take two bytes, with the last six bits unused. In glyph 1 the row FF C0 sets all
  // ten pixels, and 80 40 sets just columns 0 and 9.
  const uint8_t glyphs[3][4] = {{0, 0, 0, 0}, {0xFF, 0xC0, 0x80, 0x40}, {0x12, 0x34, 0x56, 0x78}};
  for (const auto& g : glyphs) bytes.insert(bytes.end(), g, g + 4);
  // FF ends a glyph's entry and FE starts a sequence. Glyph 0 shows '?', glyph 1 'A' and U+00C1,
  // glyph 2 U+20AC and the sequence of "e" with U+0301. The literals are split where a hex escape
  // would otherwise swallow the following "A" or "e".
  const std::string table = std::string("?\xFF") + "A\xC3\x81\xFF" +
                            "\xE2\x82\xAC\xFE"
                            "e\xCC\x81\xFF";
  bytes.insert(bytes.end(), table.begin(), table.end());
  return bytes;
}

TEST(PsfFont, Version2ReadsWideGlyphsAndItsUtf8Table) {
  for (const uint32_t headerSize : {32u, 40u}) {
    Font font;
    std::string error;
    ASSERT_TRUE(ReadPsfFont(Psf2(headerSize), font, error)) << error;
    EXPECT_EQ(font.width, 10);
    EXPECT_EQ(font.height, 2);
    EXPECT_EQ(font.glyphCount, 3);
    EXPECT_EQ(font.glyphOfCode[uint8_t{'A'}], 1);
    EXPECT_EQ(font.glyphOfCode[0xC1], 1);
    EXPECT_EQ(font.glyphOfCode[uint8_t{'e'}], 0);  // only in a sequence: the '?' glyph
    EXPECT_EQ(font.glyphOfCode[uint8_t{'?'}], 0);
    EXPECT_TRUE(FontPixel(font, 1, 9, 0));
    EXPECT_FALSE(FontPixel(font, 1, 1, 1));
    // Column 9 is the second bit of the row's second byte, 0x40, so this fails if the row stride
    // or the bit order is wrong.
    EXPECT_TRUE(FontPixel(font, 1, 9, 1));
    EXPECT_EQ(FontGlyphRow(font, 2, 1)[1], 0x78);
  }
}

TEST(PsfFont, BadFontsAreRefusedAndLeaveTheFontAsItWas) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> wrongGlyphSize = Psf2();
  // The numbers index the version 2 header: byte 8 starts the header size, 16 the glyph count, 20
  // the bytes per glyph, 24 the height and 28 the width. Two rows of two bytes need 4 bytes per
  // glyph, so 3 contradicts the dimensions.
  wrongGlyphSize[20] = 3;
  std::vector<uint8_t> zeroWidth = Psf2();
  zeroWidth[28] = 0;
  std::vector<uint8_t> hugeCount = Psf2();
  // The top byte of the count makes it 0x7F000003 glyphs, far more than the file holds.
  hugeCount[19] = 0x7F;
  std::vector<uint8_t> shortHeader = Psf2();
  shortHeader[8] = 16;
  std::vector<uint8_t> badUtf8 = Psf2();
  // The table starts after 32 header bytes and 3 * 4 glyph bytes. C3 needs a continuation byte,
  // and 0x41 is none.
  badUtf8[32 + 12] = 0xC3;
  badUtf8[32 + 13] = 0x41;
  const std::vector<uint8_t> psf1 = Psf1(false), psf2 = Psf2();
  std::vector<uint8_t> psf1NoTableEnd = Psf1(true);
  // One end mark short: 256 glyphs need 256 entries, and the last is missing.
  for (int g = 0; g < 255; ++g) Add16(psf1NoTableEnd, 0xFFFF);
  const Case cases[] = {
      {"empty", {}},
      {"not a font", {'h', 'e', 'l', 'l', 'o', 0, 0, 0}},
      {"PSF 1 header only", {0x36, 0x04, 0x00, 0x10}},
      {"PSF 1 glyphs cut short", std::vector<uint8_t>(psf1.begin(), psf1.end() - 1)},
      {"PSF 1 zero height", Psf1(false, 0)},
      {"PSF 1 table cut short", psf1NoTableEnd},
      {"PSF 2 header cut short", std::vector<uint8_t>(psf2.begin(), psf2.begin() + 20)},
      {"PSF 2 table cut short", std::vector<uint8_t>(psf2.begin(), psf2.end() - 1)},
      {"PSF 2 glyph size mismatch", wrongGlyphSize},
      {"PSF 2 zero width", zeroWidth},
      {"PSF 2 absurd glyph count", hugeCount},
      {"PSF 2 header size below 32", shortHeader},
      {"PSF 2 bad UTF-8 in the table", badUtf8},
  };
  for (const Case& c : cases) {
    Font font;
    // Marks that a new Font would not be expected to hold, so a reader that fills the font before
    // it has checked the whole file is caught by the comparisons below.
    font.width = 5;
    font.glyphOfCode[uint8_t{'x'}] = 7;
    std::string error;
    EXPECT_FALSE(ReadPsfFont(c.bytes, font, error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    EXPECT_EQ(font.width, 5) << c.name;
    EXPECT_EQ(font.glyphOfCode[uint8_t{'x'}], 7) << c.name;
    EXPECT_TRUE(font.bitmaps.empty()) << c.name;
  }
}

bool BlankGlyph(const Font& font, int glyph) {
  for (int y = 0; y < font.height; ++y)
    for (int x = 0; x < font.width; ++x)
      if (FontPixel(font, glyph, x, y)) return false;
  return true;
}

std::vector<uint8_t> GlyphBits(const Font& font, int glyph) {
  const uint8_t* first = FontGlyphRow(font, glyph, 0);
  // Reads all rows through the pointer to the first, so the rows must lie one after another; (8 +
  // 7) / 8 is one byte per row, 16 for the built-in font.
  return std::vector<uint8_t>(first, first + font.height * ((font.width + 7) / 8));
}

TEST(BuiltInFont, ShowsEveryPrintableAsciiAndLatin1CharacterWithItsOwnGlyph) {
  const Font& font = BuiltInFont();
  ASSERT_EQ(font.width, 8);
  ASSERT_EQ(font.height, 16);
  // 80 columns of 9 pixels, one more than the glyph is wide, and 25 rows of 16.
  EXPECT_EQ(TextScreenPixelWidth(font), 720);
  EXPECT_EQ(TextScreenPixelHeight(font), 400);
  EXPECT_TRUE(BlankGlyph(font, font.glyphOfCode[uint8_t{' '}]));
  EXPECT_TRUE(BlankGlyph(font, font.glyphOfCode[0xA0]));
  std::set<std::vector<uint8_t>> seen;
  for (int code = 33; code < 256; ++code) {
    // Skips the delete character, the control codes 128 to 159 and the no-break space, which was
    // checked as blank above.
    if (code >= 127 && code <= 160) continue;
    if (code == 0xAD) continue;  // the soft hyphen looks like "-"
    EXPECT_FALSE(BlankGlyph(font, font.glyphOfCode[code])) << "code " << code;
    // The insertion reports false when an earlier code already had the same bits.
    EXPECT_TRUE(seen.insert(GlyphBits(font, font.glyphOfCode[code])).second) << "code " << code;
  }
  // "l" and "I" and "1" must be told apart, and "A" has its crossbar: the
  // glyphs are those of the letters, not merely different.
  const int a = font.glyphOfCode[uint8_t{'A'}];
  int crossbar = 0;
  for (int y = 0; y < font.height; ++y) {
    int run = 0;
    // Counts the set pixels of the row, adjacent or not; the fullest row stands for the crossbar.
    for (int x = 0; x < font.width; ++x) run += FontPixel(font, a, x, y) ? 1 : 0;
    crossbar = std::max(crossbar, run);
  }
  EXPECT_GE(crossbar, 5);
}

// A tiny font: glyph 'A' is all set, every other glyph blank.
Font SolidAFont() {
  // No table, so glyph 'A' is found under code 'A'.
  std::vector<uint8_t> bytes = {0x36, 0x04, 0x00, 16};
  for (int g = 0; g < 256; ++g)
    for (int r = 0; r < 16; ++r) bytes.push_back(g == 'A' ? 0xFF : 0x00);
  Font font;
  std::string error;
  // EXPECT and not ASSERT, which would return without a value and so works only in functions
  // returning void.
  EXPECT_TRUE(ReadPsfFont(bytes, font, error)) << error;
  return font;
}

TEST(TextScreenRender, CellsCursorAndBlinkLandOnTheirPixels) {
  const Font font = SolidAFont();
  const int width = TextScreenPixelWidth(font), height = TextScreenPixelHeight(font);
  ASSERT_EQ(width, 720);
  uint32_t colours[16];
  // Each colour carries its palette index in the low digit: 0x10E is colour 14. None equals the
  // 0xDEAD filler, so an untouched pixel stands out.
  for (uint32_t i = 0; i < 16; ++i) colours[i] = 0x100 + i;

  TextScreen screen = Cleared();
  // The low four bits are the foreground, the next three the background and the top bit the blink:
  // 0x1E is 14 on 1, and 0x8C is blinking 12 on 0.
  screen.attribute = 0x1E;  // yellow on blue
  TextScreenWrite(screen, "A");
  screen.attribute = 0x8C;  // blinking light red on black
  TextScreenWrite(screen, "A");
  // The cursor goes to an unwritten cell. Its colour must come from that cell's attribute, colour
  // 7, and not from the 0x8C still set for writing.
  screen.cursorRow = 2;
  screen.cursorColumn = 3;

  struct Case {
    uint32_t frame;
    bool cursor, blink;
  };
  for (const Case c : {Case{0, true, true}, Case{8, false, true}, Case{16, true, false}}) {
    // A pitch wider than the picture: nothing may land between the rows.
    const size_t pitch = static_cast<size_t>(width) + 5;
    std::vector<uint32_t> pixels(pitch * static_cast<size_t>(height), 0xDEAD);
    RenderTextScreen(screen, font, c.frame, colours, pixels.data(), pitch);
    auto at = [&](int x, int y) {
      return pixels[static_cast<size_t>(y) * pitch + static_cast<size_t>(x)];
    };
    for (int y = 0; y < height; ++y)
      for (int x = width; x < static_cast<int>(pitch); ++x) ASSERT_EQ(at(x, y), 0xDEADu);
    // Cell (0, 0): 8 glyph columns in yellow, the ninth in blue.
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 8; ++x) ASSERT_EQ(at(x, y), 0x10Eu) << x << "," << y;
      ASSERT_EQ(at(8, y), 0x101u);
    }
    // Cell (0, 1): blinking, gone in the blink's off phase.
    EXPECT_EQ(at(9, 5), c.blink ? 0x10Cu : 0x100u) << c.frame;
    // Pixel 17 is the ninth column of cell 1, which spans 9 to 17. It stays background even with a
    // solid glyph.
    EXPECT_EQ(at(17, 5), 0x100u);
    // Cursor at row 2, column 3: lines 13 and 14 of the cell, all 9 columns,
    // in the cell's foreground (light grey); the rest of the cell black.
    const int left = 3 * 9, top = 2 * 16;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 9; ++x) {
        const bool underline = c.cursor && (y == 13 || y == 14);
        ASSERT_EQ(at(left + x, top + y), underline ? 0x107u : 0x100u)
            << c.frame << ": " << x << "," << y;
      }
    // Everything else is the blank background.
    EXPECT_EQ(at(719, 399), 0x100u);
    EXPECT_EQ(at(18, 16), 0x100u);
  }
}

}  // namespace
}  // namespace fl
