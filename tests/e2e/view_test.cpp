// Keys of a headless view and what they do to the picture, its colours and
// the speaker, seen through the files a scripted run writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/viewer.h"

namespace fl::test {
namespace {

using Colours = std::vector<std::array<uint8_t, 3>>;

// Puts each entry through Shown and keeps the order, so the result compares index for index with
// the palette of a PngImage. A difference in length fails that comparison too.
Colours ShownColours(const std::vector<Rgb>& entries) {
  Colours shown;
  for (const Rgb& e : entries) shown.push_back(Shown(e));
  return shown;
}

// Counts the pixels that are not colour 0, the background: 0 means a cleared screen, and a full
// one would give 320 x 200 = 64000.
long Covered(const PngImage& screen) {
  return std::count_if(screen.pixels.begin(), screen.pixels.end(),
                       [](uint8_t p) { return p != 0; });
}

// The checks do not stop the caller, so after a failed run the test still goes on to its pictures.
// Text on the error stream counts as a failure even when the exit code is 0.
void ExpectRan(const RunResult& r) {
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
}

// The input answers two prompts: 40 is the granularity, and the empty line takes the default
// palette.
TEST(View, TheFirstPictureIsAScreenInThePalette) {
  Viewer viewer;
  ExpectRan(viewer.RunKeys("40\n\n", "{snap}"));
  const PngImage screen = viewer.Screen(1);
  EXPECT_EQ(screen.width, 320);
  EXPECT_EQ(screen.height, 200);
  EXPECT_GT(Covered(screen), 5000) << "the landscape covers a good part of the screen";
  EXPECT_EQ(screen.palette, ShownColours(viewer.volcano))
      << "the default palette is MAPS\\VOLCANO.MAP";
}

// Nine pictures from one view, each compared with an earlier one. Up to the seventh no turned
// landscape is drawn, so the drawn ones must equal the first.
TEST(View, RedrawKeys) {
  Viewer viewer;
  ExpectRan(viewer.RunKeys("40\n\n",
                           "{snap}C{snap}3{snap}3{snap}C3{snap}R{snap}u{snap}r{snap}C{ins}{snap}"));
  const PngImage first = viewer.Screen(1);
  EXPECT_EQ(Covered(viewer.Screen(2)), 0) << "C clears";
  EXPECT_TRUE(viewer.Screen(3).pixels == first.pixels)
      << "3 on a clear screen draws the first picture";
  EXPECT_TRUE(viewer.Screen(4).pixels == first.pixels) << "3 twice equals once";
  EXPECT_TRUE(viewer.Screen(5).pixels == first.pixels) << "C3";
  EXPECT_TRUE(viewer.Screen(6).pixels == first.pixels) << "R equals C3";
  EXPECT_TRUE(viewer.Screen(7).pixels == first.pixels) << "a turn alone does not redraw";
  // This also proves that u did turn the landscape, without which the check before it would mean
  // nothing.
  EXPECT_TRUE(viewer.Screen(8).pixels != first.pixels) << "r shows the turned landscape";
  // The C before Insert matters: on a screen not cleared, the eighth picture would still be
  // standing and would match even if Insert did nothing.
  EXPECT_TRUE(viewer.Screen(9).pixels == viewer.Screen(8).pixels) << "Insert acts as R";
}

// On a PC the up arrow has scan code 48 hex, the code of the letter H, and the left arrow has 4B
// hex, that of K. Each turn needs its r to become visible, and the second picture carries both
// turns.
TEST(View, ArrowsTurnAsTheLettersOfTheirScanCodes) {
  Viewer letters, arrows;
  ExpectRan(letters.RunKeys("40\n\n", "Hr{snap}Kr{snap}"));
  ExpectRan(arrows.RunKeys("40\n\n", "{up}r{snap}{left}r{snap}"));
  EXPECT_TRUE(arrows.Screen(1).pixels == letters.Screen(1).pixels) << "up arrow = H";
  EXPECT_TRUE(arrows.Screen(2).pixels == letters.Screen(2).pixels) << "left arrow = K";
}

TEST(View, LiveTurningDrawsWhatTheRedrawKeyWould) {
  // Each script under --live against the same with "r" after its turns.
  const struct {
    const char* live;
    const char* redrawn;
  } cases[] = {
      {"hh{snap}", "hhr{snap}"},
      {"{up}{left}u9{snap}", "{up}{left}u9r{snap}"},
      {"u{wait 100}u{wait 100}{snap}", "ur{wait 100}ur{wait 100}{snap}"},
      // Other keys act as before: a clear, "3" over the picture.
      {"Cnn3{snap}C{snap}k{snap}", "Cnnr3{snap}C{snap}kr{snap}"},
  };
  for (const auto& c : cases) {
    Viewer live, redrawn;
    ExpectRan(live.RunKeys("300\n\n", c.live, 5, {"--live"}));
    ExpectRan(redrawn.RunKeys("300\n\n", c.redrawn, 5));
    // The scripts take one to three pictures, so the loop runs until the redrawn run has no
    // further file. The name is built for one digit, which limits a script to nine pictures.
    for (int n = 1;
         std::filesystem::exists(redrawn.dir().path() / ("screen-00" + std::to_string(n) + ".png"));
         ++n) {
      EXPECT_TRUE(live.Screen(n).pixels == redrawn.Screen(n).pixels) << c.live << ", picture " << n;
      EXPECT_TRUE(live.Screen(n).palette == redrawn.Screen(n).palette)
          << c.live << ", picture " << n;
    }
  }
  // The counterpart without the option: same seed and same turns, but the two pictures around them
  // must be equal.
  Viewer still;
  ExpectRan(still.RunKeys("300\n\n", "{snap}hh{snap}", 5));
  EXPECT_TRUE(still.Screen(1).pixels == still.Screen(2).pixels)
      << "without --live a turn does not redraw";
}

// Runs a and b share seed 77 and must agree in both pictures; c differs from them in the seed
// alone.
TEST(View, TheSeedDecidesTheLandscape) {
  Viewer a, b, c;
  ExpectRan(a.RunKeys("40\n\n", "{snap}{hmap}", 77));
  ExpectRan(b.RunKeys("40\n\n", "{snap}{hmap}", 77));
  ExpectRan(c.RunKeys("40\n\n", "{snap}{hmap}", 78));
  EXPECT_TRUE(a.Screen(1).pixels == b.Screen(1).pixels);
  EXPECT_TRUE(a.HeightmapPicture(1).pixels == b.HeightmapPicture(1).pixels);
  EXPECT_TRUE(a.HeightmapPicture(1).pixels != c.HeightmapPicture(1).pixels);
  const PngImage map = a.HeightmapPicture(1);
  EXPECT_EQ(map.width, 200);
  EXPECT_EQ(map.height, 200);
  EXPECT_EQ(std::count(map.pixels.begin(), map.pixels.end(), 0), 0) << "every height is 1..255";
}

// Cut down to a signed 16-bit number, 99999 would become 99999 - 2 x 65536 = -31073. It has to act
// as 32767, the largest such number, instead.
TEST(View, AGranularityBeyond16BitsIsTheRoughest) {
  Viewer huge, top;
  ExpectRan(huge.RunKeys("99999\n\n", "{hmap}"));
  ExpectRan(top.RunKeys("32767\n\n", "{hmap}"));
  EXPECT_TRUE(huge.HeightmapPicture(1).pixels == top.HeightmapPicture(1).pixels);
}

// The u comes after the first picture and is never redrawn in its view. The second view's r draws
// with the angles in force, so a turn carried over would show in picture 2. Pictures are numbered
// across both views.
TEST(View, EachViewStartsAfreshFromTheSeed) {
  Viewer viewer;
  ExpectRan(viewer.RunKeys("40\n\n40\n\n", "{hmap}{snap}u{esc}{hmap}r{snap}"));
  EXPECT_TRUE(viewer.HeightmapPicture(1).pixels == viewer.HeightmapPicture(2).pixels)
      << "--seed seeds every landscape alike";
  EXPECT_TRUE(viewer.Screen(1).pixels == viewer.Screen(2).pixels)
      << "the angles are 0 again in the new view";
}

// The speed goes 1, 0, -1, and one pass is seen at each: a step forward, no step, and a step that
// undoes the first.
TEST(View, ColourCycling) {
  Viewer viewer;
  ExpectRan(viewer.RunKeys("40\n\n", "+{snap}-{snap}-{snap}"));
  const Colours start = ShownColours(viewer.volcano);
  Colours up = start, down = start;
  // Entries 1..255 form a ring; entry 0, the background, stays.
  std::rotate(up.begin() + 1, up.begin() + 2, up.end());
  std::rotate(down.begin() + 1, down.end() - 1, down.end());
  // Entry 1 now has the colour that entry 2 had, and entry 255 has wrapped round to that of entry
  // 1.
  EXPECT_EQ(viewer.Screen(1).palette, up) << "+ moves each colour one place down";
  EXPECT_EQ(viewer.Screen(2).palette, up) << "offset 0 stands still";
  EXPECT_EQ(viewer.Screen(3).palette, start) << "- moves back";
}

// The place in the catalogue moves even when the file there is missing. From TOPO the steps back
// go to ROYAL, PLASMA and NEON; if a missing file held the place, the third step would not reach
// NEON.
TEST(View, CatalogueKeysLoadTheirFiles) {
  Viewer viewer;
  const std::vector<Rgb> topo = MakePalette(19), neon = MakePalette(16);
  viewer.AddPalette("TOPO", topo);
  viewer.AddPalette("NEON", neon);
  // No ROYAL and no PLASMA: two steps back keep the colours, a third loads NEON.
  ExpectRan(viewer.RunKeys("40\n\n", "]{snap}[[{snap}[{snap}"));
  EXPECT_EQ(viewer.Screen(1).palette, ShownColours(topo)) << "] from the start loads TOPO";
  EXPECT_EQ(viewer.Screen(2).palette, ShownColours(topo)) << "ROYAL and PLASMA are missing";
  EXPECT_EQ(viewer.Screen(3).palette, ShownColours(neon));
}

TEST(View, TheCataloguePositionOutlivesTheView) {
  Viewer viewer;
  const std::vector<Rgb> plasma = MakePalette(17), neon = MakePalette(16);
  viewer.AddPalette("PLASMA", plasma);
  viewer.AddPalette("NEON", neon);
  ExpectRan(viewer.RunKeys("40\n\n40\n\n", "[{snap}{esc}{snap}[{snap}"));
  EXPECT_EQ(viewer.Screen(1).palette, ShownColours(plasma));
  EXPECT_EQ(viewer.Screen(2).palette, ShownColours(viewer.volcano))
      << "the new view loads the typed palette";
  // Had the place been reset with the new view, this [ would have loaded PLASMA a second time.
  EXPECT_EQ(viewer.Screen(3).palette, ShownColours(neon)) << "and [ goes on from PLASMA";
}

// A newline at the end of the text adds no empty entry, so the last element is the last real line
// of the log.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The log has one entry a line, such as "0 tone 440" or "1100 silence", with the time in
// milliseconds. Playback starts with 2, and C arrives while it is still going on.
TEST(View, AKeySilencesThePlaybackAndStillActs) {
  Viewer viewer;
  ExpectRan(viewer.RunKeys("40\n\n", "2{wait 1000}C{snap}", 1, {"--tone-log", "tones.log"}));
  EXPECT_EQ(Covered(viewer.Screen(1)), 0) << "the key that stopped the tune cleared the screen";

  const std::vector<std::string> log = Lines(ReadFile(viewer.dir() / "tones.log"));
  const std::regex line("(\\d+) (tone \\d+|silence)");
  std::smatch m;
  ASSERT_FALSE(log.empty());
  // The match has to stand first in the condition, since it fills m before the groups are read.
  EXPECT_TRUE(std::regex_match(log[0], m, line) && m[1] == "0" && m[2] != "silence")
      << "the first note sounds at once: " << log[0];
  // The key arrives at 1000 ms, during a note of at most 153 ms.
  size_t tones = 0;
  for (const std::string& entry : log) {
    // A fatal check, because std::stoi throws on the empty group that a failed match leaves.
    ASSERT_TRUE(std::regex_match(entry, m, line)) << entry;
    const int ms = std::stoi(m[1]);
    const bool isTone = m[2] != "silence";
    if (isTone) ++tones;
    EXPECT_TRUE(ms < 1000 || !isTone) << "no tone after the key: " << entry;
    EXPECT_LT(ms, 1000 + 153) << "the rest of the spiral takes no time: " << entry;
  }
  // Notes of at most 153 ms leave room for six before the key (6 x 153 = 918), so four is a loose
  // lower bound.
  EXPECT_GE(tones, 4u);
  EXPECT_EQ(log.back().substr(log.back().find(' ')), " silence");
}

// The key after 300 ms cuts the playback short, yet the top view must be complete: the rest of the
// spiral is still drawn, only without taking time.
TEST(View, ThePlaybackDrawsTheTopViewOfTheHeightmap) {
  Viewer viewer;
  ExpectRan(viewer.RunKeys("40\n\n", "{snap}2{wait 300}x{snap}{hmap}"));
  const PngImage before = viewer.Screen(1), after = viewer.Screen(2),
                 map = viewer.HeightmapPicture(1);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      // Grid row r is screen x = r - 1; the heightmap picture has row r at y = r - 1.
      const uint8_t expected = x < 200 ? map.at(y, x) : before.at(x, y);
      // The axes are swapped: screen point (10, 50) must equal the heightmap picture at (50, 10).
      // Columns 200 to 319 lie outside the top view and keep the landscape. The fatal check stops
      // at the first wrong pixel instead of reporting thousands.
      ASSERT_EQ(after.at(x, y), expected) << "(" << x << ", " << y << ")";
    }
  }
}

}  // namespace
}  // namespace fl::test
