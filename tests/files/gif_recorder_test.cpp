/*
 * Drives a GIF recorder with made-up screens and times in milliseconds, then reads the finished
 * file back and compares it with what was shown. The usual path is to open a recorder on a file in
 * a temporary folder, start a view with Resume, report screens through ShownUntil, and call Finish
 * before the file is loaded. Delays read back are in hundredths of a second, so one 20 ms sample
 * counts as 2. Checking delays together with pictures shows which samples were taken and which
 * were merged.
 */
#include "files/gif_recorder.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <random>
#include <vector>

#include "pc/display.h"
#include "support/limited_folders.h"
#include "support/model_files.h"
#include "support/run_binary.h"

namespace fl {
namespace {

// Pixels are row-major indexes into the 256 registers. A default Screen has every index and
// register at zero, so it is black throughout.
struct Screen {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(kFramebufferSize, 0);
  DacRegister colours[256] = {};

  std::array<uint8_t, 3> Shown(int x, int y) const {
    const DacRegister c = colours[pixels[static_cast<size_t>(y * kScreenWidth + x)]];
    return {WidenIntensity(c.r), WidenIntensity(c.g), WidenIntensity(c.b)};
  }
};

Screen Gradient() {
  Screen s;
  // 251 does not divide the row length: each row starts 69 values (320 - 251) after the one above,
  // modulo 251, so a shifted or swapped row is noticed.
  for (int i = 0; i < kFramebufferSize; ++i)
    s.pixels[static_cast<size_t>(i)] = static_cast<uint8_t>(i % 251);
  // No two registers are equal: i and i + 64 share red and blue, but their greens are 16 apart.
  for (int i = 0; i < 256; ++i)
    s.colours[i] = DacRegister{static_cast<uint8_t>(i % 64), static_cast<uint8_t>(i / 4),
                               static_cast<uint8_t>(63 - i % 64)};
  return s;
}

// Compares the whole screen even for a frame that stores a small rectangle, so frame.rgb has to
// hold the composed picture. ASSERT_EQ leaves this helper at the first wrong pixel, giving one
// message instead of thousands, and the calling test goes on.
void ExpectShows(const test::GifFrame& frame, const Screen& screen) {
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      ASSERT_EQ(frame.rgb[static_cast<size_t>(y * kScreenWidth + x)], screen.Shown(x, y))
          << x << "," << y;
}

class GifRecorderTest : public ::testing::Test {
 protected:
  std::unique_ptr<GifRecorder> Open() {
    std::string error;
    auto recorder = GifRecorder::Create(path_.string(), error);
    EXPECT_NE(recorder, nullptr) << error;
    return recorder;
  }
  test::GifAnimation Finished(GifRecorder& recorder) {
    std::string error;
    EXPECT_TRUE(recorder.Finish(error)) << error;
    return test::LoadGif(path_);
  }
  void Show(GifRecorder& r, double ms, const Screen& s) {
    r.ShownUntil(ms, s.pixels.data(), s.colours);
  }

  test::TempDir dir_;
  // Built from dir_, which therefore has to stay declared above it.
  std::filesystem::path path_ = dir_ / "run.gif";
};

TEST_F(GifRecorderTest, SamplesEvery20MsAndMergesEqualSamples) {
  auto recorder = Open();
  const Screen a = Gradient();
  Screen b = a;  // a few pixels changed
  // Row 70, x 40 to 59, and one pixel in row 90: the smallest rectangle around both is 20 wide and
  // 21 high. The gradient holds 101 to 120 and 231 there, so each of these writes is a real
  // change.
  for (int x = 40; x < 60; ++x) b.pixels[static_cast<size_t>(70 * kScreenWidth + x)] = 3;
  b.pixels[static_cast<size_t>(90 * kScreenWidth + 45)] = 9;
  Screen c = b;  // the colours cycled
  // Rotates registers 1 to 255 by one place, 255 taking the colour of 1; register 0 stays. The
  // pixels are those of b, so only the colours differ.
  for (int i = 1; i < 256; ++i) c.colours[i] = b.colours[i % 255 + 1];

  recorder->Resume(100);
  Show(*recorder, 150, a);                           // samples at 100, 120, 140
  Show(*recorder, 155, b);                           // none due
  // The end time is inclusive: 200 is sampled here with b, and the next sample, at 220, finds c.
  Show(*recorder, 200, b);                           // 160, 180, 200
  Show(*recorder, 230, c);                           // 220
  recorder->Pause(250, b.pixels.data(), b.colours);  // 240: the first colours again
  const test::GifAnimation gif = Finished(*recorder);

  ASSERT_EQ(gif.frames.size(), 4u);
  EXPECT_EQ(gif.frames[0].delayCs, 6);
  EXPECT_EQ(gif.frames[1].delayCs, 6);
  EXPECT_EQ(gif.frames[2].delayCs, 2);
  EXPECT_EQ(gif.frames[3].delayCs, 2);
  ExpectShows(gif.frames[0], a);
  ExpectShows(gif.frames[1], b);
  ExpectShows(gif.frames[2], c);
  ExpectShows(gif.frames[3], b);
  EXPECT_FALSE(gif.frames[3].localColours) << "the global table serves again";
  // Only what changed is stored; changed colours need the whole screen in
  // colours of its own.
  EXPECT_FALSE(gif.frames[1].localColours);
  EXPECT_EQ(gif.frames[1].left, 40);
  EXPECT_EQ(gif.frames[1].top, 70);
  EXPECT_EQ(gif.frames[1].width, 20);
  EXPECT_EQ(gif.frames[1].height, 21);
  EXPECT_TRUE(gif.frames[2].localColours);
  EXPECT_EQ(gif.frames[2].width * gif.frames[2].height, kFramebufferSize);
}

TEST_F(GifRecorderTest, TheScreenIsDescribedForA43MonitorAndLoopsForever) {
  auto recorder = Open();
  recorder->Resume(0);
  Show(*recorder, 10, Gradient());
  const test::GifAnimation gif = Finished(*recorder);
  EXPECT_EQ(gif.width, 320);
  EXPECT_EQ(gif.height, 200);
  // 5 / 6 x 64 - 15 is 38.33, which rounds to 38.
  EXPECT_EQ(gif.aspectByte, 38) << "(38 + 15) / 64 is nearest to 5 / 6";
  EXPECT_TRUE(gif.loopsForever);
  const std::string bytes = test::ReadFile(path_);
  EXPECT_EQ(bytes.substr(0, 6), "GIF89a");
  EXPECT_EQ(bytes.back(), ';');
}

TEST_F(GifRecorderTest, TimeOutsideGraphicsModeIsNotRecorded) {
  auto recorder = Open();
  const Screen a = Gradient();
  recorder->Resume(0);
  Show(*recorder, 30, a);  // 0, 20
  recorder->Pause(30, a.pixels.data(), a.colours);
  Show(*recorder, 900, a);  // at the prompts: nothing
  recorder->Resume(1000);
  recorder->Pause(1000, a.pixels.data(), a.colours);  // a view that lasted no time
  recorder->Resume(2000);
  Show(*recorder, 2045, a);  // 2000, 2020, 2040
  const test::GifAnimation gif = Finished(*recorder);
  ASSERT_EQ(gif.frames.size(), 1u);
  // Two samples before the pause and three after it give 5 x 2 = 10, in one frame because the
  // picture is the same across the gap. A sample at 1000 would make it 12.
  EXPECT_EQ(gif.frames[0].delayCs, 10);
}

TEST_F(GifRecorderTest, AStillPictureLongerThanAGifDelayContinuesInOnePixelFrames) {
  auto recorder = Open();
  const Screen a = Gradient();
  recorder->Resume(0);
  Show(*recorder, 2000000, a);  // 100001 samples
  const test::GifAnimation gif = Finished(*recorder);
  // A GIF delay has 16 bits, and 200002 = 3 x 65535 + 3397, hence three full frames and a fourth
  // for the rest.
  ASSERT_EQ(gif.frames.size(), 4u);
  EXPECT_EQ(gif.TotalDelayCs(), 200002);
  EXPECT_EQ(gif.frames[0].delayCs, 65535);
  EXPECT_EQ(gif.frames[3].width * gif.frames[3].height, 1);
  ExpectShows(gif.frames[3], a);
}

TEST_F(GifRecorderTest, ARunWithoutAViewIsOneBlackPicture) {
  auto recorder = Open();
  const test::GifAnimation gif = Finished(*recorder);
  ASSERT_EQ(gif.frames.size(), 1u);
  EXPECT_EQ(gif.frames[0].delayCs, 0);
  ExpectShows(gif.frames[0], Screen{});
  std::string error;
  EXPECT_TRUE(recorder->Finish(error)) << "a second Finish does nothing";
}

TEST_F(GifRecorderTest, AFileThatCannotBeCreatedIsRefusedWithItsReason) {
  std::string error;
  EXPECT_EQ(GifRecorder::Create((dir_ / "no" / "such.gif").string(), error), nullptr);
  EXPECT_EQ(error,
            "cannot write such.gif in " + (dir_ / "no").string() + ": No such file or directory");
  EXPECT_EQ(GifRecorder::Create(dir_.path().string(), error), nullptr);
  EXPECT_NE(error.find("it is a folder, not a regular file"), std::string::npos) << error;
}

// Told as soon as it is met, and again at the end; the frames after it are
// dropped and nothing is left of the file.
TEST_F(GifRecorderTest, AWriteThatFailsDuringTheRunIsToldAndLeavesNoFile) {
  const test::FullFolder full(dir_ / "full");
  if (!full.made()) GTEST_SKIP() << "needs root to mount a small tmpfs";
  const std::string path = (dir_ / "full" / "run.gif").string();
  std::string error;
  auto recorder = GifRecorder::Create(path, error);
  ASSERT_NE(recorder, nullptr) << error;
  const std::string told =
      "cannot write run.gif in " + (dir_ / "full").string() + ": No space left on device";
  recorder->Resume(0);
  // Stops at the first failure reported; the bound of 40 keeps the loop finite if none ever is.
  for (int i = 0; i < 40 && recorder->Failure().empty(); ++i) {
    // Noise: each frame takes about a screen's worth.
    Screen s = Gradient();
    // Seeded with the frame number, so the noise differs from frame to frame, which prevents
    // merging, yet is the same in every run.
    std::mt19937 noise(static_cast<uint32_t>(i));
    for (uint8_t& p : s.pixels) p = static_cast<uint8_t>(noise());
    // One sample falls due per call: time 1 covers the sample at 0, time 21 the one at 20, and so
    // on.
    recorder->ShownUntil(20.0 * i + 1, s.pixels.data(), s.colours);
  }
  EXPECT_EQ(recorder->Failure(), told);
  EXPECT_FALSE(recorder->Finish(error));
  EXPECT_EQ(error, told);
  // Checked while the recorder still exists, so the removal cannot be left to its destructor.
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "full"));
}

}  // namespace
}  // namespace fl
