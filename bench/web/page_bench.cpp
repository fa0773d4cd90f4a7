// What the page's speed measurement times (tests/web/bench.mjs): the calls
// that a new landscape and a redraw make in the view, exported for the
// page's JavaScript, which holds the clock (performance.now) around them.
// The linker exports every function marked used (emscripten's KEEPALIVE).
#include <cstdint>
#include <memory>

#include "app/driver.h"
#include "app/run_state.h"
#include "gfx/screen.h"
#include "pc/random.h"
#include "platform/headless.h"
#include "render/renderer.h"
#include "terrain/heightmap.h"

namespace {

// The measurement's own run, apart from the program's, on a machine of its
// own that it never asks for anything.
fl::RunState& Measured() {
  static const std::unique_ptr<fl::Platform> machine =
      fl::CreateHeadlessPlatform(fl::PlatformConfig{});
  static const auto run = std::make_unique<fl::RunState>(*machine);
  return *run;
}

void Redraw(fl::RunState& run) {
  fl::ClearScreen(fl::gFramebuffer);
  fl::RenderLandscape(run.terrain.heightmap, run.view, run.clipWindow);
}

}  // namespace

extern "C" {

// Once, before the first measurement: what the driver's start-up does.
[[gnu::used]] void fl_bench_start() { fl::StartUp(Measured()); }

// A new landscape and its first picture, as a view's start makes them.
[[gnu::used]] void fl_bench_new_landscape(int granularity, uint32_t seed) {
  fl::RunState& run = Measured();
  run.view.eyePosition = fl::Point3{0.0, 0.0, -100.0};
  run.view.viewAngles = fl::ViewAngles{0, 0, 0};
  run.terrain.granularity = static_cast<int16_t>(granularity);
  fl::SeedRandom(run.random, seed);
  fl::GenerateLandscape(run.terrain, run.random);
  Redraw(run);
}

// The "r" key: clear and draw the current landscape, turned by `turns` steps
// of 11 degrees about the vertical axis.
[[gnu::used]] void fl_bench_redraw(int turns) {
  fl::RunState& run = Measured();
  run.view.viewAngles.aboutY = static_cast<int16_t>((turns * 11) % 360);
  Redraw(run);
}

// The same, turned to any view: about the horizontal axis, the vertical
// one and the line of sight, in degrees (0..359).
[[gnu::used]] void fl_bench_view(int aboutX, int aboutY, int aboutZ) {
  fl::RunState& run = Measured();
  run.view.viewAngles = fl::ViewAngles{static_cast<int16_t>(aboutX), static_cast<int16_t>(aboutY),
                                       static_cast<int16_t>(aboutZ)};
  Redraw(run);
}

// A checksum of the screen, so that the work cannot be skipped and a run can
// be told from another.
[[gnu::used]] uint32_t fl_bench_screen_sum() {
  uint32_t sum = 0;
  for (int i = 0; i < fl::kFramebufferSize; ++i) sum = sum * 31u + fl::DisplayMemory[i];
  return sum;
}
}
