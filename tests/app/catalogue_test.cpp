// Stepping through the built-in palettes with "[" and "]".
#include "app/catalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/key_table.h"
#include "app/run_state.h"
#include "files/dos_paths.h"
#include "gfx/palette.h"
#include "platform/headless.h"
#include "support/run_binary.h"

namespace fl {
namespace {

// Names as the palette files on disk carry them.
constexpr const char* kNames[kCatalogueSize] = {
    "ALTERN",   "ATOMIC",   "BLUES",   "CHROMA", "DEFAULT", "FIRESTRM", "GAMMA1",   "GAMMA2",
    "GLASSES1", "GLASSES2", "GOODEGA", "GREEN",  "GREY",    "GRID",     "HEADACHE", "LANDSCAP",
    "NEON",     "PLASMA",   "ROYAL",   "TOPO",   "VOLCANO", "KOR-GOR",  "KRASIVO"};

// No catalogue index reaches 63, so this value cannot be mistaken for a loaded file.
constexpr uint8_t kUnloaded = 63;

// A folder with one file per catalogue entry; entry 0 of file i has red i,
// so the palette shows which file was loaded last.
class Catalogue : public ::testing::Test {
 protected:
  // The files carry red as 4 * i and the loaded palette is expected to hold i: TOPO, entry 19, is
  // written as 76 and read back as 19. The old working folder must be noted before the change, or
  // TearDown could not return to it.
  void SetUp() override {
    for (int i = 0; i < kCatalogueSize; ++i)
      test::WritePaletteFile(dir_ / "MAPS" / (std::string(kNames[i]) + ".MAP"), {{4 * i, 0, 0}});
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    SetDataSearchDirs({});
  }
  // Runs before the members are destroyed, so the temporary folder is no longer the current one
  // when dir_ goes.
  void TearDown() override { std::filesystem::current_path(previous_); }

  void MarkUnloaded() { run.palette[0] = PaletteEntry{kUnloaded, kUnloaded, kUnloaded}; }
  int Loaded() const { return run.palette[0].r; }

  test::TempDir dir_;
  std::filesystem::path previous_;
  // Declared before run, which is built from it and must be destroyed first.
  std::unique_ptr<Platform> platform_ = CreateHeadlessPlatform(PlatformConfig{});
  RunState run{*platform_};
};

TEST_F(Catalogue, KeysStepAndLoadTheEntry) {
  const struct {
    const char* what;
    int start;
    std::string keys;
    int expected;
  } cases[] = {
      {"] from the start position loads TOPO", 18, "]", 19},
      {"[ from the start position loads PLASMA", 18, "[", 17},
      {"] runs on to KOR-GOR", 18, "]]]", 21},
      {"] after KRASIVO comes back to ALTERN", 22, "]", 0},
      {"[ before ALTERN goes to KRASIVO", 0, "[", 22},
      {"23 steps come back round", 18, std::string(23, ']'), 18},
      {"a step back and forth", 5, "[]", 5},
  };
  for (const auto& c : cases) {
    // The cases share one run, so position and marker are set afresh; otherwise a colour left by
    // the previous case could satisfy the check.
    run.catalogueIndex = static_cast<int16_t>(c.start);
    MarkUnloaded();
    for (char key : c.keys) ActOnKey(run, static_cast<uint8_t>(key));
    EXPECT_EQ(run.catalogueIndex, c.expected) << c.what;
    EXPECT_EQ(Loaded(), c.expected) << c.what;
  }
}

TEST_F(Catalogue, EveryEntryNamesItsFile) {
  for (int16_t i = 0; i < kCatalogueSize; ++i) {
    MarkUnloaded();
    // Calls the loader directly, without a key, so a wrong name in the catalogue shows up apart
    // from any fault in the stepping.
    SelectCataloguePalette(run.palette, i);
    EXPECT_EQ(Loaded(), i) << kNames[i];
  }
}

// Starts one step before the removed file. The first "]" must move to 19 yet leave the marker 63
// in place; the second must go on from 19 to 20, which shows that a failed load does not hold the
// position back.
TEST_F(Catalogue, AMissingFileOnlyMovesThePosition) {
  std::filesystem::remove(dir_ / "MAPS" / "TOPO.MAP");
  run.catalogueIndex = 18;
  MarkUnloaded();
  ActOnKey(run, ']');
  EXPECT_EQ(run.catalogueIndex, 19);
  EXPECT_EQ(Loaded(), kUnloaded) << "the colours stay as they were";
  ActOnKey(run, ']');
  EXPECT_EQ(run.catalogueIndex, 20);
  EXPECT_EQ(Loaded(), 20) << "the next entry loads";
}

}  // namespace
}  // namespace fl
