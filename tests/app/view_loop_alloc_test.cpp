// No pass of the view loop allocates: this executable counts every call of
// the global operator new on the view loop's thread while passes run on the
// headless back end (a video's encoder allocates on a thread of its own).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "app/driver.h"
#include "files/tone_log.h"
#include "files/video_recorder.h"
#include "gfx/palette.h"
#include "gfx/screen.h"
#include "pc/random.h"
#include "platform/headless.h"
#include "render/renderer.h"
#include "scripts/key_script.h"
#include "support/run_binary.h"
#include "support/video_file.h"
#include "terrain/heightmap.h"

namespace {
thread_local bool gCounting = false;
long gAllocations = 0;
}  // namespace

void* operator new(std::size_t size) {
  if (gCounting) ++gAllocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (gCounting) ++gAllocations;
  return std::malloc(size == 0 ? 1 : size);
}
// Out of line, so the compiler does not pair an inlined malloc with a
// delete expression and warn about a mismatch that is not one.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace fl {
namespace {

struct Passed {
  double endMs;          // the program clock at the end
  int8_t paletteOffset;  // the run's at the end
};

// Runs a pass for every key of the script and `idlePasses` more, counting
// allocations; `recorder` records the graphics screen.
Passed RunPasses(const std::string& script, int idlePasses, const std::string& toneLogPath = "",
                 ScreenRecorder* recorder = nullptr) {
  KeyScript keys;
  std::string error;
  EXPECT_TRUE(ParseKeyScript(script, keys, error)) << error;
  const size_t keyCodes = keys.items.size();
  ToneLog toneLog;
  if (!toneLogPath.empty()) {
    EXPECT_TRUE(toneLog.Open(toneLogPath, error)) << error;
  }
  PlatformConfig config{true, std::move(keys), toneLogPath.empty() ? nullptr : &toneLog};
  config.recorder = recorder;
  std::unique_ptr<Platform> platform = CreateHeadlessPlatform(std::move(config));
  const auto state = std::make_unique<RunState>(*platform);
  RunState& run = *state;
  StartUp(run);
  if (recorder != nullptr) platform->SetVideoMode(0x13);
  run.terrain.granularity = 30;
  SeedRandom(run.random, 7);
  GenerateLandscape(run.terrain, run.random);
  ClearScreen(gFramebuffer);
  RenderLandscape(run.terrain.heightmap, run.view, run.clipWindow);

  const int passes = static_cast<int>(keyCodes) + idlePasses;
  gAllocations = 0;
  gCounting = true;
  for (int i = 0; i < passes; ++i) ViewLoopPass(run);
  gCounting = false;
  return Passed{platform->NowMs(), run.paletteOffset};
}

TEST(ViewLoopAllocation, TheCountSeesAllocations) {
  gAllocations = 0;
  gCounting = true;
  auto* text = new std::string(100, 'x');
  gCounting = false;
  delete text;
  EXPECT_EQ(gAllocations, 2) << "the string and its characters";
}

TEST(ViewLoopAllocation, IdlePassesAllocateNothing) {
  // The only key comes after all the idle passes have run.
  const double endMs = RunPasses("{wait 3600000}u", 2000).endMs;
  EXPECT_EQ(gAllocations, 0);
  EXPECT_GT(endMs, 2000 * 14.0) << "every pass waited for a retrace";
}

TEST(ViewLoopAllocation, KeyPassesAllocateNothing) {
  // Every key that neither loads a file nor leaves the view, extended keys
  // included.  "2" plays until the next key arrives, then draws the rest of
  // the spiral in silence.
  const char* log = "view_loop_alloc_test.tones";
  const Passed passed = RunPasses(
      "uUnNhHkK90()+=-,.3rRcC{up}{left}{right}{ins}{f3}{f9}2{wait 1000}x{wait 3600000}u", 50, log);
  std::remove(log);
  EXPECT_EQ(gAllocations, 0);
  EXPECT_EQ(passed.paletteOffset, 2) << "+, = and F3 up, - down";
  EXPECT_GT(passed.endMs, 1000.0) << "the playback sounded until the key came";
}

TEST(ViewLoopAllocation, PassesRecordingAVideoAllocateNothing) {
  // The colours cycling (a new picture at every frame) and a playback's
  // notes, into a video.
  test::TempDir dir;
  std::string error;
  auto recorder = VideoRecorder::Create((dir / "run.webm").string(), RecordingFormat::WebM, error);
  ASSERT_NE(recorder, nullptr) << error;
  RunPasses("++2{wait 500}x{wait 3600000}u", 30, "", recorder.get());
  EXPECT_EQ(gAllocations, 0);
  ASSERT_TRUE(recorder->Finish(error)) << error;
  EXPECT_GT(test::DecodeVideo(dir / "run.webm", {}).frameMs.size(), 25u) << "the passes recorded";
}

}  // namespace
}  // namespace fl
