// What the user is told about a palette that cannot be read, and the name a
// found palette goes by.
#include "app/palette_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "files/dos_paths.h"
#include "support/run_binary.h"

namespace fl {
namespace {

namespace fs = std::filesystem;

// Lays out small palette folders on disk and compares the failure texts and found names with exact
// strings. Every test runs inside its own temporary folder, with two data folders registered
// behind the current one; the expected search order is ./MAPS, data1, data2. SetUp only names the
// data folders, and a test that needs files there writes them. The current folder and the search
// list belong to the whole process, so TearDown resets both.
class PaletteReport : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    fs::current_path(dir_.path());
    data1_ = (dir_ / "data1").string();
    data2_ = (dir_ / "data2").string();
    SetDataSearchDirs({data1_, data2_});
  }
  // Members are destroyed after TearDown, so the process has already left the temporary folder
  // when dir_ goes.
  void TearDown() override {
    SetDataSearchDirs({});
    fs::current_path(previous_);
  }

  test::TempDir dir_;
  fs::path previous_;
  std::string data1_, data2_;
};

TEST_F(PaletteReport, TheFirstPlaceWhereSomethingStandsTellsWhy) {
  // FOLDER.MAP is a folder in ./MAPS but a proper file in data2. The expected message names the
  // first, so a later match must not hide an earlier obstacle.
  fs::create_directories("MAPS/FOLDER.MAP");
  test::WriteFile(fs::path(data1_) / "MAPS" / "WORDS.MAP", "red green blue\r\n");
  test::WriteFile(fs::path(data2_) / "MAPS" / "FOLDER.MAP", "0 0 0\r\n");
  const struct {
    const char* path;
    std::string message;
  } cases[] = {
      {"MAPS\\FOLDER.MAP",
       "cannot read the palette MAPS\\FOLDER.MAP: ./MAPS/FOLDER.MAP is a folder"},
      {"MAPS\\words.MAP", "cannot read the palette MAPS\\words.MAP: " + data1_ +
                              "/MAPS/WORDS.MAP is not a palette (a number in it "
                              "could not be read)"},
      {"MAPS\\NONE.MAP",
       "cannot read the palette MAPS\\NONE.MAP: not found in ./MAPS, " + data1_ + "/MAPS, " +
           data2_ +
           "/MAPS; the catalogue has ALTERN ATOMIC BLUES CHROMA DEFAULT FIRESTRM "
           "GAMMA1 GAMMA2 GLASSES1 GLASSES2 GOODEGA GREEN GREY GRID HEADACHE LANDSCAP NEON "
           "PLASMA ROYAL TOPO VOLCANO KOR-GOR KRASIVO"},
  };
  for (const auto& c : cases) EXPECT_EQ(PaletteFailureMessage(c.path), c.message) << c.path;
}

// The dialogue's screen says what a person can act on: the palettes there
// are, each once, not the folders searched.
TEST_F(PaletteReport, TheScreenNamesThePalettesThereAreWhenNoneWasFound) {
  // No MAPS folder exists yet in any of the three places.
  EXPECT_EQ(PaletteFailureBrief("NONE", "MAPS\\NONE.MAP"),
            "The palette NONE was not found. There are no palettes.");
  // The list takes grey.map despite its small letters, but leaves out notes.txt and the folder
  // SUB.MAP. The topo.MAP in data1 counts as a repeat of TOPO, and the spelling found first is
  // kept.
  test::WriteFile("MAPS/TOPO.MAP", "");
  test::WriteFile("MAPS/grey.map", "");
  test::WriteFile("MAPS/notes.txt", "");
  fs::create_directories("MAPS/SUB.MAP");
  test::WriteFile(fs::path(data1_) / "MAPS" / "topo.MAP", "");
  test::WriteFile(fs::path(data2_) / "MAPS" / "ALTERN.MAP", "");
  EXPECT_EQ(PaletteFailureBrief("nope", "MAPS\\nope.MAP"),
            "The palette nope was not found. The palettes: TOPO grey ALTERN.");
  fs::create_directories("MAPS/FOLDER.MAP");
  EXPECT_EQ(PaletteFailureBrief("FOLDER", "MAPS\\FOLDER.MAP"),
            PaletteFailureMessage("MAPS\\FOLDER.MAP"))
      << "a palette that is there but cannot be read says why";
}

TEST_F(PaletteReport, AFoundPaletteGoesByItsNameOnDisk) {
  // The name comes back without its extension and in the spelling on disk, whatever case was asked
  // for. An empty string means nothing was found.
  test::WriteFile("MAPS/TOPO.MAP", "");
  test::WriteFile("MAPS/grey.map", "");
  test::WriteFile(fs::path(data2_) / "MAPS" / "Royal.MAP", "");
  const std::pair<const char*, const char*> cases[] = {
      {"MAPS\\topo.MAP", "TOPO"}, {"MAPS\\GREY.MAP", "grey"}, {"MAPS\\ROYAL.MAP", "Royal"},
      {"MAPS\\TOPO.MAP.MAP", ""}, {"MAPS\\NONE.MAP", ""},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(FoundPaletteName(path), name) << path;
}

}  // namespace
}  // namespace fl
