#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "app/driver.h"
#include "app/run_state.h"
#include "files/gif_recorder.h"
#include "files/glb_writer.h"
#include "files/screen_recorder.h"
#include "files/stl_writer.h"
#include "files/video_recorder.h"
#include "gfx/palette.h"
#include "gfx/screen.h"
#include "pc/random.h"
#include "platform/headless.h"
#include "render/renderer.h"
#include "terrain/heightmap.h"
#include "terrain/solid.h"

namespace {

// The run's machine: headless, never asked for anything here.
fl::Platform& Machine() {
  static const std::unique_ptr<fl::Platform> machine =
      fl::CreateHeadlessPlatform(fl::PlatformConfig{});
  return *machine;
}

// A landscape of granularity 30 on the screen, in a palette of its own.
std::unique_ptr<fl::RunState> DrawLandscape() {
  auto run = std::make_unique<fl::RunState>(Machine());
  fl::StartUp(*run);
  run->view.eyePosition = fl::Point3{0.0, 0.0, -100.0};
  fl::SeedRandom(run->random, 4242);
  run->terrain.granularity = 30;
  fl::GenerateLandscape(run->terrain, run->random);
  for (int i = 0; i < 256; ++i) {
    fl::ColourRegisters[i] = {static_cast<uint8_t>(i & 63), static_cast<uint8_t>(i >> 2),
                              static_cast<uint8_t>(63 - (i & 63))};
    run->palette[i] = {fl::ColourRegisters[i].r, fl::ColourRegisters[i].g,
                       fl::ColourRegisters[i].b};
  }
  fl::ClearScreen(fl::gFramebuffer);
  fl::RenderLandscape(run->terrain.heightmap, run->view, run->clipWindow);
  return run;
}

std::string TempPath(const char* name) {
  const char* dir = std::getenv("TMPDIR");
  // The name's ending last: it says what a recording holds.
  return std::string(dir != nullptr ? dir : "/tmp") + "/" + std::to_string(getpid()) + "-" + name;
}

// Frames of colour cycling, each a whole screen in new colours, recorded
// into `name` (its ending chooses the recording) as a scripted run records
// them, waiting for a video's encoder.  The recording adds one 50 times a
// second: a frame's time against the 20 ms of program time it stands for.
void RecordCycling(benchmark::State& state, const char* name) {
  const auto run = DrawLandscape();
  const std::string path = TempPath(name);
  std::string error;
  auto recorder = fl::CreateRecorder(path, error);
  if (!recorder) {
    state.SkipWithError(error.c_str());
    return;
  }
  double now = 0;
  recorder->Resume(now);
  for (auto _ : state) {
    fl::RotatePalette(run->palette, 1);
    now += fl::kRecordFrameMs;
    recorder->ShownUntil(now, fl::DisplayMemory, fl::ColourRegisters);
  }
  if (!recorder->Finish(error)) state.SkipWithError(error.c_str());
  unlink(path.c_str());
}

void BM_RecordCyclingFrame(benchmark::State& state) { RecordCycling(state, "fl-bench.gif"); }
BENCHMARK(BM_RecordCyclingFrame)->Unit(benchmark::kMicrosecond);

void BM_VideoCyclingFrame(benchmark::State& state) {
  RecordCycling(state, state.range(0) == 0 ? "fl-bench.webm" : "fl-bench.mp4");
}
BENCHMARK(BM_VideoCyclingFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A sample of a still picture only compares it with the frame before.
void BM_RecordStillSample(benchmark::State& state) {
  // The returned run is dropped at once: the picture and colours stay in globals, and the recorder
  // is handed nothing else.
  DrawLandscape();
  const std::string path = TempPath("fl-bench-still.gif");
  std::string error;
  auto recorder = fl::GifRecorder::Create(path, error);
  if (!recorder) {
    state.SkipWithError(error.c_str());
    return;
  }
  double now = 0;
  recorder->Resume(now);
  for (auto _ : state) {
    now += fl::kRecordFrameMs;
    recorder->ShownUntil(now, fl::DisplayMemory, fl::ColourRegisters);
  }
  recorder->Finish(error);
  unlink(path.c_str());
}
BENCHMARK(BM_RecordStillSample)->Unit(benchmark::kMicrosecond);

// What a window's view loop spends on a video recording: the call at each
// frame while the colours cycle, paced at the recording's 50 frames a
// second, with the encoder on its own thread.  Reports the slowest call,
// the calls over a millisecond (on a busy machine, the scheduler's doing:
// a picture never waits for the encoder) and the pictures the encoder was
// too late for.
void BM_VideoViewLoopCall(benchmark::State& state) {
  const auto run = DrawLandscape();
  const std::string path = TempPath("fl-bench-window.webm");
  std::string error;
  auto recorder = fl::VideoRecorder::Create(path, fl::RecordingFormat::WebM, error);
  if (!recorder) {
    state.SkipWithError(error.c_str());
    return;
  }
  recorder->SetRealTime(true);
  double now = 0;
  double slowestUs = 0;
  double overMs = 0;
  recorder->Resume(now);
  for (auto _ : state) {
    state.PauseTiming();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    fl::RotatePalette(run->palette, 1);
    now += fl::kRecordFrameMs;
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    recorder->ShownUntil(now, fl::DisplayMemory, fl::ColourRegisters);
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - t0;
    slowestUs = std::max(slowestUs, took.count());
    if (took.count() > 1000) ++overMs;
  }
  state.counters["over_1ms"] = overMs;
  state.counters["slowest_us"] = slowestUs;
  state.counters["repeated"] = static_cast<double>(recorder->RepeatedPictures());
  recorder->Finish(error);
  unlink(path.c_str());
}
BENCHMARK(BM_VideoViewLoopCall)->Iterations(500)->Unit(benchmark::kMicrosecond);

// {mesh}: both model files of one landscape, built and encoded.
void BM_EncodeModels(benchmark::State& state) {
  const auto run = DrawLandscape();
  const fl::Heightmap& map = run->terrain.heightmap;
  for (auto _ : state) {
    const fl::LandscapeModel model = fl::BuildLandscapeModel(map, fl::ColourRegisters);
    // Starts empty in each pass, so growing it is part of the measured cost.
    std::vector<uint8_t> glb;
    std::string error;
    benchmark::DoNotOptimize(fl::EncodeStl(fl::BuildLandscapeSolid(map)));
    benchmark::DoNotOptimize(fl::EncodeGlb(model.top, model.sides, glb, error));
  }
}
BENCHMARK(BM_EncodeModels)->Unit(benchmark::kMillisecond);

}  // namespace
