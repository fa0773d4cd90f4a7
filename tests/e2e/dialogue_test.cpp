// The console dialogue of a headless run: prompts, echoed answers, where each
// answer leads, and the exit codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>

#include "support/viewer.h"

namespace fl::test {
namespace {

// Runs the program with scripted standard input and compares its output, error text and exit code
// with what a user at the console should see. Expected transcripts are built from the two prompts
// plus each typed line as echoed, so a prompt too many or too few shows which way an answer led.
// The later tests cover key scripts that leave or end a view, then command lines that must fail or
// answer before a prompt is printed.
const std::string G(kGranularityPrompt);
const std::string P(kPalettePrompt);

const std::string kRefused = "fractal-landscape: cannot read the palette ";
// Ends the error line itself, so a case that uses it adds no newline of its own.
const std::string kCatalogue =
    "; the catalogue has ALTERN ATOMIC BLUES CHROMA DEFAULT FIRESTRM GAMMA1 GAMMA2 GLASSES1 "
    "GLASSES2 GOODEGA "
    "GREEN GREY GRID HEADACHE LANDSCAP NEON PLASMA ROYAL TOPO VOLCANO KOR-GOR KRASIVO\n";

// A case that leaves err out still checks it: standard error must then be empty.
struct DialogueCase {
  const char* what;
  std::string input;
  std::string transcript;
  int exitCode;
  std::string err = "";  // the line on standard error, when a palette is refused
};

// Without --keys a view ends at its first key poll, exit code 0, so a single
// granularity prompt in the transcript means that the view started.
TEST(Dialogue, Transcripts) {
  Viewer viewer;
  // Gives the case "blanks are a name" something to load: two blanks name this palette, while an
  // empty line picks the default.
  viewer.AddPalette("  ", MakePalette(2));
  // No extension here, because the cut removes it: "MAPS\" takes 5 of the 255 characters, which
  // leaves 250 of the 300 typed letters and no room for ".MAP".
  WriteFile(viewer.dir() / "MAPS" / std::string(250, 'A'), "0 0 0\r\n");
  // The x stands where a number belongs, so this file is found but fails while being read, unlike
  // the missing NOPE.
  WriteFile(viewer.dir() / "MAPS" / "BROKEN.MAP", "10 x 30\r\n");

  const DialogueCase cases[] = {
      {"a negative granularity quits", "-1\n", G + "-1\n", 0},
      {"an empty palette line uses the default", "5\n\n", G + "5\n" + P + "\n", 0},
      {"-0 is 0 and starts a view", "-0\n\n", G + "-0\n" + P + "\n", 0},
      {"text after the number is dropped", "12 more text\n\n", G + "12 more text\n" + P + "\n", 0},
      {"hexadecimal", "$1F\n\n", G + "$1F\n" + P + "\n", 0},
      {"empty lines do not answer", "\n \n7\n\n", G + "\n \n7\n" + P + "\n", 0},
      {"far below -32768 still quits", "-40000\n", G + "-40000\n", 0},
      {"far above 32767 is the roughest", "40000\n\n", G + "40000\n" + P + "\n", 0},
      {"end of input at the first prompt", "", G, 0},
      {"end of input at the palette prompt", "5\n", G + "5\n" + P, 0},
      {"a missing palette returns to the prompts", "5\nNOPE\n-1\n",
       G + "5\n" + P + "NOPE\n" + G + "-1\n", 0,
       kRefused + "MAPS\\NOPE.MAP: not found in ./MAPS" + kCatalogue},
      {"a palette that fails to read returns to the prompts", "5\nBROKEN\n-1\n",
       G + "5\n" + P + "BROKEN\n" + G + "-1\n", 0,
       kRefused + "MAPS\\BROKEN.MAP: ./MAPS/BROKEN.MAP is not a palette (a number in it could not "
                  "be read)\n"},
      {"names match regardless of case", "5\nvolcano\n", G + "5\n" + P + "volcano\n", 0},
      {"a typed extension gets a second one", "5\nVOLCANO.MAP\n-1\n",
       G + "5\n" + P + "VOLCANO.MAP\n" + G + "-1\n", 0,
       kRefused + "MAPS\\VOLCANO.MAP.MAP: not found in ./MAPS" + kCatalogue},
      {"blanks are a name", "5\n  \n", G + "5\n" + P + "  \n", 0},
      {"the path is cut to 255 characters", "5\n" + std::string(300, 'A') + "\n",
       G + "5\n" + P + std::string(300, 'A') + "\n", 0},
  };
  for (const DialogueCase& c : cases) {
    const RunResult r = viewer.Run(c.input);
    EXPECT_EQ(r.out, c.transcript) << c.what;
    EXPECT_EQ(r.exitCode, c.exitCode) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
  }
}

TEST(Dialogue, EscapeReturnsToThePrompts) {
  Viewer viewer;
  const RunResult r = viewer.RunKeys("5\n\n6\n\n-1\n", "{esc}{esc}");
  // Three granularity prompts: one at the start and one after each view that Escape leaves.
  EXPECT_EQ(r.out, G + "5\n" + P + "\n" + G + "6\n" + P + "\n" + G + "-1\n");
  EXPECT_EQ(r.exitCode, 0);
}

TEST(Dialogue, NoIntegerIsRuntimeError106) {
  Viewer viewer;
  // The place after "at" may be any text on one line; regex_match must cover the whole rest of the
  // output, so nothing may follow the report.
  const std::regex report("Runtime error 106 at [^\n]+\\.\n");
  // Compare the accepted answers in Transcripts: "12 more text" passes since a blank ends the
  // number, "12abc" does not; 40000 passes, but 99999999999 exceeds 32 bits.
  for (const char* line : {"12abc", "abc", "99999999999", "1.5", "$", "--3"}) {
    const RunResult r = viewer.Run(std::string(line) + "\n\n");
    EXPECT_EQ(r.exitCode, 106) << line;
    const std::string echoed = G + line + "\n";
    // Must be an ASSERT: with output shorter than the echo, the substr below would throw
    // out_of_range.
    ASSERT_EQ(r.out.substr(0, echoed.size()), echoed) << line;
    EXPECT_TRUE(std::regex_match(r.out.substr(echoed.size()), report)) << line << ": " << r.out;
  }
}

TEST(Dialogue, TheBreakKeyEndsWithCaretC) {
  Viewer viewer;
  const RunResult r = viewer.RunKeys("5\n\n-1\n", "u{brk}u");
  // Neither the second u nor the waiting -1 has any effect: no further prompt follows ^C.
  EXPECT_EQ(r.out, G + "5\n" + P + "\n^C\n");
  EXPECT_EQ(r.exitCode, 255);
}

TEST(Dialogue, AUsedUpScriptEndsTheRunWithZero) {
  Viewer viewer;
  // No key here leaves the view, so the -1 stays unread and no second granularity prompt appears.
  const RunResult r = viewer.RunKeys("5\n\n-1\n", "uk3");
  EXPECT_EQ(r.out, G + "5\n" + P + "\n");
  EXPECT_EQ(r.exitCode, 0);
}

TEST(CommandLine, ErrorsExitWithCodeTwoBeforeAnyPrompt) {
  Viewer viewer;
  // 4294967296 is 2^32, one above the largest 32-bit unsigned value.
  const std::vector<std::vector<std::string>> cases = {{"--bogus"},     {"--seed", "4294967296"},
                                                       {"--seed", "x"}, {"--keys", "ab{nope}"},
                                                       {"stray"},       {"--snap-dir", "missing"}};
  for (const auto& args : cases) {
    // The input would start a view if the arguments were accepted, so empty output shows that they
    // were refused first.
    const RunResult r = viewer.Run("5\n\n", args);
    const std::string shown = ::testing::PrintToString(args);
    EXPECT_EQ(r.exitCode, 2) << shown;
    EXPECT_EQ(r.out, "") << shown;
    EXPECT_NE(r.err, "") << shown;
  }
  // Positions count from 1: a is 1, b is 2, and the faulty brace opens at 3.
  EXPECT_NE(viewer.Run("", {"--keys", "ab{nope}"}).err.find("position 3"), std::string::npos);
}

TEST(CommandLine, VersionAndHelp) {
  Viewer viewer;
  const RunResult version = viewer.Run("", {"--version"});
  EXPECT_EQ(version.out, "fractal-landscape " FL_VERSION "\n");
  EXPECT_EQ(version.exitCode, 0);
  const RunResult help = viewer.Run("", {"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--snap-dir"), std::string::npos) << help.out;
}

// Where the run cannot start, one line says why and nothing is asked: 1
// without a display, 2 for a file that the start refuses, as a bad option.
TEST(CommandLine, ARunThatCannotStartSaysWhyInOneLine) {
  Viewer viewer;
  const struct {
    const char* what;
    std::vector<std::string> args;
    // A bare name removes the variable from the run's environment; "NAME=value" would set it.
    EnvChanges env;
    const char* reason;
    int exitCode;
  } cases[] = {
      {"no display for the window",
       {},
       {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
       "--headless",
       1},
      {"a tone log that cannot be created",
       {"--headless", "--tone-log", "no/such/dir/tones.log"},
       {},
       "cannot write tones.log in ",
       2},
  };
  for (const auto& c : cases) {
    const RunResult r =
        RunProgram(c.args, "5\n\n", viewer.dir().path(), std::chrono::seconds(10), c.env);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.what << ": " << r.err;
    // Exactly one newline: a second line fails, and so does a message without its line end.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << ": " << r.err;
  }
}

}  // namespace
}  // namespace fl::test
