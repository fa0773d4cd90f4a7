// --record FILE.webm and FILE.mp4: the streams, the shown aspect and the
// length of a scripted run's video, its pictures against the screen pictures
// of the same run, its sound against the same run's tone log, and the file's
// ending however the run ends.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/model_files.h"
#include "support/run_binary.h"
#include "support/run_endings.h"
#include "support/video_file.h"
#include "support/viewer.h"

namespace fl::test {
namespace {

constexpr double kFrameMs = 20.0;

struct Format {
  const char* file;
  const char* container;  // how libavformat names what it found
  const char* videoCodec;
  const char* audioCodec;
};
constexpr Format kFormats[] = {
    {"run.webm", "matroska,webm", "vp9", "opus"},
    {"run.mp4", "mov,mp4,m4a,3gp,3g2,mj2", "h264", "aac"},
};

// Each pass longer than a frame, so each colour step of the cycling is
// sampled at least once (as the GIF's test).
const std::string kSlowPasses(20, '.');

TEST(VideoRecording, StreamsShownAt43LastingTheProgramTime) {
  // One view: the colours cycle, then stand; the run ends at the prompt.
  const std::string keys = kSlowPasses + "+{wait 1000}-{wait 1000}{esc}";
  const double scriptEndMs = 2000;
  Viewer gifRun;
  ASSERT_EQ(gifRun.RunKeys("30\n\n", keys, 4242, {"--record", "run.gif"}).exitCode, 0);
  const double gifMs = LoadGif(gifRun.dir() / "run.gif").TotalDelayCs() * 10.0;
  for (const Format& f : kFormats) {
    SCOPED_TRACE(f.file);
    Viewer viewer;
    const RunResult r = viewer.RunKeys("30\n\n", keys, 4242, {"--record", f.file});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const DecodedVideo v = DecodeVideo(viewer.dir() / f.file, {});
    const VideoStreams& s = v.streams;
    EXPECT_EQ(s.container, f.container);
    EXPECT_EQ(s.videoCodec, f.videoCodec);
    EXPECT_EQ(s.audioCodec, f.audioCodec);
    EXPECT_EQ(s.width, 640);
    EXPECT_EQ(s.height, 400);
    // WebM keeps a whole display width: 533 x 400.
    EXPECT_NEAR(s.DisplayAspect(), 4.0 / 3.0, 0.001);
    EXPECT_DOUBLE_EQ(s.frameRate, 50.0);
    EXPECT_EQ(s.sampleRate, 48000);
    EXPECT_EQ(s.channels, 1);
    // A frame every 20 ms over the whole run, none left out.
    ASSERT_FALSE(v.frameMs.empty());
    EXPECT_EQ(v.frameMs.front(), 0.0);
    for (size_t i = 1; i < v.frameMs.size(); ++i)
      ASSERT_NEAR(v.frameMs[i] - v.frameMs[i - 1], kFrameMs, 0.5) << "frame " << i;
    // The run's program time to within a frame, as the GIF of the same
    // script (whose delays add up to it) has it.
    EXPECT_NEAR(s.videoMs, gifMs, kFrameMs);
    EXPECT_GE(s.videoMs, scriptEndMs);
    EXPECT_NEAR(s.audioMs, s.videoMs, kFrameMs) << "the sound lasts as long as the pictures";
  }
}

TEST(VideoRecording, FramesAreTheScreenOfTheirMomentInThePalettesColours) {
  const std::string keys =
      kSlowPasses + "+{wait 1000}{snap}{wait 500}{snap}-{wait 500}{snap}r{wait 300}{snap}";
  // When each snap's keys are due, and how long after that it may come.
  const struct {
    double dueMs, withinMs;
  } snaps[] = {{1000, 45}, {1500, 45}, {2000, 45}, {2300, 45}};
  std::vector<double> moments;
  for (const auto& s : snaps)
    for (double ms = s.dueMs; ms <= s.dueMs + s.withinMs; ms += kFrameMs / 2) moments.push_back(ms);
  for (const Format& f : kFormats) {
    SCOPED_TRACE(f.file);
    Viewer viewer;
    const RunResult r = viewer.RunKeys("30\n\n", keys, 4242, {"--record", f.file});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const DecodedVideo v = DecodeVideo(viewer.dir() / f.file, moments);
    size_t next = 0;
    for (size_t i = 0; i < std::size(snaps); ++i) {
      SCOPED_TRACE("snap " + std::to_string(i + 1));
      const auto screen =
          ScreenColours(viewer.dir() / ("screen-00" + std::to_string(i + 1) + ".png"));
      double best = 0;
      for (double ms = snaps[i].dueMs; ms <= snaps[i].dueMs + snaps[i].withinMs;
           ms += kFrameMs / 2, ++next)
        best = std::max(best, ScreenPsnr(v.shown[next], 640, 400, screen));
      EXPECT_GE(best, 35.0);
      std::cout << f.file << " snap " << i + 1 << ": " << best << " dB\n";
    }
  }
}

// The speaker's calls of a tone log: from each moment on, its frequency (0:
// silent).
struct ToneStep {
  double ms;
  int hz;
};

std::vector<ToneStep> ReadToneSteps(const std::filesystem::path& log) {
  std::vector<ToneStep> steps{{0, 0}};  // silent when the view starts
  std::ifstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    double ms = 0;
    std::string what;
    int hz = 0;
    words >> ms >> what;
    if (what == "tone") words >> hz;
    if (steps.back().hz != hz) steps.push_back({ms, hz});
  }
  return steps;
}

double Rms(const std::vector<float>& s, double fromMs, double toMs) {
  const auto a = static_cast<size_t>(std::max(0.0, fromMs) * 48);
  const auto b = std::min(s.size(), static_cast<size_t>(toMs * 48));
  double sum = 0;
  for (size_t i = a; i < b; ++i) sum += double(s[i]) * s[i];
  return b > a ? std::sqrt(sum / double(b - a)) : 0;
}

// From the first and last rising zero crossings in the window, placed
// between samples.
double Pitch(const std::vector<float>& s, double fromMs, double toMs) {
  const auto a = static_cast<size_t>(fromMs * 48);
  const auto b = std::min(s.size(), static_cast<size_t>(toMs * 48));
  double first = -1, last = -1;
  int crossings = 0;
  for (size_t i = a + 1; i < b; ++i) {
    if (s[i - 1] < 0 && s[i] >= 0) {
      const double at = double(i - 1) + double(-s[i - 1]) / double(s[i] - s[i - 1]);
      if (first < 0) first = at;
      last = at;
      ++crossings;
    }
  }
  return crossings > 1 ? (crossings - 1) * 48000.0 / (last - first) : 0;
}

TEST(VideoRecording, TheSoundPlaysTheToneLogsNotesAtTheirFrames) {
  for (const Format& f : kFormats) {
    SCOPED_TRACE(f.file);
    Viewer viewer;
    // Two playbacks, each cut short by a key, each starting from silence.
    const RunResult r = viewer.RunKeys("150\n\n", "{wait 100}2{wait 1500}x{wait 300}2{wait 1500}x",
                                       7, {"--record", f.file, "--tone-log", "tones.txt"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<ToneStep> steps = ReadToneSteps(viewer.dir() / "tones.txt");
    const DecodedVideo v = DecodeVideo(viewer.dir() / f.file, {});
    ASSERT_GE(steps.size(), 12u);
    int notes = 0, onsets = 0;
    for (size_t i = 0; i + 1 < steps.size(); ++i) {
      const double from = steps[i].ms, to = steps[i + 1].ms;
      SCOPED_TRACE("at " + std::to_string(from) + " ms");
      if (steps[i].hz != 0 && to - from >= 80) {
        // Well inside the note: a frame's shift either way would take in
        // its neighbour.
        EXPECT_NEAR(Pitch(v.sound, from + kFrameMs, to - kFrameMs), steps[i].hz,
                    steps[i].hz * 0.01);
        ++notes;
      }
      if (steps[i].hz == 0 && steps[i + 1].hz != 0 && to - from >= 40 && i + 2 < steps.size()) {
        // The note's start: where its sound first reaches half its level.
        const double level = Rms(v.sound, to + 30, steps[i + 2].ms - 10);
        double heard = from + kFrameMs;  // past the fade of the note before
        while (heard < to + 60 && Rms(v.sound, heard, heard + 2) < level / 2) heard += 1;
        EXPECT_NEAR(heard, to, kFrameMs);
        EXPECT_LT(Rms(v.sound, from + kFrameMs, to - 10), level / 10) << "silent before it";
        ++onsets;
      }
    }
    EXPECT_GE(notes, 8);
    EXPECT_GE(onsets, 2);
  }
}

TEST(VideoRecording, TheFileIsCompleteHoweverTheRunEnds) {
  for (const RunEnding& e : kRunEndings) {
    SCOPED_TRACE(e.name);
    Viewer viewer;
    const RunResult r = RunToEnding(e, viewer.dir().path(), "run.webm");
    EXPECT_EQ(r.exitCode, e.exitCode) << r.err;
    const DecodedVideo v = DecodeVideo(viewer.dir() / "run.webm", {});
    EXPECT_EQ(v.streams.videoCodec, "vp9");
    EXPECT_EQ(v.streams.audioCodec, "opus");
    EXPECT_GE(v.streams.videoMs, 300);
    EXPECT_NEAR(v.streams.audioMs, v.streams.videoMs, kFrameMs);
    for (const auto& entry : std::filesystem::directory_iterator(viewer.dir().path()))
      EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
  }
}

TEST(VideoRecording, AFileThatCannotBeWrittenLeavesNoFileAndSaysSo) {
  Viewer viewer;
  const RunResult missing = viewer.Run("30\n\n", {"--record", "no-such-folder/run.webm"});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_EQ(missing.err, "fractal-landscape: cannot write run.webm in " +
                             (viewer.dir() / "no-such-folder").string() +
                             ": No such file or directory\n");
  EXPECT_EQ(missing.out, "") << "no prompt: nothing ran";

  const RunResult avi = viewer.Run("30\n\n", {"--record", "run.avi"});
  EXPECT_EQ(avi.exitCode, 2);
  EXPECT_NE(avi.err.find("must end in .gif, .webm or .mp4"), std::string::npos) << avi.err;

  // A disk that fills during the run (here a limit on file sizes): the run
  // goes on, its end says so, and nothing is left of the file.
  const std::string program = FL_BINARY_PATH;
  const RunResult full =
      RunBinary("/bin/sh",
                {"-c", "ulimit -f 20; trap '' XFSZ; exec \"$0\" \"$@\"", program, "--headless",
                 "--seed", "1", "--keys=+{wait 5000}", "--record", "full.mp4"},
                "30\n\n", viewer.dir().path(), std::chrono::seconds(60));
  EXPECT_EQ(full.exitCode, 3) << full.err;
  EXPECT_EQ(full.err, "fractal-landscape: cannot write full.mp4 in " +
                          viewer.dir().path().string() + ": File too large\n");
  for (const auto& entry : std::filesystem::directory_iterator(viewer.dir().path()))
    EXPECT_EQ(entry.path().filename().string().find("full"), std::string::npos) << entry.path();
}

}  // namespace
}  // namespace fl::test
