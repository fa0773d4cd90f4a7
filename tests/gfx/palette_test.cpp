/*
 * Checks how loading, single register writes and rotation change two tables: the palette a caller
 * passes in and the global ColourRegisters. Every test first fills both with known colours, acts,
 * then compares all 256 places, so a stray write shows as well as a missing one. Loading and
 * rotation must bring the registers in line with the palette, except that rotation leaves place 0
 * of both alone. The registers are global and outlive a test, which is why each one sets them
 * afresh.
 */
#include "gfx/palette.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pc/display.h"
#include "support/in_temp_dir.h"

namespace fl {
namespace {

namespace fs = std::filesystem;

// Distinct, never black: shows which entries a load left alone.
PaletteEntry Pattern(int i) {
  // Green runs from 8 to 11, so no entry can pass for the black that a load fills in. Entry 200 is
  // (8, 11, 55).
  return {static_cast<uint8_t>(i & 63), static_cast<uint8_t>(8 + (i >> 6)),
          static_cast<uint8_t>(63 - (i & 63))};
}

bool Same(const PaletteEntry& p, const DacRegister& r) {
  return p.r == r.r && p.g == r.g && p.b == r.b;
}
bool Same(const PaletteEntry& a, const PaletteEntry& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b;
}

std::string Show(const PaletteEntry& e) {
  return "(" + std::to_string(e.r) + "," + std::to_string(e.g) + "," + std::to_string(e.b) + ")";
}

void FillPattern(Palette& palette) {
  for (int i = 0; i < 256; ++i) {
    // Both tables start out equal, so a load that changes only one of them is caught.
    palette[i] = Pattern(i);
    ColourRegisters[i] = {Pattern(i).r, Pattern(i).g, Pattern(i).b};
  }
}

void ExpectUntouched(const Palette& palette) {
  for (int i = 0; i < 256; ++i) {
    EXPECT_TRUE(Same(palette[i], Pattern(i))) << "palette entry " << i;
    EXPECT_TRUE(Same(Pattern(i), ColourRegisters[i])) << "register " << i;
  }
}

void ExpectRegistersMirrorPalette(const Palette& palette) {
  for (int i = 0; i < 256; ++i)
    EXPECT_TRUE(Same(palette[i], ColourRegisters[i])) << "register " << i;
}

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override { FillPattern(palette); }

  bool Load(const std::string& contents, int count = 256) {
    // The name has no folder, so the file is written to and loaded from the current directory, and
    // each call replaces the file of the call before.
    test::WriteFile("P.MAP", contents);
    return LoadPalette(palette, "P.MAP", count);
  }

  test::InTempDir here_;
  Palette palette{};
};

// ---------------------------------------------------------------------------
// Loading: the file's reading rules are files/palette_file's; here, what a
// load writes and what it leaves.

using LoadPaletteTest = TempDirTest;

TEST_F(LoadPaletteTest, WritesTheEntriesReadAndKeepsTheOthers) {
  // Entry 1 fails at "x" and entry 2 goes on after it (30 40 50); the file
  // ends after entry 3, so 4..9 are black; entries from 10 on lie past the
  // count.
  EXPECT_FALSE(Load("4 8 12\r\n10 x 30\r\n40 50 60\r\n16 20 24\r\n", 10));
  // File values are quartered with the remainder dropped: 4 8 12 gives 1 2 3, and 30 40 50 gives 7
  // 10 12. The 60 left on that line goes to no entry, as entry 3 comes from 16 20 24. The load
  // returns false, yet what it could read is written.
  const PaletteEntry want[] = {{1, 2, 3}, Pattern(1), {7, 10, 12}, {4, 5, 6}};
  for (int i = 0; i < 256; ++i) {
    const PaletteEntry expected = i < 4 ? want[i] : i < 10 ? PaletteEntry{0, 0, 0} : Pattern(i);
    EXPECT_TRUE(Same(palette[i], expected))
        << "entry " << i << " is " << Show(palette[i]) << ", want " << Show(expected);
  }
  ExpectRegistersMirrorPalette(palette);

  // One line for 256 entries still counts as success: a short file is no failure in itself, and
  // the entries it lacks turn black. 252 / 4 is 63, the most a register holds.
  EXPECT_TRUE(Load("252 0 4\r\n"));
  EXPECT_TRUE(Same(palette[0], PaletteEntry{63, 0, 1}));
  for (int i = 1; i < 256; ++i) EXPECT_TRUE(Same(palette[i], PaletteEntry{0, 0, 0})) << i;
  ExpectRegistersMirrorPalette(palette);
}

TEST_F(LoadPaletteTest, FileThatCannotBeOpenedOrReadChangesNothing) {
  fs::create_directory("DIR.MAP");
  // /proc/self/mem opens, and its first read fails (address 0 is not mapped).
  for (const char* name : {"MISSING.MAP", "DIR.MAP", "/proc/self/mem"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(LoadPalette(palette, name, 256));
    ExpectUntouched(palette);
  }
}

TEST(SetDacEntryTest, WritesOneRegisterKeepingSixBits) {
  Palette palette{};
  FillPattern(palette);
  SetDacEntry(200, 1, 2, 3);
  // Only the low six bits stay: 64 becomes 0 and 255 becomes 63, with no clamping to 63.
  SetDacEntry(255, 64, 255, 63);
  for (int i = 0; i < 256; ++i) {
    const DacRegister r = ColourRegisters[i];
    if (i == 200) {
      EXPECT_EQ((std::vector<int>{r.r, r.g, r.b}), (std::vector<int>{1, 2, 3}));
    } else if (i == 255) {
      EXPECT_EQ((std::vector<int>{r.r, r.g, r.b}), (std::vector<int>{0, 63, 63}));
    } else {
      EXPECT_TRUE(Same(Pattern(i), r)) << i;
    }
  }
  // The kept palette is the loader's and the rotation's, not the DAC's.
  EXPECT_TRUE(Same(palette[200], Pattern(200)));
}

// ---------------------------------------------------------------------------
// Rotation

// Entry i is told apart by (r, g); b varies too so a swapped field shows.
PaletteEntry Distinct(int i) {
  // Red and green together give the index back as g * 64 + r. Entry 200 is (8, 3, 56), since 1400
  // & 63 is 56.
  return {static_cast<uint8_t>(i & 63), static_cast<uint8_t>(i >> 6),
          static_cast<uint8_t>((i * 7) & 63)};
}

// Differs from Distinct(0), which is black, so copying palette entry 0 into register 0 would be
// noticed.
const DacRegister kRegisterZero{11, 22, 33};

class RotatePaletteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 256; ++i) {
      palette[i] = Distinct(i);
      // No Distinct colour is (63, 63, 63), because its green stays below 4. A register that the
      // rotation fails to write therefore stands out, even for offset 0, where the palette itself
      // does not change.
      ColourRegisters[i] = {63, 63, 63};
    }
    ColourRegisters[0] = kRegisterZero;
  }
  // Entry 0 and register 0 stay; registers 1..255 show the palette.
  void ExpectWritten() const {
    EXPECT_TRUE(Same(palette[0], Distinct(0)));
    EXPECT_EQ(ColourRegisters[0].r, kRegisterZero.r);
    EXPECT_EQ(ColourRegisters[0].g, kRegisterZero.g);
    EXPECT_EQ(ColourRegisters[0].b, kRegisterZero.b);
    for (int i = 1; i < 256; ++i) EXPECT_TRUE(Same(palette[i], ColourRegisters[i])) << i;
  }

  Palette palette{};
};

// Position in the ring 1..255 that lies `offset` places after i.
int RingAfter(int i, int offset) { return 1 + (((i - 1 + offset) % 255) + 255) % 255; }

TEST_F(RotatePaletteTest, EachEntryTakesTheColourOffsetPlacesAfterIt) {
  for (int offset : {0, 1, -1, 2, -2, 100, 127, -128}) {
    SCOPED_TRACE(offset);
    // Starts each offset from the unrotated palette; otherwise the offsets would add up from one
    // pass to the next.
    SetUp();
    RotatePalette(palette, static_cast<int8_t>(offset));
    for (int i = 1; i < 256; ++i) {
      EXPECT_TRUE(Same(palette[i], Distinct(RingAfter(i, offset)))) << "entry " << i;
    }
    ExpectWritten();
  }
}

TEST_F(RotatePaletteTest, WrapsAtTheEndsOfTheRing) {
  struct Spot {
    int offset, entry, from;
  };
  // The ring has 255 places, 1 to 255. Offset 127 at entry 129 gives 1 + (128 + 127) % 255 = 1,
  // and offset -128 at entry 1 steps back past the start to 128.
  const Spot spots[] = {{1, 1, 2},  {1, 254, 255},  {1, 255, 1},   {-1, 1, 255},
                        {-1, 2, 1}, {-1, 255, 254}, {127, 129, 1}, {-128, 1, 128}};
  for (const Spot& s : spots) {
    SCOPED_TRACE(::testing::Message() << "offset " << s.offset << " entry " << s.entry);
    SetUp();
    RotatePalette(palette, static_cast<int8_t>(s.offset));
    EXPECT_TRUE(Same(palette[s.entry], Distinct(s.from))) << Show(palette[s.entry]);
  }
}

TEST_F(RotatePaletteTest, RotationsAddUp) {
  // 255 single steps go once round the ring and must restore every entry.
  for (int n = 0; n < 255; ++n) RotatePalette(palette, 1);
  for (int i = 0; i < 256; ++i) EXPECT_TRUE(Same(palette[i], Distinct(i))) << i;
  ExpectWritten();

  RotatePalette(palette, 127);
  const Palette after127 = palette;
  SetUp();
  // 127 and -128 lie 255 apart, one whole turn, so both must give the same palette.
  RotatePalette(palette, -128);
  for (int i = 0; i < 256; ++i) EXPECT_TRUE(Same(palette[i], after127[i])) << i;
}

}  // namespace
}  // namespace fl
