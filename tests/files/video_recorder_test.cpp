// The video recorder on its own: the one grid of frames over several views,
// each frame the screen of its moment, and a real-time recording that never
// waits for its encoder.
#include "files/video_recorder.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "pc/display.h"
#include "support/run_binary.h"
#include "support/video_file.h"

namespace fl {
namespace {

// A screen in one colour of its own, which a decoded frame shows plainly.
struct Screen {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(kFramebufferSize, 0);
  DacRegister colours[256] = {};
  explicit Screen(DacRegister c) { colours[0] = c; }
  std::vector<std::array<uint8_t, 3>> Shown() const {
    const DacRegister c = colours[0];
    return std::vector<std::array<uint8_t, 3>>(
        kFramebufferSize, {WidenIntensity(c.r), WidenIntensity(c.g), WidenIntensity(c.b)});
  }
};

std::unique_ptr<VideoRecorder> Open(const std::filesystem::path& path, RecordingFormat format) {
  std::string error;
  auto recorder = VideoRecorder::Create(path.string(), format, error);
  EXPECT_NE(recorder, nullptr) << error;
  return recorder;
}

TEST(VideoRecorder, ViewsFollowOneAnotherOnOneGridOfFrames) {
  const Screen red({63, 0, 0}), green({0, 63, 0}), blue({0, 0, 63});
  for (const RecordingFormat format : {RecordingFormat::WebM, RecordingFormat::Mp4}) {
    test::TempDir dir;
    const auto path = dir / (format == RecordingFormat::WebM ? "v.webm" : "v.mp4");
    auto r = Open(path, format);
    ASSERT_NE(r, nullptr);
    // A view of 50 ms (red, then green from 30 ms), the prompts for a
    // second, then a view of 70 ms (blue): 120 ms recorded.
    r->Resume(1000);
    r->ShownUntil(1030, red.pixels.data(), red.colours);
    r->Pause(1050, green.pixels.data(), green.colours);
    r->Resume(2050);
    r->Pause(2120, blue.pixels.data(), blue.colours);
    std::string error;
    ASSERT_TRUE(r->Finish(error)) << error;

    const test::DecodedVideo v = test::DecodeVideo(path, {0, 20, 40, 60, 100, 120});
    // Frames at 0 .. 120 ms: the last stands until 140 ms, within a frame
    // of the 120 ms shown.
    EXPECT_EQ(v.frameMs.size(), 7u);
    EXPECT_NEAR(v.streams.videoMs, 140, 1);
    const std::vector<const Screen*> shown = {&red, &red, &green, &blue, &blue, &blue};
    for (size_t i = 0; i < shown.size(); ++i) {
      SCOPED_TRACE("frame " + std::to_string(i));
      EXPECT_GE(test::ScreenPsnr(v.shown[i], 640, 400, shown[i]->Shown()), 35.0);
    }
  }
}

TEST(VideoRecorder, ARealTimeRecordingRepeatsAPictureRatherThanWait) {
  test::TempDir dir;
  auto r = Open(dir / "fast.webm", RecordingFormat::WebM);
  ASSERT_NE(r, nullptr);
  r->SetRealTime(true);
  // A new picture at every call, far faster than any encoder: the queue
  // fills, and the calls go on without waiting for it.
  Screen screen({0, 0, 0});
  r->Resume(0);
  constexpr int kFrames = 500;
  for (int i = 1; i <= kFrames; ++i) {
    screen.pixels[static_cast<size_t>(i)] = 1;
    screen.colours[1] = {static_cast<uint8_t>(i % 64), 63, 0};
    r->ShownUntil(20.0 * i, screen.pixels.data(), screen.colours);
  }
  // A recording that waited would never have repeated one.
  EXPECT_GT(r->RepeatedPictures(), 0u);
  std::string error;
  ASSERT_TRUE(r->Finish(error)) << error;
  const test::DecodedVideo v = test::DecodeVideo(dir / "fast.webm", {});
  EXPECT_EQ(v.frameMs.size(), static_cast<size_t>(kFrames + 1)) << "every frame is there";
}

TEST(VideoRecorder, ARecordingWithoutAViewIsOneBlackFrame) {
  test::TempDir dir;
  auto r = Open(dir / "empty.webm", RecordingFormat::WebM);
  ASSERT_NE(r, nullptr);
  std::string error;
  ASSERT_TRUE(r->Finish(error)) << error;
  const test::DecodedVideo v = test::DecodeVideo(dir / "empty.webm", {0});
  ASSERT_EQ(v.frameMs.size(), 1u);
  EXPECT_GE(test::ScreenPsnr(v.shown[0], 640, 400, Screen({0, 0, 0}).Shown()), 35.0);
}

TEST(VideoRecorder, AFileOpenedInTheBackgroundTellsItsFailureAndTakesTheRunWithoutWaiting) {
  test::TempDir dir;
  const std::string path = (dir / "no-such-folder" / "v.webm").string();
  std::string error;
  auto r =
      VideoRecorder::Create(path, RecordingFormat::WebM, error, VideoRecorder::Start::InBackground);
  ASSERT_NE(r, nullptr) << "the failure comes later";
  // Waits a bounded while for the thread to find out.
  for (int i = 0; i < 500 && r->Failure().empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(r->Failure(), "cannot write v.webm in " + (dir / "no-such-folder").string() +
                              ": No such file or directory");
  // A scripted run's calls go on: nothing waits for an encoder that is gone.
  Screen screen({0, 0, 0});
  r->Resume(0);
  for (int i = 1; i <= 2000; ++i) {
    screen.colours[0] = {static_cast<uint8_t>(i % 64), 0, 0};
    r->ShownUntil(20.0 * i, screen.pixels.data(), screen.colours);
    r->Speaker(20.0 * i, i % 2 == 0 ? 0u : 2000u);
  }
  EXPECT_FALSE(r->Finish(error));
  EXPECT_EQ(error, r->Failure());
  EXPECT_FALSE(std::filesystem::exists(dir / "no-such-folder"));
}

}  // namespace
}  // namespace fl
