// The palette files shipped in MAPS/: one for every catalogue entry, in the
// exact form the loader reads, and exactly what tools/make_palettes.py makes;
// and the catalogue's names as the scripts in tools/ read them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "app/catalogue.h"
#include "files/dos_paths.h"
#include "gfx/palette.h"
#include "support/run_binary.h"

namespace fl {
namespace {

namespace fs = std::filesystem;

using Rgb8 = std::array<int, 3>;

const fs::path kMapsDir = fs::path(FL_SOURCE_DIR) / "MAPS";

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One line "R G B\r\n": three decimal numbers 0..255 without leading zeros,
// single blanks between them.  False with a reason otherwise.
bool ParseLine(const std::string& text, size_t& pos, Rgb8& rgb, std::string& why) {
  for (int k = 0; k < 3; ++k) {
    const size_t start = pos;
    int value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < 4) {
      value = value * 10 + (text[pos] - '0');
      ++pos;
    }
    const size_t digits = pos - start;
    if (digits == 0 || digits > 3 || (digits > 1 && text[start] == '0') || value > 255) {
      why = "number " + std::to_string(k + 1) + " is not 0..255 in plain decimal";
      return false;
    }
    rgb[k] = value;
    const char* sep = k < 2 ? " " : "\r\n";
    const size_t sepLen = k < 2 ? 1 : 2;
    if (text.compare(pos, sepLen, sep) != 0) {
      why = k < 2 ? "numbers not separated by one blank" : "line does not end in CR LF";
      return false;
    }
    pos += sepLen;
  }
  return true;
}

// Runs tools/make_palettes.py with `args`; its exit status, or -1 when the
// shell could not run it.
int RunGenerator(const std::string& args) {
  const std::string command =
      "python3 '" + std::string(FL_SOURCE_DIR) + "/tools/make_palettes.py' " + args;
  const int status = std::system(command.c_str());
  if (status == -1 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

bool HavePython() { return std::system("command -v python3 >/dev/null 2>&1") == 0; }

TEST(PaletteFilesTest, MapsFolderHoldsExactlyTheCatalogue) {
  std::set<std::string> expected;
  for (std::string_view name : kPaletteCatalogue) expected.insert(std::string(name) + ".MAP");
  ASSERT_EQ(expected.size(), 23u);

  std::set<std::string> present;
  ASSERT_TRUE(fs::is_directory(kMapsDir)) << kMapsDir;
  for (const fs::directory_entry& entry : fs::directory_iterator(kMapsDir)) {
    EXPECT_TRUE(entry.is_regular_file()) << entry.path();
    present.insert(entry.path().filename().string());
  }
  // Exact names: the catalogue asks for capitals, and a file system that
  // matches case exactly must find them without the case-folding fallback.
  EXPECT_EQ(present, expected);
}

class ShippedPaletteTest : public ::testing::TestWithParam<std::string_view> {};

TEST_P(ShippedPaletteTest, IsWellFormedAndLoads) {
  const std::string name(GetParam());
  const fs::path path = kMapsDir / (name + ".MAP");
  const std::string text = ReadAll(path);
  ASSERT_FALSE(text.empty()) << path << " is missing or empty";

  std::vector<Rgb8> entries;
  size_t pos = 0;
  while (pos < text.size()) {
    Rgb8 rgb{};
    std::string why;
    ASSERT_TRUE(ParseLine(text, pos, rgb, why))
        << name << " line " << entries.size() + 1 << ": " << why;
    entries.push_back(rgb);
  }
  ASSERT_EQ(entries.size(), 256u) << name;
  // Colour 0 is the cleared screen and the gaps between cells.
  EXPECT_EQ(entries[0], (Rgb8{0, 0, 0})) << name;

  // Load it the way the program does, from the source tree only.
  const fs::path oldCwd = fs::current_path();
  fs::current_path(FL_SOURCE_DIR);
  SetDataSearchDirs({});
  Palette palette;
  palette.fill(PaletteEntry{1, 2, 3});
  const bool loaded = LoadPalette(palette, "MAPS\\" + name + ".MAP", 256);
  fs::current_path(oldCwd);
  ASSERT_TRUE(loaded) << name;
  for (int i = 0; i < 256; ++i) {
    const PaletteEntry& e = palette[i];
    EXPECT_EQ((Rgb8{e.r, e.g, e.b}),
              (Rgb8{entries[i][0] / 4, entries[i][1] / 4, entries[i][2] / 4}))
        << name << " entry " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, ShippedPaletteTest, ::testing::ValuesIn(kPaletteCatalogue),
                         [](const ::testing::TestParamInfo<std::string_view>& info) {
                           std::string id(info.param);
                           for (char& c : id) {
                             if (c == '-') c = '_';
                           }
                           return id;
                         });

TEST(PaletteFilesTest, NoTwoPalettesAlike) {
  std::set<std::string> seen;
  for (std::string_view name : kPaletteCatalogue) {
    const std::string text = ReadAll(kMapsDir / (std::string(name) + ".MAP"));
    EXPECT_TRUE(seen.insert(text).second) << name << " repeats another palette";
  }
}

// The scripts take the names from the C++ list rather than a copy: whole,
// and in stepping order (the contact sheet's order).
TEST(PaletteFilesTest, ToolsReadTheCatalogueAsTheProgramHasIt) {
  const test::RunResult r = test::RunBinary(
      "/bin/bash", {"-c", "source tools/lib.sh && palette_names"}, "", FL_SOURCE_DIR);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::string expected;
  for (std::string_view name : kPaletteCatalogue) expected += std::string(name) + "\n";
  EXPECT_EQ(r.out, expected);
}

TEST(PaletteFilesTest, GeneratorReproducesTheCommittedFiles) {
  if (!HavePython()) GTEST_SKIP() << "python3 not found";
  EXPECT_EQ(RunGenerator("--check"), 0) << "MAPS/ differs from what tools/make_palettes.py makes";
}

// --check must notice a changed file, or the test above proves nothing.
TEST(PaletteFilesTest, GeneratorCheckNoticesAChangedFile) {
  if (!HavePython()) GTEST_SKIP() << "python3 not found";
  const fs::path dir = fs::temp_directory_path() / ("fl_maps_check_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (std::string_view name : kPaletteCatalogue) {
    const std::string file = std::string(name) + ".MAP";
    fs::copy_file(kMapsDir / file, dir / file);
  }
  EXPECT_EQ(RunGenerator("--check --maps '" + dir.string() + "' >/dev/null"), 0);
  {
    std::ofstream out(dir / "TOPO.MAP", std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(0);
    out << "1";  // entry 0 becomes "1 0 0"
  }
  EXPECT_EQ(RunGenerator("--check --maps '" + dir.string() + "' >/dev/null"), 1);
  fs::remove(dir / "TOPO.MAP");
  EXPECT_EQ(RunGenerator("--check --maps '" + dir.string() + "' >/dev/null"), 1);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace fl
