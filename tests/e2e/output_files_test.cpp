// Every file a run writes follows one rule: what cannot be written is named
// with its folder on standard error, the run goes on, and its end says so
// (exit code 3, or 2 for a file that the start refuses); a link is followed
// to the file it names, and a link to anything else is refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/limited_folders.h"
#include "support/viewer.h"

namespace fl::test {
namespace {

namespace fs = std::filesystem;

const std::string G(kGranularityPrompt);
const std::string P(kPalettePrompt);

// One output of a run, all of its files in one folder.
struct Output {
  const char* what;
  const char* file;      // its name in the folder
  const char* keys;      // the script that makes it, before an Escape
  const char* option;    // the option naming the file, or null: a file of the key script
  const char* contents;  // what the written file holds somewhere
  bool refusedAtStart;   // a file the start can try is refused there
};

const Output kOutputs[] = {
    {"{snap}", "screen-001.png", "{snap}", nullptr, "PNG", false},
    {"{hmap}", "heightmap-001.png", "{hmap}", nullptr, "PNG", false},
    {"{mesh}", "landscape-001.stl", "{mesh}", nullptr, "", false},
    {"{big WxH}", "picture-001.png", "{big 640x400}", nullptr, "PNG", false},
    {"--record", "run.gif", "+{wait 500}", "--record", "GIF89a", true},
    {"--tune", "tune.flac", "{tune}2{wait 300}x", "--tune", "fLaC", true},
    {"--tone-log", "tones.log", "2{wait 300}x", "--tone-log", " tone ", true},
};

// A run that makes `output` in `folder` (the current one when empty) and
// then goes on: Escape, and the questions again.
RunResult RunMaking(Viewer& viewer, const Output& output, const fs::path& folder) {
  std::vector<std::string> args;
  if (output.option != nullptr) {
    args = {output.option,
            (folder.empty() ? fs::path(output.file) : folder / output.file).string()};
  } else if (!folder.empty()) {
    args = {"--snap-dir", folder.string()};
  }
  return viewer.RunKeys("30\n\n-1\n", std::string(output.keys) + "{esc}", 1, args);
}

const std::string kWentOn = G + "30\n" + P + "\n" + G + "-1\n";

std::string Line(const Output& output, const fs::path& folder, const std::string& reason) {
  return "fractal-landscape: cannot write " + std::string(output.file) + " in " + folder.string() +
         ": " + reason + "\n";
}

// A file that cannot be written where it is named: refused before anything
// runs when the start can try it, else told as the run goes on to its end.
void ExpectUnwritten(const RunResult& r, const Output& output, const fs::path& folder,
                     const std::string& reason) {
  if (output.refusedAtStart) {
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(reason), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(output.file), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << "nothing ran";
  } else {
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.err, Line(output, folder, reason));
    EXPECT_EQ(r.out, kWentOn);
  }
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(OutputFiles, OnAFullDiskEachIsNamedWithItsFolderTheRunGoesOnAndEndsWithThree) {
  for (const Output& output : kOutputs) {
    SCOPED_TRACE(output.what);
    Viewer viewer;
    const fs::path folder = viewer.dir() / "full";
    const FullFolder full(folder, /*filled=*/true);
    if (!full.made()) GTEST_SKIP() << "needs root to mount a small tmpfs";
    const RunResult r = RunMaking(viewer, output, folder);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.err, Line(output, folder, "No space left on device"));
    EXPECT_EQ(r.out, kWentOn);
    EXPECT_EQ(Names(folder), std::vector<std::string>{".filler"}) << "nothing half-written";
  }
}

TEST(OutputFiles, InAReadOnlyFolderEachIsNamedWithItsFolder) {
  for (const Output& output : kOutputs) {
    SCOPED_TRACE(output.what);
    Viewer viewer;
    const ReadOnlyFolder readOnly(viewer.dir().path());
    if (!readOnly.made()) GTEST_SKIP() << "needs root for chattr +i";
    // Into the current folder, where the run has its palettes.
    const RunResult r = RunMaking(viewer, output, {});
    ExpectUnwritten(r, output, viewer.dir().path(), "Operation not permitted");
    EXPECT_EQ(Names(viewer.dir().path()), std::vector<std::string>{"MAPS"});
  }
}

// A link stays a link: the file it names is written, a device it names is
// refused and left as it is.
TEST(OutputFiles, ALinkStaysALinkToTheFileThatIsWrittenOrTheDeviceThatIsRefused) {
  for (const char* target : {"../kept/mine", "/dev/null"}) {
    const bool toDevice = target[0] == '/';
    for (const Output& output : kOutputs) {
      SCOPED_TRACE(std::string(output.what) + " as a link to " + target);
      Viewer viewer;
      const fs::path folder = viewer.dir() / "out";
      fs::create_directories(folder);
      fs::create_directories(viewer.dir() / "kept");
      WriteFile(viewer.dir() / "kept" / "mine", "old");
      fs::create_symlink(target, folder / output.file);
      const RunResult r = RunMaking(viewer, output, folder);
      ASSERT_TRUE(fs::is_symlink(folder / output.file));
      EXPECT_EQ(fs::read_symlink(folder / output.file), target);
      if (toDevice) {
        ExpectUnwritten(r, output, folder, "it links to /dev/null, a device, not a regular file");
        EXPECT_TRUE(fs::is_character_file("/dev/null"));
        continue;
      }
      EXPECT_EQ(r.exitCode, 0) << r.err;
      EXPECT_EQ(r.err, "");
      const std::string written = ReadFile(viewer.dir() / "kept" / "mine");
      EXPECT_NE(written, "old");
      EXPECT_NE(written.find(output.contents), std::string::npos) << "not what the run writes";
      EXPECT_EQ(Names(viewer.dir() / "kept"), std::vector<std::string>{"mine"})
          << "nothing is left beside the file";
    }
  }
}

// What the start refuses is refused before anything runs: a name of
// nothing, and a folder where the file would go.
TEST(OutputFiles, AnEmptyNameOrAFolderIsRefusedAtTheStart) {
  for (const Output& output : kOutputs) {
    if (output.option == nullptr) continue;
    SCOPED_TRACE(output.what);
    Viewer viewer;
    const RunResult empty = viewer.Run("30\n\n", {output.option, ""});
    EXPECT_EQ(empty.exitCode, 2);
    EXPECT_EQ(empty.err, "fractal-landscape: " + std::string(output.option) + ": no file named\n");
    EXPECT_EQ(empty.out, "");
    fs::create_directory(viewer.dir() / output.file);
    const RunResult folder = viewer.Run("30\n\n", {output.option, output.file});
    EXPECT_EQ(folder.exitCode, 2);
    EXPECT_NE(folder.err.find("it is a folder, not a regular file"), std::string::npos)
        << folder.err;
    EXPECT_EQ(folder.out, "");
  }
}

}  // namespace
}  // namespace fl::test
