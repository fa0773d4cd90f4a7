// What an install brings and where the palettes come from outside a folder
// of one's own: an install under any prefix or DESTDIR finds its own, the
// program in the build tree finds the source tree's, and the switch turns
// that search off.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "files/dos_paths.h"
#include "support/viewer.h"

namespace fl::test {
namespace {

namespace fs = std::filesystem;

const std::string G(kGranularityPrompt);
const std::string P(kPalettePrompt);
const fs::path kBuildDir = fs::path(FL_BINARY_PATH).parent_path();
const std::string kSearchOn = kNoDataDirsVariable;  // removed: the search is on

// A view in the default palette from an empty folder, its screen saved.
RunResult RunFromEmptyFolder(const fs::path& program, const TempDir& where, const EnvChanges& env) {
  return RunBinary(program, {"--headless", "--seed", "7", "--keys", "{snap}"}, "20\n\n-1\n",
                   where.path(), std::chrono::seconds(20), env);
}

std::vector<std::array<uint8_t, 3>> ShownPalette(const std::vector<Rgb>& entries) {
  std::vector<std::array<uint8_t, 3>> shown;
  for (const Rgb& e : entries) shown.push_back(Shown(e));
  return shown;
}

// Width and height from a PNG's header; (0, 0) when it is none.
std::pair<int, int> PngSize(const fs::path& path) {
  const std::string bytes = ReadFile(path);
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
  auto word = [&](size_t at) {
    int value = 0;
    for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
  };
  return {word(16), word(20)};
}

TEST(Install, AnInstallFindsItsOwnPalettesUnderAnyPrefix) {
  const struct {
    const char* what;
    bool destdir;
  } cases[] = {{"--prefix at install time", false}, {"DESTDIR", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir root, empty;
    std::vector<std::string> args{"cmake", "--install", kBuildDir.string()};
    EnvChanges env;
    if (c.destdir) {
      env.push_back("DESTDIR=" + root.path().string());
    } else {
      args.insert(args.end(), {"--prefix", root.path().string()});
    }
    const RunResult installed =
        RunBinary("/usr/bin/env", args, "", empty.path(), std::chrono::seconds(60), env);
    ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;

    fs::path program;
    for (const auto& entry : fs::recursive_directory_iterator(root.path()))
      if (entry.path().filename() == "fractal-landscape" && entry.is_regular_file())
        program = entry.path();
    ASSERT_FALSE(program.empty()) << "no program installed";
    const fs::path share = program.parent_path().parent_path() / "share";
    // The desktop entry's icon, in each size of the theme.
    EXPECT_NE(ReadFile(share / "applications/fractal-landscape.desktop")
                  .find("\nIcon=fractal-landscape\n"),
              std::string::npos);
    for (int size : {48, 128, 256}) {
      const std::string dir = std::to_string(size) + "x" + std::to_string(size);
      EXPECT_EQ(PngSize(share / "icons/hicolor" / dir / "apps/fractal-landscape.png"),
                std::make_pair(size, size))
          << dir;
    }
    const fs::path volcano = share / "fractal-landscape/MAPS/VOLCANO.MAP";
    ASSERT_TRUE(fs::exists(volcano));
    // Our own colours in the installed file tell which file was read.
    const std::vector<Rgb> colours = MakePalette(31);
    WritePaletteFile(volcano, colours);

    const RunResult r = RunFromEmptyFolder(program, empty, {kSearchOn});
    EXPECT_EQ(r.out, G + "20\n" + P + "\n") << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(LoadPng(empty / "screen-001.png").palette, ShownPalette(colours));

    // With the switch the installed palettes are out of reach.
    fs::remove(empty / "screen-001.png");
    const RunResult off = RunFromEmptyFolder(program, empty, {kSearchOn + "=1"});
    EXPECT_EQ(off.out, G + "20\n" + P + "\n" + G + "-1\n");
    EXPECT_NE(off.err.find("not found in ./MAPS;"), std::string::npos) << off.err;
  }
}

TEST(Install, TheProgramInTheBuildTreeFindsTheSourcePalettes) {
  TempDir empty;
  const RunResult r =
      RunBinary(FL_BINARY_PATH, {"--headless", "--seed", "4242", "--keys", "uur{snap}"},
                "30\nLANDSCAP\n", empty.path(), std::chrono::seconds(20), {kSearchOn});
  EXPECT_EQ(r.out, G + "30\n" + P + "LANDSCAP\n") << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(fs::exists(empty / "screen-001.png"));

  const RunResult off = RunBinary(FL_BINARY_PATH, {"--headless"}, "30\nLANDSCAP\n-1\n",
                                  empty.path(), std::chrono::seconds(20), {kSearchOn + "=1"});
  EXPECT_EQ(off.out, G + "30\n" + P + "LANDSCAP\n" + G + "-1\n");
}

}  // namespace
}  // namespace fl::test
