// --view: the text that the window's title and the page's address give, and
// the view it opens.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/viewer.h"

namespace fl::test {
namespace {

// Colours 1..255 of `later` as those of `earlier` turned `places` round the
// ring (colour 0 stays).
bool TurnedBy(const PngImage& earlier, const PngImage& later, int places) {
  for (int i = 1; i < 256; ++i) {
    const int from = ((i - 1 + places) % 255 + 255) % 255 + 1;
    if (later.palette[static_cast<size_t>(i)] != earlier.palette[static_cast<size_t>(from)])
      return false;
  }
  return later.palette[0] == earlier.palette[0];
}

TEST(ViewLinkRun, OpensThePictureThatTheAnswersAndTurningKeysWouldDraw) {
  const struct {
    const char* view;
    const char* answers;
    const char* keys;  // the turns, then a redraw
    uint32_t seed;
  } cases[] = {
      {"seed=11&g=30&palette=VOLCANO&view=33,0,11&cycle=0", "30\nVOLCANO\n", "uuu0r", 11},
      // Turned the other way round (0 - 11 is 349), rough, the name in any case.
      {"g=300&seed=5&palette=volcano&view=349,22,338", "300\nvolcano\n", "nkk99r", 5},
      {"seed=4242&g=0", "0\nVOLCANO\n", "", 4242},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.view);
    Viewer opened, typed;
    const RunResult a = opened.Run("", {"--view", c.view, "--keys={snap}{esc}"});
    ASSERT_EQ(a.exitCode, 0) << a.err;
    EXPECT_EQ(a.err, "");
    const RunResult b = typed.RunKeys(c.answers, std::string(c.keys) + "{snap}{esc}", c.seed);
    ASSERT_EQ(b.exitCode, 0) << b.err;
    const PngImage x = opened.Screen(1), y = typed.Screen(1);
    EXPECT_TRUE(x.pixels == y.pixels) << "the same picture";
    EXPECT_TRUE(x.palette == y.palette) << "in the same colours";
    // The answers are shown as if typed; after Escape the questions are
    // asked again (and the end of input ends the run).
    EXPECT_EQ(a.out, b.out);
  }
}

TEST(ViewLinkRun, StartsTheColoursCyclingAtItsSpeed) {
  // Two pictures some passes apart: the colours turned by that many passes
  // times the speed.
  const auto pictures = [](int cycle) {
    Viewer viewer;
    const std::string view = "seed=3&g=20&cycle=" + std::to_string(cycle);
    const RunResult r = viewer.Run("", {"--view", view, "--keys={snap}{wait 200}{snap}"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return std::pair{viewer.Screen(1), viewer.Screen(2)};
  };
  const auto [still0, still1] = pictures(0);
  EXPECT_TRUE(still0.palette == still1.palette) << "at speed 0 the colours stand";
  const auto [one0, one1] = pictures(1);
  int passes = 1;
  while (passes < 255 && !TurnedBy(one0, one1, passes)) ++passes;
  ASSERT_LT(passes, 255) << "at speed 1 the colours turn";
  ASSERT_FALSE(TurnedBy(one0, one1, 0));
  const auto [three0, three1] = pictures(3);
  EXPECT_TRUE(TurnedBy(three0, three1, 3 * passes));
  const auto [back0, back1] = pictures(-2);
  EXPECT_TRUE(TurnedBy(back0, back1, -2 * passes));
}

TEST(ViewLinkRun, OpensColoursCycledAndStoppedAsTheyWereShownByTheirShift) {
  // Speeds 1, 2, 3, 2, 1, 0 on six passes turn the colours 9 places.
  Viewer typed, opened, unturned;
  const RunResult a = typed.RunKeys("30\n\n", "+++---{snap}{esc}", 11);
  ASSERT_EQ(a.exitCode, 0) << a.err;
  const RunResult b = opened.Run("", {"--view", "seed=11&g=30&shift=9", "--keys={snap}{esc}"});
  ASSERT_EQ(b.exitCode, 0) << b.err;
  const RunResult c = unturned.Run("", {"--view", "seed=11&g=30", "--keys={snap}{esc}"});
  ASSERT_EQ(c.exitCode, 0) << c.err;
  const PngImage x = typed.Screen(1), y = opened.Screen(1), z = unturned.Screen(1);
  EXPECT_TRUE(x.pixels == y.pixels);
  EXPECT_TRUE(x.palette == y.palette) << "the colours as they were shown";
  EXPECT_TRUE(TurnedBy(z, y, 9));
}

TEST(ViewLinkRun, ABadViewIsRefusedBeforeAnythingRuns) {
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--view", "seed=1&g=x"},
       "fractal-landscape: --view: g (the granularity) \"x\" is not a whole number in 0..32767\n"},
      {{"--view", "seed=1&g=3&palette=NOPE"},
       "fractal-landscape: --view: cannot read the palette MAPS\\NOPE.MAP: not found in ./MAPS; "
       "the catalogue has ALTERN ATOMIC BLUES CHROMA DEFAULT FIRESTRM GAMMA1 GAMMA2 GLASSES1 "
       "GLASSES2 GOODEGA GREEN GREY GRID HEADACHE LANDSCAP NEON PLASMA ROYAL TOPO VOLCANO KOR-GOR "
       "KRASIVO\n"},
      {{"--seed", "3", "--view", "seed=1&g=3"},
       "fractal-landscape: --seed excludes --view\nRun with --help for more information.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    Viewer viewer;
    std::vector<std::string> args = c.args;
    args.push_back("--keys={snap}");
    const RunResult r = viewer.Run("30\n\n", args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, c.error);
    EXPECT_EQ(r.out, "") << "no question was asked";
    EXPECT_FALSE(std::filesystem::exists(viewer.dir() / "screen-001.png"));
  }
}

}  // namespace
}  // namespace fl::test
