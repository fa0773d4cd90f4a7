// Pinned outcomes: known seeds, answers and keys give exactly the checked-in
// screens, heightmaps and tone logs of tests/golden.  The other tests hold
// the fast drawing to the plain one and runs to each other; these catch a
// change that moves everything at once.  tools/make_goldens.sh remakes the
// fixtures when a change is meant to alter them.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/png_reader.h"
#include "support/run_binary.h"

namespace fl::test {
namespace {

namespace fs = std::filesystem;

// Each row of the case table drives one headless run in a fresh temporary folder, and what the run
// leaves there is held against the fixtures. Pictures are paired by file name once the case's
// prefix is cut off, then compared by size, palette and pixels. The tone log is compared as text
// with its unzipped fixture.
const fs::path kGolden = fs::path(FL_SOURCE_DIR) / "tests" / "golden";

struct GoldenCase {
  std::string name, seed, granularity, palette, keys;
};

// A malformed row fails the test but is skipped, so the rows after it still run.
std::vector<GoldenCase> ReadCases() {
  std::vector<GoldenCase> cases;
  std::ifstream in(kGolden / "cases.tsv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::istringstream split(line);
    // An empty last field yields no string here, so a row ending in a tab counts four fields and
    // is refused.
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    if (fields.size() != 5) {
      ADD_FAILURE() << "cases.tsv: not five fields: " << line;
      continue;
    }
    // A "-" in the table becomes an empty palette answer, which is a bare Enter at the prompt.
    cases.push_back(
        {fields[0], fields[1], fields[2], fields[3] == "-" ? "" : fields[3], fields[4]});
  }
  return cases;
}

// Gives an empty string when the file cannot be opened, and the text decoded so far when reading
// fails midway.
std::string Gunzip(const fs::path& path) {
  std::string text;
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) return text;
  char buffer[1 << 16];
  int n;
  while ((n = gzread(file, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  gzclose(file);
  return text;
}

// The first line where two logs part, for the failure message.
std::string FirstDifference(const std::string& got, const std::string& want) {
  std::istringstream a(got), b(want);
  std::string la, lb;
  for (int line = 1;; ++line) {
    const bool moreA = static_cast<bool>(std::getline(a, la));
    const bool moreB = static_cast<bool>(std::getline(b, lb));
    // Line ends are not compared, so texts that differ only in a final newline also give "none";
    // the caller decides equality itself.
    if (!moreA && !moreB) return "none";
    if (!moreA || !moreB || la != lb)
      return "line " + std::to_string(line) + ": \"" + (moreA ? la : "<end>") + "\" instead of \"" +
             (moreB ? lb : "<end>") + "\"";
  }
}

void ExpectSamePicture(const fs::path& got, const fs::path& want) {
  const PngImage a = LoadPng(got), b = LoadPng(want);
  // Differing sizes end this comparison, since the same index would then mean different points.
  ASSERT_EQ(std::make_pair(a.width, a.height), std::make_pair(b.width, b.height));
  EXPECT_EQ(a.colourType, b.colourType);
  EXPECT_EQ(a.palette, b.palette) << "the colours";
  size_t differing = 0, first = 0;
  for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
    // The count goes up only on a mismatch, and the first one keeps its index: at width 320, index
    // 645 is reported as (5, 2).
    if (a.pixels[i] != b.pixels[i] && differing++ == 0) first = i;
  }
  EXPECT_EQ(differing, 0u) << "pixels differ, the first at ("
                           << first % static_cast<size_t>(a.width) << ", "
                           << first / static_cast<size_t>(a.width) << ")";
}

TEST(Golden, RunsGiveThePinnedPicturesAndTones) {
  const std::vector<GoldenCase> cases = ReadCases();
  ASSERT_FALSE(cases.empty());
  for (const GoldenCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir run;
    // The run's working folder is empty, so the link puts the palettes at ./MAPS.
    fs::create_directory_symlink(fs::path(FL_SOURCE_DIR) / "MAPS", run / "MAPS");
    const RunResult r =
        RunProgram({"--headless", "--seed", c.seed, "--keys", c.keys, "--tone-log", "tones"},
                   c.granularity + "\n" + c.palette + "\n", run.path(), std::chrono::seconds(60));
    // A failed run ends the whole test, later cases included.
    ASSERT_EQ(r.exitCode, 0) << r.err;

    std::set<std::string> made, pinned;
    for (const auto& e : fs::directory_iterator(run.path()))
      if (e.path().extension() == ".png") made.insert(e.path().filename().string());
    // The dash keeps a case "a" from claiming the pictures of a case "ab"; "a-screen-001.png" is
    // pinned as "screen-001.png".
    const std::string prefix = c.name + "-";
    for (const auto& e : fs::directory_iterator(kGolden)) {
      const std::string file = e.path().filename().string();
      if (file.starts_with(prefix) && e.path().extension() == ".png")
        pinned.insert(file.substr(prefix.size()));
    }
    EXPECT_EQ(made, pinned) << "the pictures the run writes";
    for (const std::string& picture : made) {
      // A picture without a fixture has already failed the set comparison above.
      if (!pinned.contains(picture)) continue;
      SCOPED_TRACE(picture);
      ExpectSamePicture(run / picture, kGolden / (prefix + picture));
    }

    const fs::path pinnedTones = kGolden / (c.name + ".tones.gz");
    const std::string tones = ReadFile(run / "tones");
    // A case without a tone fixture is expected to leave an empty log.
    const std::string want = fs::exists(pinnedTones) ? Gunzip(pinnedTones) : "";
    EXPECT_TRUE(tones == want) << "the tone log differs at " << FirstDifference(tones, want);
  }
}

}  // namespace
}  // namespace fl::test
