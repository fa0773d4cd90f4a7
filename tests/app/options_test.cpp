// The command line: what a run gets, and every way it is refused.
#include "app/options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace fl {
namespace {

// Feeds made-up command lines to ParseOptions and checks the outcome, the options it fills in and
// what it prints. Parse puts a program name before the arguments, hands the parser string streams
// and returns the lot in one Parsed, so no call leaves anything behind for the next. An accepted
// line is judged by its option fields, a refused one by exit code 2 and a reason on the error
// stream, and --version and --help by exit code 0 and their text on the output stream. The folder
// cases look at the real file system, relative names from the current folder.
struct Parsed {
  OptionsOutcome outcome;
  Options options;
  std::string out, err;
};

Parsed Parse(std::vector<std::string> args) {
  // The name goes in before the pointers are collected below: they point into the strings of args,
  // and an insertion after that would move the strings and leave the pointers dangling.
  args.insert(args.begin(), "fractal-landscape");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  Parsed p{};
  // argv has no null pointer behind its last element, so the parser has to go by the count.
  p.outcome = ParseOptions(static_cast<int>(argv.size()), argv.data(), p.options, out, err);
  p.out = out.str();
  p.err = err.str();
  return p;
}

TEST(Options, NoArgumentsMeansAWindowedRunSeededFromTheClock) {
  const Parsed p = Parse({});
  ASSERT_TRUE(p.outcome.run);
  EXPECT_FALSE(p.options.platform.headless);
  EXPECT_FALSE(p.options.seed.has_value());
  EXPECT_TRUE(p.options.platform.script.items.empty());
  EXPECT_EQ(p.options.snapDir, "");
  EXPECT_EQ(p.options.toneLogPath, "");
  EXPECT_EQ(p.options.platform.scale, 3);
  EXPECT_FALSE(p.options.platform.mute);
  EXPECT_FALSE(p.options.platform.terminal);
  EXPECT_FALSE(p.options.live);
}

TEST(Options, EveryOptionReachesTheRun) {
  // Values are given both as the next argument and after an equals sign, so the two spellings are
  // covered in one line.
  const Parsed p = Parse({"--headless", "--seed", "4294967295", "--keys", "u{up}{snap}",
                          "--snap-dir", "/tmp", "--tone-log", "tones.log", "--scale=2", "--scaling",
                          "whole", "--mute", "--terminal", "--live"});
  ASSERT_TRUE(p.outcome.run) << p.err;
  EXPECT_TRUE(p.options.platform.headless);
  // The largest 32-bit value, 2^32 - 1; the refusals further down start one above it, at
  // 4294967296.
  EXPECT_EQ(p.options.seed, 4294967295u);
  // u, {up} and {snap} make one item each, so item 1 is the up arrow with its scan code 0x48.
  ASSERT_EQ(p.options.platform.script.items.size(), 3u);
  EXPECT_EQ(p.options.platform.script.items[1].key.scan, 0x48);
  EXPECT_EQ(p.options.snapDir, "/tmp");
  EXPECT_EQ(p.options.toneLogPath, "tones.log");
  EXPECT_EQ(p.options.platform.scale, 2);
  EXPECT_TRUE(p.options.platform.mute);
  EXPECT_TRUE(p.options.platform.terminal);
  EXPECT_TRUE(p.options.live);
  // A seed of 0 still counts as given: an empty optional would not compare equal to 0u.
  EXPECT_EQ(Parse({"--seed=0"}).options.seed, 0u);
  EXPECT_EQ(Parse({"--seed", "007"}).options.seed, 7u) << "decimal, not octal";
  // The flag tells a scale that was asked for from the default, which the value alone cannot do
  // when someone asks for the default itself.
  EXPECT_TRUE(p.options.platform.scaleGiven);
  EXPECT_FALSE(Parse({}).options.platform.scaleGiven);
  EXPECT_EQ(p.options.platform.scaling, Scaling::Whole);
  EXPECT_TRUE(p.options.platform.scalingGiven);
  EXPECT_EQ(Parse({"--scaling=sharp"}).options.platform.scaling, Scaling::Sharp);
  EXPECT_EQ(Parse({}).options.platform.scaling, Scaling::Sharp);
  EXPECT_FALSE(Parse({}).options.platform.scalingGiven);
  // The ending is matched without regard to case and only at the end of the name, so the .png of
  // the folder in the third name does no harm.
  for (const char* name : {"run.gif", "RUN.GIF", "dir.png/a.Gif"}) {
    const Parsed r = Parse({"--record", name});
    EXPECT_TRUE(r.outcome.run) << name << ": " << r.err;
    EXPECT_EQ(r.options.recordPath, name);
  }
}

TEST(Options, ErrorsExitWithCodeTwoAndSayWhy) {
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"},
      {"picture.png"},
      {"--seed"},
      {"--seed", "-1"},
      {"--seed", "4294967296"},
      {"--seed", "99999999999999999999999"},
      {"--seed", "12x"},
      {"--seed", "0x10"},
      {"--seed", ""},
      {"--scale", "0"},
      {"--scale", "17"},
      {"--scale", "2.5"},
      {"--scaling", "nearest"},
      {"--scaling", "Sharp"},
      {"--scaling"},
      {"--keys", "u{nope}"},
      {"--keys", "{wait}"},
      {"--headless", "--keys", "{"},
      {"--snap-dir", "no/such/folder"},
      {"--snap-dir", "/dev/null"},
      {"--snap-dir", "/proc"},  // not even root creates files there
      {"--snap-dir", ""},
      {"--record", "x.png"},  // the file would hold GIF data
      {"--record", "gif"},
      {"--record", ".gif"},
      {"--record", "x.gif.png"},
      {"--record", ""},  // a file named by nothing
      {"--tune", ""},
      {"--tone-log", ""},
      {"--tune", "."},  // a folder
  };
  for (const auto& args : cases) {
    const Parsed p = Parse(args);
    const std::string shown = ::testing::PrintToString(args);
    EXPECT_FALSE(p.outcome.run) << shown;
    EXPECT_EQ(p.outcome.exitCode, 2) << shown;
    // A refusal speaks on the error stream alone; the output stream has to stay empty.
    EXPECT_NE(p.err, "") << shown;
    EXPECT_EQ(p.out, "") << shown;
  }
}

TEST(Options, AMalformedKeyScriptNamesThePosition) {
  // Positions count from 1: a is 1, b is 2, and the brace that opens the unknown name is 3.
  const Parsed p = Parse({"--keys", "ab{nope}"});
  EXPECT_EQ(p.outcome.exitCode, 2);
  EXPECT_NE(p.err.find("position 3"), std::string::npos) << p.err;
}

TEST(Options, ASnapFolderThatCannotTakePicturesIsNamedWithTheReason) {
  const struct {
    const char* dir;
    const char* reason;
  } cases[] = {
      {"no/such/folder", "No such file or directory"},
      {"/dev/null", "not a folder"},
      {"/proc", "cannot be written"},
  };
  for (const auto& c : cases) {
    const Parsed p = Parse({"--headless", "--snap-dir", c.dir});
    // The folder is looked for together with its option and the colon, as in "--snap-dir /proc: ",
    // so a message with the bare reason would not do.
    EXPECT_NE(p.err.find(std::string("--snap-dir ") + c.dir + ": "), std::string::npos) << p.err;
    EXPECT_NE(p.err.find(c.reason), std::string::npos) << p.err;
  }
  // The accepted counterpart; it needs a current folder in which files can be created.
  EXPECT_TRUE(Parse({"--snap-dir", "."}).outcome.run);
}

TEST(Options, VersionAndHelpExitWithZero) {
  const Parsed version = Parse({"--version"});
  EXPECT_FALSE(version.outcome.run);
  EXPECT_EQ(version.outcome.exitCode, 0);
  // The literals are joined at compile time, so FL_VERSION has to be a string literal. The
  // comparison is exact: one line and nothing more.
  EXPECT_EQ(version.out, "fractal-landscape " FL_VERSION "\n");

  const Parsed help = Parse({"--help"});
  EXPECT_FALSE(help.outcome.run);
  EXPECT_EQ(help.outcome.exitCode, 0);
  for (const char* option : {"--headless", "--seed", "--keys", "--snap-dir", "--tone-log",
                             "--scale", "--scaling", "--mute", "--terminal", "--live", "--version"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  // Every key of the view, each at the start of its line.
  for (const char* keys : {"\n  u U / n N ", "\n  h H / k K ", "\n  9 ( / 0 ) ", "\n  r R ",
                           "\n  3 ", "\n  c C ", "\n  + = / - ", "\n  ] / [ ", "\n  2 ",
                           "\n  , / . ", "\n  Escape ", "\n  F12 ", "\n  Alt+Enter ", "\n  F1 "})
    EXPECT_NE(help.out.find(keys), std::string::npos) << keys;
}

}  // namespace
}  // namespace fl
