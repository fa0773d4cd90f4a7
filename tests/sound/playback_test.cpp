/*
 * Runs the playback code against a fake platform that logs its calls, then checks the log, the
 * pixels plotted in DisplayMemory and the values left in PlaybackState. A hook that runs inside
 * each key test lets a test look at the screen or the state between two cells, or make a key wait.
 * DisplayMemory is global and is cleared before each test, while the run of equal notes in
 * `playback` carries over from call to call, so a test either resets it or counts on it.
 */
#include "sound/playback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "support/fake_platform.h"
#include "terrain/heightmap.h"

namespace fl {
namespace {

using Ev = test::FakeCall::Kind;
using Event = test::FakeCall;

// The speaker, the delays and the key tests; a key waits from the
// `keyFromCheck`-th key test on (0: never).
class RecordingPlatform : public test::FakePlatform {
 public:
  RecordingPlatform() {
    // The base class counts a key test before it runs this hook, so the first one is number 1.
    // `onPoll` goes ahead of the push and still sees the keyboard without the new key.
    beforeKeyCheck = [this] {
      if (onPoll) onPoll();
      if (keyFromCheck != 0 && keyChecks == keyFromCheck) keys.Push({'x', 0});
    };
  }
  // Also drops `onPoll`, which may hold references to locals of an earlier pass. The clock is not
  // set back.
  void Reset() {
    calls.clear();
    keys.Clear();
    keyChecks = 0;
    keyFromCheck = 0;
    onPoll = nullptr;
  }
  int keyFromCheck = 0;
  std::function<void()> onPoll;
};

void FillMap(Heightmap& map, const std::function<int(int, int)>& height) {
  for (int r = 1; r <= kGridSize; ++r) {
    for (int c = 1; c <= kGridSize; ++c) map.at(r, c) = static_cast<uint8_t>(height(r, c));
  }
}

// Not symmetric, so a swapped row and column shows.
int Asymmetric(int r, int c) { return (r * 7 + c * 3) % 255 + 1; }

uint8_t Pixel(int x, int y) { return DisplayMemory[x + kScreenWidth * y]; }

class PlaybackTest : public ::testing::Test {
 protected:
  void SetUp() override { std::memset(DisplayMemory, 0, sizeof DisplayMemory); }

  // Every pixel of the top view shows its cell; the rest of the screen is
  // left alone.
  void ExpectTopViewDrawn(uint8_t untouched) {
    int wrong = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        // Map rows run across the screen and columns down it, both counted from 1: cell (3, 7) is
        // pixel (2, 6).
        const int want = x < kGridSize ? map.at(x + 1, y + 1) : untouched;
        // Every wrong pixel is counted, but only the first five are reported.
        if (Pixel(x, y) != want && ++wrong <= 5) {
          ADD_FAILURE() << "pixel " << x << "," << y << " is " << int{Pixel(x, y)};
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }

  RecordingPlatform fake_;
  PlaybackState playback;
  Heightmap map{};
};

TEST_F(PlaybackTest, SpiralRunsFromTheCentreOutVisitingEveryCellOnce) {
  // These heights run from 1 to 255, never 0, so on the cleared screen each plot changes its
  // pixel.
  FillMap(map, Asymmetric);
  // At each key test, find the pixel PlayCell has just plotted.
  std::vector<uint8_t> shadow(DisplayMemory, DisplayMemory + kFramebufferSize);
  std::vector<std::pair<int, int>> order;
  auto changed = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < kGridSize && y < kGridSize &&
           DisplayMemory[x + kScreenWidth * y] != shadow[x + kScreenWidth * y];
  };
  fake_.onPoll = [&] {
    int fx = -1, fy = -1;
    if (!order.empty()) {
      const auto [r, c] = order.back();
      const int x = r - 1, y = c - 1;
      // Inside a ring the next cell touches the last one, which spares a scan of the grid. The
      // first cell of a ring lies further off, as ring 100 ends at (100, 101) and ring 99 begins
      // at (99, 99), and is left to the scan below.
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        if (changed(x + dx, y + dy)) fx = x + dx, fy = y + dy;
      }
    }
    for (int y = 0; fx < 0 && y < kGridSize; ++y) {
      for (int x = 0; x < kGridSize; ++x) {
        if (changed(x, y)) {
          fx = x;
          fy = y;
          break;
        }
      }
    }
    // Once copied, this pixel no longer counts as changed, so the next key test finds only the
    // next cell.
    if (fx >= 0) shadow[fx + kScreenWidth * fy] = DisplayMemory[fx + kScreenWidth * fy];
    // When no pixel has changed this stores (0, 0), which the range check further down rejects.
    order.emplace_back(fx + 1, fy + 1);
  };

  PlayLandscape(&fake_, playback, map);

  ASSERT_EQ(order.size(), 40000u);
  const std::vector<std::pair<int, int>> centre(order.begin(), order.begin() + 4);
  EXPECT_EQ(centre,
            (std::vector<std::pair<int, int>>{{100, 100}, {101, 100}, {101, 101}, {100, 101}}));
  EXPECT_EQ(order.back(), (std::pair{1, 2}));

  auto ring = [](std::pair<int, int> cell) {
    // Numbers the rings from the edge inwards: 1 is the border, 100 the middle four cells. For
    // (100, 101) the four distances are 100, 101, 101 and 100, so the ring is 100.
    return std::min({cell.first, cell.second, 201 - cell.first, 201 - cell.second});
  };
  std::bitset<40000> seen;
  int cellsInRing[101] = {};
  for (size_t i = 0; i < order.size(); ++i) {
    const auto [r, c] = order[i];
    ASSERT_TRUE(r >= 1 && r <= 200 && c >= 1 && c <= 200) << "step " << i;
    // With 40000 steps, all in range and none repeated, no cell can be missing.
    ASSERT_FALSE(seen.test((r - 1) * 200 + (c - 1))) << r << "," << c << " twice";
    seen.set((r - 1) * 200 + (c - 1));
    const int k = ring(order[i]);
    ++cellsInRing[k];
    if (i == 0 || ring(order[i - 1]) != k) {
      // A ring begins at its corner and first runs along the screen's top
      // edge, to the right.
      ASSERT_EQ(order[i], (std::pair{k, k})) << "step " << i;
      ASSERT_EQ(order[i + 1], (std::pair{k + 1, k})) << "step " << i;
      if (i > 0) {
        ASSERT_EQ(ring(order[i - 1]), k + 1) << "step " << i;
      }
    } else {
      ASSERT_EQ(std::abs(r - order[i - 1].first) + std::abs(c - order[i - 1].second), 1)
          << "step " << i;
    }
  }
  // Ring k is a square of side 202 - 2k and has 4 x (201 - 2k) cells: 4 x 199 = 796 for ring 1,
  // and 4 for ring 100.
  EXPECT_EQ(cellsInRing[1], 796);
  EXPECT_EQ(cellsInRing[100], 4);
  ExpectTopViewDrawn(0);
  EXPECT_EQ(fake_.calls.back().kind, Ev::Silence);
}

TEST_F(PlaybackTest, HeightsMapToTheTwoOctaveScale) {
  struct Row {
    int firstHeight, lastHeight, hz;
  };
  // The bands cover 0 to 255 without a gap. As 256 / 14 is not whole, they are 18 or 19 heights
  // wide.
  const Row table[] = {{0, 18, 220},    {19, 36, 247},   {37, 54, 275},   {55, 73, 293},
                       {74, 91, 330},   {92, 109, 366},  {110, 127, 412}, {128, 146, 440},
                       {147, 164, 495}, {165, 182, 550}, {183, 201, 586}, {202, 219, 660},
                       {220, 237, 733}, {238, 255, 825}};
  for (int note = 0; note < 14; ++note) {
    for (int h = table[note].firstHeight; h <= table[note].lastHeight; ++h) {
      SCOPED_TRACE(testing::Message() << "height " << h);
      ASSERT_EQ(HeightToNote(static_cast<int16_t>(h)), note);
      fake_.calls.clear();
      // Without this, the heights of one band would add up as a repeated note at 100 ms each and
      // pass 800 ms, and the last of them would be withheld.
      playback.sameNoteTimeMs = 0;
      PlayNote(&fake_, playback, HeightToNote(static_cast<int16_t>(h)), 100);
      ASSERT_EQ(fake_.calls, (std::vector<Event>{{Ev::Tone, table[note].hz}, {Ev::Delay, 100}}));
    }
  }
}

TEST_F(PlaybackTest, DurationFollowsTheMirroredCell) {
  struct Case {
    int mirrorHeight, ms;
  };
  // The wait is 90 ms plus a quarter of the mirrored height, rounded down: 128 gives 90 + 32 =
  // 122, and 255 gives 90 + 63 = 153, the longest.
  const Case cases[] = {{0, 90},    {3, 90},    {4, 91},    {7, 91},   {8, 92},
                        {128, 122}, {251, 152}, {252, 153}, {255, 153}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mirror height " << c.mirrorHeight);
    map.at(3, 7) = 200;  // note 10
    map.at(7, 3) = static_cast<uint8_t>(c.mirrorHeight);
    fake_.calls.clear();
    playback.sameNoteTimeMs = 0;
    PlayCell(&fake_, playback, map, 3, 7);
    EXPECT_EQ(fake_.calls,
              (std::vector<Event>{{Ev::Available, 0}, {Ev::Tone, 586}, {Ev::Delay, c.ms}}));
    // The plotted pixel takes the cell's own height; the mirrored one sets only the wait.
    EXPECT_EQ(Pixel(2, 6), 200);
  }
  // On the diagonal the cell is its own mirror.
  map.at(5, 5) = 40;
  // Its own height of 40 then gives 90 + 10 = 100 ms.
  fake_.calls.clear();
  PlayCell(&fake_, playback, map, 5, 5);
  EXPECT_EQ(fake_.calls.back(), (Event{Ev::Delay, 100}));
}

// One character per note: 'T' sounded, '-' withheld.
std::string PlayRun(RecordingPlatform& fake, PlaybackState& playback,
                    const std::vector<std::pair<int, int>>& notes) {
  std::string pattern;
  for (auto [note, ms] : notes) {
    fake.calls.clear();
    PlayNote(&fake, playback, static_cast<int16_t>(note), static_cast<uint16_t>(ms));
    EXPECT_EQ(fake.calls.size(), 2u);
    EXPECT_EQ(fake.calls.back(), (Event{Ev::Delay, ms}));  // a withheld note still waits
    pattern += fake.calls.front().kind == Ev::Tone ? 'T' : '-';
  }
  return pattern;
}

std::vector<std::pair<int, int>> Repeat(int note, int count, int ms) {
  return std::vector<std::pair<int, int>>(static_cast<size_t>(count), {note, ms});
}

TEST_F(PlaybackTest, ARepeatedNoteFallsSilentAfter800Ms) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> notes;
    std::string pattern;
  };
  auto join = [](std::vector<std::pair<int, int>> a, const std::vector<std::pair<int, int>>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // A note is judged by the run before its own time is added, and the first note of a pitch adds
  // nothing. At 90 ms the 10th note sees 8 x 90 = 720 and sounds; the 11th sees 810 and is
  // withheld. In the last case the first note 9 is still judged by the old pitch's run, so it is
  // silent too, and only then does the run start again.
  const Case cases[] = {
      {"all 90 ms", Repeat(5, 12, 90), "TTTTTTTTTT--"},
      {"all 153 ms", Repeat(5, 9, 153), "TTTTTTT--"},
      {"exactly 800 still sounds", join(Repeat(5, 1, 120), Repeat(5, 10, 100)), "TTTTTTTTTT-"},
      {"first note of a new pitch after a long run", join(Repeat(5, 12, 90), Repeat(9, 3, 90)),
       "TTTTTTTTTT---TT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    playback = PlaybackState{};
    EXPECT_EQ(PlayRun(fake_, playback, c.notes), c.pattern);
  }
}

TEST_F(PlaybackTest, PlaybackResetsTheRunButKeepsTheLastNote) {
  // Height 100 lies in the band 92 to 109, and 90 + 100 / 4 gives the 115 ms.
  FillMap(map, [](int, int) { return 100; });  // note 5 (366 Hz), 115 ms everywhere
  playback.sameNoteTimeMs = 99999;             // left over from an earlier playback
  PlayLandscape(&fake_, playback, map);
  // The first note starts the run; the 9th sees 7 x 115 = 805.
  EXPECT_EQ(fake_.Count(Ev::Tone), 8);
  // Withheld notes wait as well, so the playback keeps its full length.
  EXPECT_EQ(fake_.Count(Ev::Delay), 40000);
  EXPECT_EQ(playback.prevNote, 5);

  // `prevNote` is still 5 here, so the 7th note sees 6 x 115 = 690 and sounds, while the 8th sees
  // 805.
  fake_.calls.clear();
  PlayLandscape(&fake_, playback, map);
  // Now the first note already continues the run and counts its 115 ms.
  EXPECT_EQ(fake_.Count(Ev::Tone), 7);
  EXPECT_EQ(fake_.calls.front(), (Event{Ev::Available, 0}));
  EXPECT_EQ(fake_.calls[1], (Event{Ev::Tone, 366}));
}

TEST_F(PlaybackTest, AWaitingKeySilencesTheRestButTheViewIsStillDrawn) {
  // The first, second, a middle and the last cell.
  for (int keyAt : {1, 2, 777, 40000}) {
    SCOPED_TRACE(testing::Message() << "key from cell " << keyAt);
    FillMap(map, Asymmetric);
    std::memset(DisplayMemory, 0xEE, sizeof DisplayMemory);
    // Must come before the two settings below, since it clears both.
    fake_.Reset();
    fake_.keyFromCheck = keyAt;
    int16_t prevAtKey = -1;
    int32_t runAtKey = -1;
    fake_.onPoll = [&] {
      // The key test is already counted but the key not yet pushed, so this keeps the state left
      // by the keyAt - 1 cells played before.
      if (fake_.keyChecks == keyAt)
        prevAtKey = playback.prevNote, runAtKey = playback.sameNoteTimeMs;
    };
    // With a key at the first cell no note is played, and this value has to come through
    // unchanged.
    playback.prevNote = 3;

    PlayLandscape(&fake_, playback, map);

    EXPECT_EQ(fake_.keyChecks, 40000);
    // Only the cells before the key are played; with keyAt 1 there is no wait at all.
    EXPECT_EQ(fake_.Count(Ev::Delay), keyAt - 1);
    const auto firstKey =
        std::find(fake_.calls.begin(), fake_.calls.end(), Event{Ev::Available, 1});
    ASSERT_NE(firstKey, fake_.calls.end());
    EXPECT_EQ(*(firstKey + 1), (Event{Ev::Silence, 0}));  // the sounding tone stops at once
    for (auto it = firstKey; it != fake_.calls.end(); ++it) {
      ASSERT_TRUE(it->kind == Ev::Silence || it->kind == Ev::Available)
          << "event " << (it - fake_.calls.begin());
    }
    EXPECT_EQ(fake_.calls.back().kind, Ev::Silence);
    EXPECT_EQ(fake_.Count(Ev::Read), 0);  // the key is left for the view loop
    // Cells passed over in silence leave both the last note and its run as they were when the key
    // came.
    EXPECT_EQ(playback.prevNote, prevAtKey);
    EXPECT_EQ(playback.sameNoteTimeMs, runAtKey);
    ExpectTopViewDrawn(0xEE);
  }
}

}  // namespace
}  // namespace fl
