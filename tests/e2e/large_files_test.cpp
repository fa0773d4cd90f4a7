// What {big WxH} and --tune write, seen through the files of a scripted run.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "support/limited_folders.h"
#include "support/viewer.h"

namespace fl::test {
namespace {

std::string Bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(LargePicture, AtTheScreensSizeIsTheSnapByteForByteAndLargerOnesFollowIt) {
  Viewer v;
  // Turned without a redraw first: the picture is the current view, as the
  // snap after the redraw shows it.
  const RunResult r =
      v.RunKeys("30\n\n", "uuk{big 320x200}r{big 320x200}{snap}+{big 640x400}", 4242);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string snap = Bytes(v.dir() / "screen-001.png");
  EXPECT_FALSE(snap.empty());
  EXPECT_TRUE(Bytes(v.dir() / "picture-001.png") == snap);
  EXPECT_TRUE(Bytes(v.dir() / "picture-002.png") == snap);
  const PngImage twice = LoadPng(v.dir() / "picture-003.png");
  const PngImage screen = v.Screen(1);
  EXPECT_EQ(twice.width, 640);
  EXPECT_EQ(twice.height, 400);
  // In the colours of its moment: after a cycling step the palette moved.
  EXPECT_NE(twice.palette, screen.palette);
  EXPECT_EQ(twice.at(321, 201) != 0, screen.at(160, 100) != 0);
}

// The box around the pixels that are not colour 0.
struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
Box PaintedBox(const PngImage& image) {
  Box b;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (image.at(x, y) != 0) {
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y);
      }
  return b;
}

// Screenshots carry the screen's pixel shape, 6:5; a large picture has
// square pixels and the landscape the proportions the monitor shows: its
// width over its height as in the 320 x 200 screen shown at 4:3.
TEST(LargePicture, FilesKeepTheShapeTheMonitorShows) {
  Viewer v;
  // Turned so that the landscape leaves the screen's edges.
  const RunResult r = v.RunKeys("30\n\n", "ccuunnnnr{snap}{big 1280x960}{big 1920x1080}", 4242);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const PngImage screen = v.Screen(1);
  EXPECT_EQ(screen.pixelsAcross, 6u);
  EXPECT_EQ(screen.pixelsDown, 5u);
  const Box s = PaintedBox(screen);
  ASSERT_GT(s.right, s.left);
  ASSERT_GT(s.left, 0) << "the landscape fills the screen's width; no proportion to compare";
  const double shown = (s.right - s.left + 1) / ((s.bottom - s.top + 1) * 1.2);
  for (const auto& [name, w, h] :
       {std::tuple{"picture-001.png", 1280, 960}, std::tuple{"picture-002.png", 1920, 1080}}) {
    SCOPED_TRACE(name);
    const PngImage big = LoadPng(v.dir() / name);
    ASSERT_EQ(big.width, w);
    ASSERT_EQ(big.height, h);
    EXPECT_EQ(big.pixelsAcross, 0u) << "square pixels need no pHYs";
    const Box b = PaintedBox(big);
    const double drawn = static_cast<double>(b.right - b.left + 1) / (b.bottom - b.top + 1);
    EXPECT_NEAR(drawn / shown, 1.0, 0.02) << "drawn " << drawn << ", shown " << shown;
    // Within the 4:3 area: 1440 x 1080 in the middle of 1920 x 1080.
    EXPECT_GE(b.left, (w - h * 4 / 3) / 2);
    EXPECT_LT(b.right, (w + h * 4 / 3) / 2);
  }
}

std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  return names;
}

TEST(LargePicture, AFullDiskIsReportedLeavesNoFileAndTheRunGoesOn) {
  Viewer v;
  const FullFolder full(v.dir() / "full");
  if (!full.made()) GTEST_SKIP() << "needs root to mount a small tmpfs";
  const RunResult r =
      v.RunKeys("300\n\n", "{big 7680x4800}{snap}", 1, {"--snap-dir", (v.dir() / "full").string()});
  EXPECT_EQ(r.exitCode, 3) << "a file was not written";
  EXPECT_NE(r.err.find("cannot write picture-001.png in " + (v.dir() / "full").string() +
                       ": No space left on device"),
            std::string::npos)
      << r.err;
  // The snap after it is still written, and nothing is left half-written.
  EXPECT_EQ(Names(v.dir() / "full"), std::vector<std::string>{"screen-001.png"});
}

TEST(LargePicture, ABadSizeIsRefusedBeforeAnythingRuns) {
  Viewer v;
  const RunResult r = v.RunKeys("30\n\n", "uu{big 8000x200}", 1);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("{big 8000x200} is not a size from 1x1 to 7680x4800"), std::string::npos)
      << r.err;
  EXPECT_EQ(r.out, "");
}

struct LoggedCall {
  uint64_t ms;
  int hz;  // 0: silence
};

std::vector<LoggedCall> ReadToneLog(const std::filesystem::path& path) {
  std::vector<LoggedCall> calls;
  std::istringstream in(Bytes(path));
  uint64_t ms;
  std::string what;
  while (in >> ms >> what) {
    int hz = 0;
    if (what == "tone") in >> hz;
    calls.push_back({ms, hz});
  }
  return calls;
}

struct Sound {
  int rate = 0;
  std::vector<float> samples;
};

Sound Decode(const std::filesystem::path& path) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  Sound s;
  if (f == nullptr) {
    ADD_FAILURE() << path << ": " << sf_strerror(nullptr);
    return s;
  }
  EXPECT_EQ(info.channels, 1);
  s.rate = info.samplerate;
  s.samples.resize(static_cast<size_t>(info.frames));
  EXPECT_EQ(sf_readf_float(f, s.samples.data(), info.frames), info.frames);
  sf_close(f);
  return s;
}

// The pitch of samples [from, to): rising zero crossings over the time they span.
double MeasuredHz(const Sound& s, size_t from, size_t to) {
  size_t first = 0, last = 0, rises = 0;
  for (size_t i = from + 1; i < to; ++i)
    if (s.samples[i - 1] < 0 && s.samples[i] >= 0) {
      if (rises++ == 0) first = i;
      last = i;
    }
  if (rises < 3) return 0;
  return (rises - 1) * static_cast<double>(s.rate) / static_cast<double>(last - first);
}

// Every call of the tone log against the file, the log's first call at
// sample 0: a tone after silence starts at its very sample (the file is
// silent to the sample before); every tone sounds at its pitch (a new pitch
// takes over at the wave's next half-period, as the PC's timer reloads, so
// it is measured from 10 ms on); every silence has faded to nothing 40 ms
// on.  `exactStart`: with 16-bit samples the first few of a start round to
// zero, so there the start may come up to 1 ms later.
void ExpectFileFollowsLog(const Sound& s, const std::vector<LoggedCall>& calls, bool exactStart) {
  ASSERT_FALSE(calls.empty());
  ASSERT_EQ(s.rate, 24000);
  const size_t perMs = 24;
  const uint64_t t0 = calls.front().ms;
  ASSERT_GE(s.samples.size(), (calls.back().ms - t0) * perMs);
  long starts = 0, pitches = 0, silences = 0;
  for (size_t i = 0; i < calls.size(); ++i) {
    const size_t at = (calls[i].ms - t0) * perMs;
    const size_t next = i + 1 < calls.size() ? (calls[i + 1].ms - t0) * perMs : s.samples.size();
    if (calls[i].hz != 0) {
      if (i == 0 || calls[i - 1].hz == 0) {
        ++starts;
        if (at > 0) {
          ASSERT_EQ(s.samples[at - 1], 0.0f) << "before the start at " << calls[i].ms;
        }
        size_t first = at;
        while (first < next && s.samples[first] == 0.0f) ++first;
        if (exactStart) {
          ASSERT_EQ(first, at) << "start at " << calls[i].ms;
        } else {
          ASSERT_LT(first, at + perMs) << "start at " << calls[i].ms;
        }
      }
      if (next >= at + 40 * perMs) {
        ++pitches;
        const double hz = MeasuredHz(s, at + 10 * perMs, next);
        ASSERT_NEAR(hz, calls[i].hz, calls[i].hz * 0.01) << "tone at " << calls[i].ms;
      }
    } else if (next > at + 40 * perMs) {
      ++silences;
      for (size_t k = at + 40 * perMs; k < next; ++k)
        ASSERT_EQ(s.samples[k], 0.0f) << "silence at " << calls[i].ms;
    }
  }
  EXPECT_GT(starts, 0);
  EXPECT_GT(pitches, 100);
  EXPECT_GT(silences, 0);
}

TEST(TuneFile, ThePlaybackAfterTuneHasTheToneLogsCallsToTheSample) {
  Viewer v;
  // The first playback meets a key at once and only draws; the one after
  // {tune} is cut short by a key 40 s in, so its silence, the drawing at
  // full speed and the final silence are in the file too.
  const RunResult r = v.RunKeys(
      "120\n\n", "2{tune}u2{wait 40000}x", 7,
      {"--tone-log", (v.dir() / "tones.log").string(), "--tune", (v.dir() / "tune.wav").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::vector<LoggedCall> all = ReadToneLog(v.dir() / "tones.log");
  // The first playback's calls are all silences; the second's begin with a
  // tone.
  size_t first = 0;
  while (first < all.size() && all[first].hz == 0) ++first;
  ASSERT_GT(first, 40000u);
  const std::vector<LoggedCall> recorded(all.begin() + static_cast<std::ptrdiff_t>(first),
                                         all.end());
  ExpectFileFollowsLog(Decode(v.dir() / "tune.wav"), recorded, true);
}

uint32_t Le(const std::string& bytes, size_t at, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i)
    value = value << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
  return value;
}

// Float samples' format chunk carries its extension size (0), as every
// format but PCM does, and the sample count beside it, so that readers
// such as sox take it without a warning.
TEST(TuneFile, TheWavFileHasTheStandardFormatChunkOfFloatSamples) {
  Viewer v;
  const RunResult r =
      v.RunKeys("30\n\n", "{tune}2{wait 500}x", 3, {"--tune", (v.dir() / "tune.wav").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string wav = Bytes(v.dir() / "tune.wav");
  ASSERT_GT(wav.size(), 58u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(Le(wav, 4, 4), wav.size() - 8);
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(Le(wav, 16, 4), 18u) << "the format chunk with its extension size";
  EXPECT_EQ(Le(wav, 20, 2), 3u) << "IEEE float";
  EXPECT_EQ(Le(wav, 22, 2), 1u) << "mono";
  EXPECT_EQ(Le(wav, 24, 4), 24000u);
  EXPECT_EQ(Le(wav, 28, 4), 96000u) << "bytes a second";
  EXPECT_EQ(Le(wav, 32, 2), 4u) << "bytes a sample";
  EXPECT_EQ(Le(wav, 34, 2), 32u) << "bits a sample";
  EXPECT_EQ(Le(wav, 36, 2), 0u) << "no extension";
  EXPECT_EQ(wav.substr(38, 4), "fact");
  const uint32_t samples = Le(wav, 46, 4);
  EXPECT_EQ(wav.substr(50, 4), "data");
  EXPECT_EQ(Le(wav, 54, 4), samples * 4);
  EXPECT_EQ(wav.size(), 58 + samples * 4u);
  EXPECT_EQ(Decode(v.dir() / "tune.wav").samples.size(), samples);
  if (std::system("command -v sox >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "sox is not installed: its reading of the file is not tried";
  }
  const RunResult sox = RunBinary("/bin/sh", {"-c", "sox tune.wav -n stat"}, "", v.dir().path());
  EXPECT_EQ(sox.exitCode, 0) << sox.err;
  EXPECT_EQ(sox.err.find("WARN"), std::string::npos) << sox.err;
  EXPECT_NE(sox.err.find("Samples read:"), std::string::npos) << sox.err;
}

// The file is written beside the view; a second {tune} waits for the
// first one's file and then replaces it.
TEST(TuneFile, ASecondTuneReplacesTheFirst) {
  Viewer v;
  const RunResult r = v.RunKeys("30\n\n", "{tune}2{wait 300}x{tune}2{wait 2000}x", 3,
                                {"--tune", (v.dir() / "tune.wav").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const Sound s = Decode(v.dir() / "tune.wav");
  EXPECT_GT(s.samples.size(), 1500u * 24) << "the second playback's, not the first's";
  EXPECT_EQ(Names(v.dir().path()), (std::vector<std::string>{"MAPS", "tune.wav"}));
}

TEST(TuneFile, WithoutTuneItIsTheFirstLandscapesWholePlaybackAsKeyTwoPlaysIt) {
  Viewer v;
  const RunResult r = v.RunKeys("30\n\n", "2", 4242,
                                {"--tone-log", (v.dir() / "tones.log").string(), "--tune",
                                 (v.dir() / "whole.flac").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<LoggedCall> calls = ReadToneLog(v.dir() / "tones.log");
  EXPECT_GT(calls.size(), 40000u);
  const Sound s = Decode(v.dir() / "whole.flac");
  ExpectFileFollowsLog(s, calls, false);
  // It ends with the playback, once the last note has faded.
  const uint64_t lastMs = calls.back().ms - calls.front().ms;
  EXPECT_LT(s.samples.size(), lastMs * 24 + 2400);
}

TEST(TuneFile, BadNamesAndFoldersAreRefusedAtTheStart) {
  Viewer v;
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"--tune", "tune.mp3"}, "--tune tune.mp3: the name must end in .wav or .flac"},
      {{"--tune", "wav"}, "the name must end in .wav or .flac"},
      {{"--tune", "missing/tune.wav"},
       "cannot write tune.wav in " + (v.dir() / "missing").string() +
           ": No such file or directory"},
      {{"--tune", "/proc/tune.flac"}, "cannot write tune.flac in /proc: "},
      {{"--keys", "{tune}2"}, "{tune} in the key script needs --tune FILE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    const RunResult r = v.Run("30\n\n", c.args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(Names(v.dir().path()), std::vector<std::string>{"MAPS"});
}

TEST(TuneFile, AFullDiskIsAClearErrorLeavingNoFile) {
  Viewer v;
  const FullFolder full(v.dir() / "full");
  if (!full.made()) GTEST_SKIP() << "needs root to mount a small tmpfs";
  const std::string path = (v.dir() / "full" / "tune.wav").string();
  const RunResult r = v.RunKeys("30\n\n", "{snap}", 1, {"--tune", path});
  EXPECT_EQ(r.exitCode, 3) << "a file was not written";
  EXPECT_NE(r.err.find("cannot write tune.wav in " + (v.dir() / "full").string() +
                       ": No space left on device"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(Names(v.dir() / "full").empty());
}

// A tune asked for that no playback fills is told as a file not written.
TEST(TuneFile, NoPlaybackIsAFileNotWritten) {
  const struct {
    const char* input;
    const char* keys;
    const char* reason;
  } cases[] = {
      {"30\n\n", "{tune}", "no playback followed {tune}"},
      {"-1\n", "r", "the run ended before its first landscape"},
  };
  for (const auto& c : cases) {
    Viewer v;
    const RunResult r = v.RunKeys(c.input, c.keys, 1, {"--tune", (v.dir() / "tune.wav").string()});
    EXPECT_EQ(r.exitCode, 3) << c.keys;
    EXPECT_NE(r.err.find("cannot write tune.wav in " + v.dir().path().string() + ": " + c.reason),
              std::string::npos)
        << r.err;
    EXPECT_EQ(Names(v.dir().path()), std::vector<std::string>{"MAPS"});
  }
}

}  // namespace
}  // namespace fl::test
