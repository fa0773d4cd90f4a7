/*
 * Checks LoadPalette, SetDacEntry and RotatePalette by comparing two tables of 256 colours: the
 * caller's Palette and the global ColourRegisters. Setup gives both tables known colours first, so
 * an entry that a call left alone can be told from one it wrote. The loading tests run inside a
 * new temporary directory with no data search directories set; they write small map files there
 * and load them by name. The reading rules form a table of file contents with the expected leading
 * entries, run through one parameterised test. The registers outlive each test, so every test that
 * looks at them has to fill them again.
 */
#include "gfx/palette.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "files/dos_paths.h"
#include "platform/platform.h"

namespace fl {
namespace {

namespace fs = std::filesystem;

// Distinct, never black: shows which entries a load left alone.
PaletteEntry Pattern(int i) {
  // Red holds the low six bits of the index and green the high two plus 8, so the pair gives the
  // index back. Entry 200 is (8, 11, 55). The 8 keeps green above zero, which is what rules out
  // black, the colour a load writes past the end of the data.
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

// Sets the registers directly rather than through SetDacEntry, so this starting state does not
// depend on a function under test. Both tables get the same colours, which lets the mirror check
// hold for entries that a load keeps.
void FillPattern(Palette& palette) {
  for (int i = 0; i < 256; ++i) {
    palette[i] = Pattern(i);
    ColourRegisters[i] = {Pattern(i).r, Pattern(i).g, Pattern(i).b};
  }
}

// Compares each table with Pattern and not with the other one: had a load changed both alike, a
// comparison between them would still pass.
void ExpectUntouched(const Palette& palette) {
  for (int i = 0; i < 256; ++i) {
    EXPECT_TRUE(Same(palette[i], Pattern(i))) << "palette entry " << i;
    EXPECT_TRUE(Same(Pattern(i), ColourRegisters[i])) << "register " << i;
  }
}

// Shows that the two tables agree, not that the colours are right, so callers check the palette
// entries on their own as well.
void ExpectRegistersMirrorPalette(const Palette& palette) {
  for (int i = 0; i < 256; ++i)
    EXPECT_TRUE(Same(palette[i], ColourRegisters[i])) << "register " << i;
}

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so it needs a writable string; templ holds
    // the real directory name afterwards.
    std::string templ = (fs::temp_directory_path() / "fl_palette_XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    dir_ = templ;
    // Must be read before the change of directory below, since TearDown returns to it.
    oldCwd_ = fs::current_path();
    fs::current_path(dir_);
    // An installed MAPS folder must not answer for files the test left out.
    SetDataSearchDirs({});
    FillPattern(palette);
  }
  void TearDown() override {
    // The current directory and the search directories belong to the whole process, so both are
    // put back for the tests that follow. The test directory is left before it is deleted.
    fs::current_path(oldCwd_);
    SetDataSearchDirs(DefaultDataSearchDirs());
    fs::remove_all(dir_);
  }

  static void Write(const std::string& path, const std::string& contents) {
    // Binary mode keeps CR, LF and 0x1A bytes exactly as the case spells them. The stream closes
    // when the function returns, so the contents are written out before a load opens the file.
    std::ofstream out(path, std::ios::binary);
    out << contents;
  }
  // Reuses one file name, and opening it for output empties it, so a second call replaces the
  // earlier contents. The count is the number of entries to load, by default the whole palette.
  bool Load(const std::string& contents, int count = 256) {
    Write("P.MAP", contents);
    return LoadPalette(palette, "P.MAP", count);
  }

  fs::path dir_, oldCwd_;
  Palette palette{};
};

// ---------------------------------------------------------------------------
// Reading rules, one file per case.

constexpr int kKept = -1;
// Expected colour after scaling to 0..63. The fields are int so that r can hold the marker -1,
// which no colour uses.
struct Rgb {
  int r, g, b;  // r == kKept: the entry keeps its earlier colour
};
// The zeros in g and b are not looked at when r is kKept.
const Rgb K{kKept, 0, 0};

struct LoadCase {
  // Becomes the last part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  std::string name;
  std::string contents;
  // The expected return value. False does not mean that nothing was loaded: the failing cases
  // still expect the good entries of the file to be written.
  bool ok;
  std::vector<Rgb> leading;  // entries 0.. in order; every later entry is black
};
// By its name: otherwise gtest prints the raw bytes, pointers and all, into
// the names CTest lists, and they change from build to build.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

std::vector<LoadCase> LoadCases() {
  // Three numbers make an entry. Each is clamped to 0..255 and divided by 4, so 255 128 3 gives
  // (63, 32, 0) and 256 -1 1000 gives (63, 0, 63). After the third number the rest of the line is
  // skipped. In BadNumberResumesAfterIt the x spoils entry 0, reading goes on with 30 40 50 for
  // entry 1, which is (7, 10, 12), then 60 70 are skipped and 4 8 12 fills entry 2. Numbers
  // missing at the end of the data count as 0, so 16 20 gives (4, 5, 0).
  std::vector<LoadCase> cases = {
      {"Decimal", "255 128 3\r\n", true, {{63, 32, 0}}},
      {"Hex", "$FF $80 3\r\n", true, {{63, 32, 0}}},
      {"HexLowerCaseAndEdges", "$ff 3 252\r\n", true, {{63, 0, 63}}},
      {"WordsAfterThirdIgnored",
       "4 8 12 junk, 1.5 99\r\n16 20 24\r\n",
       true,
       {{1, 2, 3}, {4, 5, 6}}},
      {"BlankLinesPassedOver",
       "\r\n\r\n4 8 12\r\n\r\n \t\r\n16 20 24\r\n",
       true,
       {{1, 2, 3}, {4, 5, 6}}},
      {"EntryAcrossLines", "12 34\r\n56 78 90\r\n4 8 12\r\n", true, {{3, 8, 14}, {1, 2, 3}}},
      {"BadNumberResumesAfterIt",
       "10 x 30\r\n40 50 60 70\r\n4 8 12\r\n",
       false,
       {K, {7, 10, 12}, {1, 2, 3}}},
      {"BadThirdNumber", "4 8 1.5\r\n16 20 24 28\r\n", false, {K, {4, 5, 6}}},
      {"LfAloneDoesNotEndLine", "4 8 12\n16 20 24\n", true, {{1, 2, 3}}},
      {"CrAloneEndsLine", "4 8 12 x\r16 20 24\r", true, {{1, 2, 3}, {4, 5, 6}}},
      {"EndOfDataMidEntry",
       "4 8 12\r\n16 20\x1a 24 28\r\n32 36 40\r\n",
       true,
       {{1, 2, 3}, {4, 5, 0}}},
      {"EndOfDataStopsLineSkip", "4 8 12 junk\x1a\r\n16 20 24\r\n", true, {{1, 2, 3}}},
      {"EndsWithoutLineEnd", "4 8", true, {{1, 2, 0}}},
      {"Empty", "", true, {}},
      // 33 characters: the first 32 are one number, "12" the next.
      {"RunCutAfter32", std::string(31, '0') + "812 16\r\n", true, {{2, 3, 4}}},
      {"Signs", "+8 -0 +12\r\n", true, {{2, 0, 3}}},
      {"Int32LimitsClamped", "2147483647 -2147483648 +2147483647\r\n", true, {{63, 0, 63}}},
      {"Int32OverflowFails", "2147483648 4 8\r\n", false, {K, {1, 2, 0}}},
      {"Int32UnderflowFails", "-2147483649 4 8\r\n", false, {K, {1, 2, 0}}},
      {"HexIsSigned32Bit", "$FFFFFFFF $7FFFFFFF $80000000\r\n", true, {{0, 63, 0}}},
      {"Hex33BitsFails", "$100000000 4 8\r\n", false, {K, {1, 2, 0}}},
      {"OutOfRangeClamped", "256 -1 1000\r\n-300 300 $100\r\n", true, {{63, 0, 63}, {0, 63, 63}}},
  };
  // Runs that are no number: the entry stays, and the next one starts right
  // after the run (4, 8, then 12 from the next line).
  const char* bad[] = {"x",  "1.5", "12,", "+",   "-",   "$",    "+$",
                       "$G", "--1", "1-",  "1+2", "$-1", "0x10", "\xE9"};
  // Numbers the cases Malformed0 to Malformed13 in list order, because runs such as "+$" cannot
  // stand in a test name.
  int n = 0;
  for (const char* run : bad) {
    // Entry 1 is 4 8 12, or (1, 2, 3); the 16 and 20 left on that line are skipped. The result
    // stays false although the file ends with a good entry.
    cases.push_back({"Malformed" + std::to_string(n++),
                     std::string(run) + " 4 8\r\n12 16 20\r\n",
                     false,
                     {K, {1, 2, 3}}});
  }
  return cases;
}

// Each case is a test of its own, so SetUp gives it a new directory and freshly filled tables.
class LoadPaletteRules : public TempDirTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadPaletteRules, WritesEntriesAsRead) {
  const LoadCase& c = GetParam();
  EXPECT_EQ(Load(c.contents), c.ok);
  for (int i = 0; i < 256; ++i) {
    // Entries past the listed ones are black, not kept: the default count covers all 256, and the
    // load fills what the file does not supply with zeros.
    const Rgb want = i < static_cast<int>(c.leading.size()) ? c.leading[i] : Rgb{0, 0, 0};
    const PaletteEntry expected =
        want.r == kKept ? Pattern(i)
                        : PaletteEntry{static_cast<uint8_t>(want.r), static_cast<uint8_t>(want.g),
                                       static_cast<uint8_t>(want.b)};
    EXPECT_TRUE(Same(palette[i], expected))
        << "entry " << i << " is " << Show(palette[i]) << ", want " << Show(expected);
  }
  ExpectRegistersMirrorPalette(palette);
}

// A case appears under a name such as Files/LoadPaletteRules.WritesEntriesAsRead/Decimal.
INSTANTIATE_TEST_SUITE_P(Files, LoadPaletteRules, ::testing::ValuesIn(LoadCases()),
                         [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------

using LoadPaletteTest = TempDirTest;

// Three ranges meet here: 0..9 come from the file, 10..19 are below the count but past the data
// and turn black, and 20..255 lie past the count and keep their colours.
TEST_F(LoadPaletteTest, ShortFileBlacksOutTheRestUpToCount) {
  std::string ten;
  // Red is 4i + 4, which scales to i + 1, so each line gives a different colour: the last one, 40,
  // becomes 10.
  for (int i = 0; i < 10; ++i) ten += std::to_string(4 * i + 4) + " 8 12\r\n";
  EXPECT_TRUE(Load(ten, 20));
  for (int i = 0; i < 10; ++i)
    EXPECT_TRUE(Same(palette[i], PaletteEntry{uint8_t(i + 1), 2, 3})) << i;
  for (int i = 10; i < 20; ++i) EXPECT_TRUE(Same(palette[i], PaletteEntry{0, 0, 0})) << i;
  for (int i = 20; i < 256; ++i) EXPECT_TRUE(Same(palette[i], Pattern(i))) << i;
  ExpectRegistersMirrorPalette(palette);
}

// The trailing words would make the result false if they were parsed, so a true result shows that
// reading stops once the count is reached.
TEST_F(LoadPaletteTest, NothingAfterTheLastEntryIsRead) {
  std::string file;
  for (int i = 0; i < 256; ++i) file += "4 8 12\r\n";
  file += "not a number\r\n";
  EXPECT_TRUE(Load(file));
  for (int i = 0; i < 256; ++i) EXPECT_TRUE(Same(palette[i], PaletteEntry{1, 2, 3})) << i;
  ExpectRegistersMirrorPalette(palette);
}

TEST_F(LoadPaletteTest, FileThatCannotBeOpenedChangesNothing) {
  // A directory under the requested name exists but cannot be loaded as a file.
  fs::create_directory("DIR.MAP");
  for (const char* name : {"MISSING.MAP", "NODIR\\P.MAP", "DIR.MAP", ""}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(LoadPalette(palette, name, 256));
    ExpectUntouched(palette);
  }
}

// Here opening succeeds and reading fails. The outcome must differ from that of an empty file,
// which loads as true and turns every entry black.
TEST_F(LoadPaletteTest, ReadErrorFailsAndKeepsColours) {
  // A regular file whose first read fails (EIO: address 0 is not mapped).
  if (access("/proc/self/mem", R_OK) != 0) GTEST_SKIP() << "no /proc/self/mem";
  EXPECT_FALSE(LoadPalette(palette, "/proc/self/mem", 256));
  ExpectUntouched(palette);
}

TEST_F(LoadPaletteTest, ClosesTheFileOnEveryPath) {
  auto openFds = [] {
    // Listing the directory opens a descriptor that is itself listed, but it adds one to both
    // counts and so cancels out.
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{});
  };
  Write("GOOD.MAP", "4 8 12\r\n");
  Write("BAD.MAP", "x y z\r\n");
  const auto before = openFds();
  // Each round goes through success, malformed text, a count of zero, a missing file and a failed
  // read. A descriptor left open by one of them would raise the count by three.
  for (int round = 0; round < 3; ++round) {
    LoadPalette(palette, "GOOD.MAP", 256);
    LoadPalette(palette, "BAD.MAP", 256);
    LoadPalette(palette, "GOOD.MAP", 0);
    LoadPalette(palette, "MISSING.MAP", 256);
    LoadPalette(palette, "/proc/self/mem", 256);
  }
  EXPECT_EQ(openFds(), before);
}

TEST_F(LoadPaletteTest, FindsFileWhateverItsCase) {
  fs::create_directory("maps");
  // The file is lower case and the request upper case with a backslash, so the load has to match
  // both the folder and the file name without regard to case. 252 0 4 scales to (63, 0, 1).
  Write("maps/volcano.map", "252 0 4\r\n");
  EXPECT_TRUE(LoadPalette(palette, "MAPS\\VOLCANO.MAP", 256));
  EXPECT_TRUE(Same(palette[0], PaletteEntry{63, 0, 1}));
}

TEST(SetDacEntryTest, WritesOneRegisterKeepingSixBits) {
  Palette palette{};
  FillPattern(palette);
  SetDacEntry(200, 1, 2, 3);
  // Values are masked to six bits, not clamped as in the loader: 64 becomes 0, 255 becomes 63 and
  // 63 stays.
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
  // Entry 200 is (8, 3, 56), as 7 * 200 = 1400 leaves 56 modulo 64.
  return {static_cast<uint8_t>(i & 63), static_cast<uint8_t>(i >> 6),
          static_cast<uint8_t>((i * 7) & 63)};
}

// Differs from entry 0, which is black, and from the fill of the other registers, so a write to
// register 0 would show.
const DacRegister kRegisterZero{11, 22, 33};

class RotatePaletteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 256; ++i) {
      palette[i] = Distinct(i);
      // Green never passes 3 in Distinct, so no palette entry equals this fill. A register that a
      // rotation fails to write is therefore caught, even with offset 0, where no colour moves.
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
    // Starts each offset again from the unrotated colours; otherwise the rotations would add up.
    SetUp();
    RotatePalette(palette, static_cast<int8_t>(offset));
    for (int i = 1; i < 256; ++i) {
      // From entry 255, offset 1 leads to 1; from entry 1, offset -1 leads to 255. RingAfter adds
      // 255 and takes the remainder again because % gives a negative result for a negative left
      // side.
      EXPECT_TRUE(Same(palette[i], Distinct(RingAfter(i, offset)))) << "entry " << i;
    }
    ExpectWritten();
  }
}

TEST_F(RotatePaletteTest, WrapsAtTheEndsOfTheRing) {
  struct Spot {
    int offset, entry, from;
  };
  // Sources written out by hand, so a mistake in RingAfter cannot hide one in the rotation. For
  // offset 127, entry 129 reaches 256, one past the ring, and takes entry 1; for -128, entry 1
  // reaches -127, and adding 255 gives 128.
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
  // The ring has 255 entries, so 255 steps of one bring each colour home.
  for (int n = 0; n < 255; ++n) RotatePalette(palette, 1);
  for (int i = 0; i < 256; ++i) EXPECT_TRUE(Same(palette[i], Distinct(i))) << i;
  ExpectWritten();

  RotatePalette(palette, 127);
  // A copy, because the next SetUp and rotation overwrite the palette. Offsets 127 and -128 differ
  // by 255, one full turn, so both must give the same result.
  const Palette after127 = palette;
  SetUp();
  RotatePalette(palette, -128);
  for (int i = 0; i < 256; ++i) EXPECT_TRUE(Same(palette[i], after127[i])) << i;
}

}  // namespace
}  // namespace fl
