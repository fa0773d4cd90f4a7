/*
 * Feeds palette text to the reader and checks both its return value and all 256 entries, where an
 * empty optional means no entry and is distinct from black. A table of small files, run as one
 * parameterised test, pins down the number and line rules; separate tests cover the count, files
 * that cannot be opened or read, descriptors and reading from an open stream. The fixture fills
 * the entries with a marker colour first, so an entry the reader fails to set is noticed.
 */
#include "files/palette_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "support/in_temp_dir.h"

namespace fl {
namespace {

namespace fs = std::filesystem;

std::string Show(const std::optional<DacRegister>& e) {
  if (!e) return "none";
  return "(" + std::to_string(e->r) + "," + std::to_string(e->g) + "," + std::to_string(e->b) + ")";
}

// Two missing entries are equal; a missing one never equals a colour, not even black.
bool Same(const std::optional<DacRegister>& a, const std::optional<DacRegister>& b) {
  if (!a || !b) return !a && !b;
  return a->r == b->r && a->g == b->g && a->b == b->b;
}

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    entries.fill(DacRegister{1, 1, 1});  // a read sets every entry, none left over
  }

  // Rewrites P.MAP on each call, so one test can read several contents in turn.
  bool Read(const std::string& contents, int count = 256) {
    test::WriteFile("P.MAP", contents);
    return ReadPaletteFile("P.MAP", count, entries);
  }
  void ExpectNoEntries() const {
    for (int i = 0; i < 256; ++i) EXPECT_FALSE(entries[static_cast<size_t>(i)]) << "entry " << i;
  }

  test::InTempDir here_;
  PaletteFileEntries entries{};
};

// ---------------------------------------------------------------------------
// Reading rules, one file per case.

constexpr int kNone = -1;
struct Rgb {
  // Signed, so that kNone lies outside the 0 to 63 a component can have.
  int r, g, b;  // r == kNone: no entry (a number failed)
};
// Only r is looked at when an entry is expected to be missing; the zeros are fillers.
const Rgb K{kNone, 0, 0};

struct ReadCase {
  std::string name;
  std::string contents;
  // The expected return value. It is false when a number was malformed, even though the other
  // entries are still delivered.
  bool ok;
  std::vector<Rgb> leading;  // entries 0.. in order; every later entry is black
};
// By its name: otherwise gtest prints the raw bytes, pointers and all, into
// the names CTest lists, and they change from build to build.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

// Expected components are the file's values clamped to 0..255 and divided by 4, rounding down: 255
// gives 63, 128 gives 32 and 3 gives 0. Components that the data ends before are 0.
std::vector<ReadCase> ReadCases() {
  // Three numbers make an entry, and after the third the rest of the line is skipped up to a CR.
  // In BadNumberResumesAfterIt, x costs the first entry, and the next starts right behind it with
  // 30, 40, 50, giving 7, 10, 12; then 60 70 is skipped. In LfAloneDoesNotEndLine that skip finds
  // no CR and swallows the second line. In RunCutAfter32, 31 zeros and the 8 form one number, 8,
  // so the entry is 8, 12, 16. Byte 0x1A ends the data wherever it stands.
  std::vector<ReadCase> cases = {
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
  // Runs that are no number: the entry has none, and the next one starts
  // right after the run (4, 8, then 12 from the next line).
  const char* bad[] = {"x",  "1.5", "12,", "+",   "-",   "$",    "+$",
                       "$G", "--1", "1-",  "1+2", "$-1", "0x10", "\xE9"};
  // Numbers the names, because gtest wants them unique and alphanumeric, which runs such as "1.5"
  // are not.
  int n = 0;
  for (const char* run : bad) {
    // The 16 20 left on the second line is skipped as the rest of a finished entry's line, so the
    // third entry is black.
    cases.push_back({"Malformed" + std::to_string(n++),
                     std::string(run) + " 4 8\r\n12 16 20\r\n",
                     false,
                     {K, {1, 2, 3}}});
  }
  return cases;
}

class PaletteFileRules : public TempDirTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(PaletteFileRules, GivesEntriesAsRead) {
  const ReadCase& c = GetParam();
  // A non-fatal check, so the entries are compared even if the return value is wrong.
  EXPECT_EQ(Read(c.contents), c.ok);
  for (int i = 0; i < 256; ++i) {
    const Rgb want = i < static_cast<int>(c.leading.size()) ? c.leading[i] : Rgb{0, 0, 0};
    const std::optional<DacRegister> expected =
        want.r == kNone
            ? std::nullopt
            : std::optional(DacRegister{static_cast<uint8_t>(want.r), static_cast<uint8_t>(want.g),
                                        static_cast<uint8_t>(want.b)});
    const auto& got = entries[static_cast<size_t>(i)];
    EXPECT_TRUE(Same(got, expected))
        << "entry " << i << " is " << Show(got) << ", want " << Show(expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, PaletteFileRules, ::testing::ValuesIn(ReadCases()),
                         [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------

using PaletteFileTest = TempDirTest;

TEST_F(PaletteFileTest, ShortFileIsBlackUpToCountAndNothingPastIt) {
  std::string ten;
  // The reds are 4, 8, up to 40, which read as 1 to 10, so each entry is told apart by its
  // position.
  for (int i = 0; i < 10; ++i) ten += std::to_string(4 * i + 4) + " 8 12\r\n";
  EXPECT_TRUE(Read(ten, 20));
  for (int i = 0; i < 10; ++i)
    EXPECT_TRUE(Same(entries[i], DacRegister{uint8_t(i + 1), 2, 3})) << Show(entries[i]);
  for (int i = 10; i < 20; ++i) EXPECT_TRUE(Same(entries[i], DacRegister{0, 0, 0})) << i;
  for (int i = 20; i < 256; ++i) EXPECT_FALSE(entries[i]) << i;
}

// Zero and negative counts succeed with no entry at all, and a count of 1000 stops at the 256
// entries of the array. Here the black at 255 shows that the whole array was filled.
TEST_F(PaletteFileTest, CountIsClampedToTheEntriesThereAre) {
  EXPECT_TRUE(Read("4 8 12\r\n", 0));
  ExpectNoEntries();
  EXPECT_TRUE(Read("4 8 12\r\n", -5));
  ExpectNoEntries();
  EXPECT_TRUE(Read("4 8 12\r\n", 1000));
  EXPECT_TRUE(Same(entries[0], DacRegister{1, 2, 3}));
  EXPECT_TRUE(Same(entries[255], DacRegister{0, 0, 0}));
}

TEST_F(PaletteFileTest, NothingAfterTheLastEntryIsRead) {
  std::string file;
  for (int i = 0; i < 256; ++i) file += "4 8 12\r\n";
  // Read as an entry, this line would make the result false.
  file += "not a number\r\n";
  EXPECT_TRUE(Read(file));
  for (int i = 0; i < 256; ++i) EXPECT_TRUE(Same(entries[i], DacRegister{1, 2, 3})) << i;
}

TEST_F(PaletteFileTest, FileThatCannotBeOpenedGivesNoEntry) {
  // A folder needs a case of its own: on Linux, fopen can open one for reading, and only the read
  // then fails.
  fs::create_directory("DIR.MAP");
  for (const char* name : {"MISSING.MAP", "NODIR\\P.MAP", "DIR.MAP", ""}) {
    SCOPED_TRACE(name);
    // Filled again for each name, since the previous round has already emptied the entries.
    entries.fill(DacRegister{1, 1, 1});
    EXPECT_FALSE(ReadPaletteFile(name, 256, entries));
    ExpectNoEntries();
  }
}

TEST_F(PaletteFileTest, ReadErrorFailsWithNoEntry) {
  // A regular file whose first read fails (EIO: address 0 is not mapped).
  if (access("/proc/self/mem", R_OK) != 0) GTEST_SKIP() << "no /proc/self/mem";
  EXPECT_FALSE(ReadPaletteFile("/proc/self/mem", 256, entries));
  // Unlike a malformed number, which costs one entry, a read error leaves none.
  ExpectNoEntries();
}

TEST_F(PaletteFileTest, ClosesTheFileOnEveryPath) {
  // The iterator holds a descriptor of its own while it counts. It is included in both counts, so
  // it cancels out.
  auto openFds = [] {
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{});
  };
  test::WriteFile("GOOD.MAP", "4 8 12\r\n");
  test::WriteFile("BAD.MAP", "x y z\r\n");
  const auto before = openFds();
  // The calls cover success, a malformed file, a count of zero, a missing file and a failing read.
  // Any of them leaving a descriptor open would raise the count.
  for (int round = 0; round < 3; ++round) {
    ReadPaletteFile("GOOD.MAP", 256, entries);
    ReadPaletteFile("BAD.MAP", 256, entries);
    ReadPaletteFile("GOOD.MAP", 0, entries);
    ReadPaletteFile("MISSING.MAP", 256, entries);
    ReadPaletteFile("/proc/self/mem", 256, entries);
  }
  EXPECT_EQ(openFds(), before);
}

TEST_F(PaletteFileTest, FindsFileWhateverItsCase) {
  fs::create_directory("maps");
  test::WriteFile("maps/volcano.map", "252 0 4\r\n");
  // Neither the backslash nor the upper case matches the name on disk, so both have to be
  // resolved.
  EXPECT_TRUE(ReadPaletteFile("MAPS\\VOLCANO.MAP", 256, entries));
  EXPECT_TRUE(Same(entries[0], DacRegister{63, 0, 1}));
}

TEST_F(PaletteFileTest, StreamIsReadFromWhereItStandsAndLeftOpen) {
  test::WriteFile("P.MAP", "skipped\r\n4 8 12\r\n");
  std::FILE* file = std::fopen("P.MAP", "rb");
  ASSERT_NE(file, nullptr);
  // "skipped" and its CR LF take 9 bytes, so reading starts at the 4.
  ASSERT_EQ(std::fseek(file, 9, SEEK_SET), 0);
  EXPECT_TRUE(ReadPaletteStream(file, 2, entries));
  EXPECT_TRUE(Same(entries[0], DacRegister{1, 2, 3}));
  // Black rather than missing, because the count is 2 and the data ended first; entry 2 lies past
  // the count.
  EXPECT_TRUE(Same(entries[1], DacRegister{0, 0, 0}));
  EXPECT_FALSE(entries[2]);
  EXPECT_EQ(std::fgetc(file), EOF);  // still open: reading it is no fault
  std::fclose(file);
}

}  // namespace
}  // namespace fl
