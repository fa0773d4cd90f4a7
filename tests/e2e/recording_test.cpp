// --record: the animated GIF of a scripted run, frame by frame against the
// screen pictures taken in the same run, and its ending however the run ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/model_files.h"
#include "support/run_endings.h"
#include "support/viewer.h"

namespace fl::test {
namespace {

// A pause of 30 ms makes every pass longer than a frame of the recording,
// so each colour step of the cycling is sampled at least once.
const std::string kSlowPasses(20, '.');

bool FrameShownWithin(const GifAnimation& gif, double fromMs, double toMs,
                      const std::vector<std::array<uint8_t, 3>>& screen) {
  for (double ms = fromMs; ms < toMs; ms += 1) {
    if (gif.FrameAtMs(ms).rgb == screen) return true;
  }
  return false;
}

TEST(Recording, FramesAreTheScreenOfTheirMomentAndTheDelaysAddUpToTheRun) {
  Viewer viewer;
  // Snaps while the colours cycle, while they stand, and after a playback
  // cut short by a key; then a second view.
  const std::string keys = kSlowPasses + "+{wait 1000}{snap}{wait 500}{snap}-{wait 500}{snap}" +
                           "2{wait 1500}x{snap}r{wait 300}{snap}{esc}{wait 400}";
  // When each snap's keys are due, and how long after that it may come: a
  // pass, or the rest of a note and two passes after the playback.
  const struct {
    double dueMs, withinMs;
  } snaps[] = {{1000, 45}, {1500, 45}, {2000, 45}, {3500, 250}, {3800, 45}};
  const double scriptEndMs = 4200;
  const RunResult r = viewer.RunKeys("30\n\n30\n\n", keys, 4242, {"--record", "run.gif"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const GifAnimation gif = LoadGif(viewer.dir() / "run.gif");

  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE("snap " + std::to_string(i + 1));
    const auto screen =
        ScreenColours(viewer.dir() / ("screen-00" + std::to_string(i + 1) + ".png"));
    EXPECT_TRUE(FrameShownWithin(gif, snaps[i].dueMs, snaps[i].dueMs + snaps[i].withinMs, screen));
  }
  // The cycling: a new frame for each pass of about 43 ms, none for the
  // standing colours.
  int changes = 0;
  for (double ms = 1000; ms < 1500; ms += 20)
    changes += gif.FrameAtMs(ms).rgb != gif.FrameAtMs(ms + 20).rgb;
  EXPECT_GE(changes, 10);
  EXPECT_EQ(gif.FrameAtMs(1600).rgb, gif.FrameAtMs(1990).rgb) << "the colours stand";
  // The growing spiral of the playback.
  EXPECT_NE(gif.FrameAtMs(2300).rgb, gif.FrameAtMs(3300).rgb);

  // Every frame of the run's program time, to within a pass and a sample
  // per view.
  const double totalMs = gif.TotalDelayCs() * 10.0;
  EXPECT_GE(totalMs, scriptEndMs);
  EXPECT_LE(totalMs, scriptEndMs + 45 + 2 * 20);
  EXPECT_EQ(gif.aspectByte, 38);
  EXPECT_TRUE(gif.loopsForever);

  Viewer again;
  ASSERT_EQ(again.RunKeys("30\n\n30\n\n", keys, 4242, {"--record", "run.gif"}).exitCode, 0);
  EXPECT_TRUE(ReadFile(again.dir() / "run.gif") == ReadFile(viewer.dir() / "run.gif"))
      << "the same script gives the same recording byte for byte";
}

TEST(Recording, TheFileIsCompleteHoweverTheRunEnds) {
  for (const RunEnding& e : kRunEndings) {
    SCOPED_TRACE(e.name);
    Viewer viewer;
    const RunResult r = RunToEnding(e, viewer.dir().path(), "run.gif");
    EXPECT_EQ(r.exitCode, e.exitCode) << r.err;
    const GifAnimation gif = LoadGif(viewer.dir() / "run.gif");
    EXPECT_GE(gif.frames.size(), 5u);
    EXPECT_GE(gif.TotalDelayCs() * 10.0, 300);
    const std::string bytes = ReadFile(viewer.dir() / "run.gif");
    EXPECT_EQ(bytes.back(), ';') << "the trailer is written";
  }
}

TEST(Recording, AFileThatCannotBeWrittenIsRefusedBeforeTheRun) {
  Viewer viewer;
  const RunResult r = viewer.Run("30\n\n", {"--record", "no-such-folder/run.gif"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err, "fractal-landscape: cannot write run.gif in " +
                       (viewer.dir() / "no-such-folder").string() +
                       ": No such file or directory\n");
  EXPECT_EQ(r.out, "") << "no prompt: nothing ran";

  // The name's ending says what the file holds.
  const RunResult png = viewer.Run("30\n\n", {"--record", "x.png"});
  EXPECT_EQ(png.exitCode, 2);
  EXPECT_NE(png.err.find("must end in .gif, .webm or .mp4"), std::string::npos) << png.err;
  EXPECT_FALSE(std::filesystem::exists(viewer.dir() / "x.png"));
}

}  // namespace
}  // namespace fl::test
