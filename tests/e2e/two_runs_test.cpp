// Two runs in one process, each in a state and on a headless back end of its
// own, their cycles taken in turn: each writes the very pictures and tones
// that the program writes for it alone, in a process of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/driver.h"
#include "app/run_state.h"
#include "console/console.h"
#include "console/lifecycle.h"
#include "files/dos_paths.h"
#include "files/tone_log.h"
#include "platform/headless.h"
#include "scripts/key_script.h"
#include "support/memory_console.h"
#include "support/run_binary.h"

namespace fl::test {
namespace {

namespace fs = std::filesystem;

// What one run is given: the seed, the answers at the prompts (three views'
// worth, the last a negative granularity) and the keys of its views.
struct Plan {
  uint32_t seed;
  std::string input;
  std::string keys;
};

// A run inside this process.  Its pictures go to `dir`, its tones to
// dir/tones.
class RunHere {
 public:
  RunHere(const Plan& plan, const fs::path& dir) : console_(plan.input) {
    KeyScript script;
    std::string error;
    EXPECT_TRUE(ParseKeyScript(plan.keys, script, error)) << error;
    EXPECT_TRUE(toneLog_.Open((dir / "tones").string(), error)) << error;
    platform_ = CreateHeadlessPlatform(PlatformConfig{true, std::move(script), &toneLog_});
    run_ = std::make_unique<RunState>(*platform_);
    run_->settings.seedOverride = plan.seed;
    run_->settings.snapDir = dir.string();
    ConsoleStart(run_->console, &console_);
    StartUp(*run_);
  }

  // One cycle of prompts and view; false once the run has ended.
  bool Cycle() {
    try {
      RunCycle(*run_);
      return true;
    } catch (const ProgramExit& exit) {
      exitCode = exit.code;
      return false;
    }
  }

  // As the program's end: the run and its back end first, then the tone log.
  void Finish() {
    run_.reset();
    platform_.reset();
    std::string error;
    EXPECT_TRUE(toneLog_.Close(error)) << error;
  }

  int exitCode = -1;

 private:
  MemoryConsole console_;
  ToneLog toneLog_;
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<RunState> run_;
};

// The files a run of `plan` writes: its pictures, numbered over the run, and
// the tone log.
std::set<std::string> Written(const Plan& plan) {
  std::set<std::string> names{"tones"};
  const auto count = [&plan](const std::string& item) {
    int n = 0;
    for (size_t at = plan.keys.find(item); at != std::string::npos;
         at = plan.keys.find(item, at + 1))
      ++n;
    return n;
  };
  char name[32];
  for (int i = 1; i <= count("{snap}"); ++i) {
    std::snprintf(name, sizeof name, "screen-%03d.png", i);
    names.insert(name);
  }
  for (int i = 1; i <= count("{hmap}"); ++i) {
    std::snprintf(name, sizeof name, "heightmap-%03d.png", i);
    names.insert(name);
  }
  return names;
}

std::set<std::string> FilesIn(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

TEST(TwoRuns, RunsInOneProcessGiveWhatEachGivesAlone) {
  // Each turns, steps through the catalogue the other way, changes the
  // pause, plays and draws over its pictures; the second views start from
  // what the first left (catalogue place, pause, row buffers, last note)
  // and snap what they draw.  The first run's smooth landscapes share
  // their centre, so its second playback begins on the note its first
  // ended on, and falls silent sooner for it.
  const Plan plans[] = {
      {4242, "0\n\n2\nGREY\n-1\n",
       "nnkk0r{snap}]]{snap}..2{wait 600}x{snap}{esc}9u3{snap}]{snap}{hmap}2{wait 1500}x{esc}"},
      {77, "8\nTOPO\n40\n\n-1\n",
       "hh9r{snap}[{snap},,,,2{wait 300}x{esc}kkk0r{snap}[[{snap}{hmap}{esc}"},
  };
  TempDir here;
  fs::create_directory_symlink(fs::path(FL_SOURCE_DIR) / "MAPS", here / "MAPS");
  const fs::path home = fs::current_path();
  fs::current_path(here.path());
  SetDataSearchDirs({});
  std::vector<std::unique_ptr<RunHere>> runs;
  for (size_t i = 0; i < std::size(plans); ++i) {
    fs::create_directory(here / ("run" + std::to_string(i)));
    runs.push_back(std::make_unique<RunHere>(plans[i], here / ("run" + std::to_string(i))));
  }
  // Cycle by cycle, one run and then the other.
  for (int cycle = 1; cycle <= 3; ++cycle)
    for (size_t i = 0; i < runs.size(); ++i) {
      const bool goesOn = runs[i]->Cycle();
      EXPECT_EQ(goesOn, cycle < 3) << "run " << i << ", cycle " << cycle;
    }
  for (const auto& run : runs) {
    EXPECT_EQ(run->exitCode, 0);
    run->Finish();
  }
  fs::current_path(home);
  SetDataSearchDirs(DefaultDataSearchDirs());

  for (size_t i = 0; i < std::size(plans); ++i) {
    SCOPED_TRACE("run " + std::to_string(i));
    const Plan& plan = plans[i];
    const fs::path inProcess = here / ("run" + std::to_string(i));
    const fs::path alone = here / ("alone" + std::to_string(i));
    fs::create_directory(alone);
    const RunResult r =
        RunProgram({"--headless", "--seed", std::to_string(plan.seed), "--keys", plan.keys,
                    "--snap-dir", alone.string(), "--tone-log", (alone / "tones").string()},
                   plan.input, here.path(), std::chrono::seconds(60));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::set<std::string> names = Written(plan);
    EXPECT_EQ(FilesIn(alone), names);
    EXPECT_EQ(FilesIn(inProcess), names);
    for (const std::string& name : names) {
      if (!fs::exists(inProcess / name)) continue;
      EXPECT_TRUE(ReadFile(inProcess / name) == ReadFile(alone / name)) << name;
    }
  }
}

}  // namespace
}  // namespace fl::test
