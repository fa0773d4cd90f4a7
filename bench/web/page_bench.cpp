// What the page's speed measurement times (tests/web/bench.mjs): the calls
// that a new landscape and a redraw make in the view, exported for the
// page's JavaScript, which holds the clock (performance.now) around them.
// The linker exports every function marked used (emscripten's KEEPALIVE).
#include <cstdint>

#include "gfx/screen.h"
#include "pc/random.h"
#include "render/renderer.h"
#include "render/transform.h"
#include "terrain/heightmap.h"

extern "C" {

// Once, before the first measurement: what the driver's start-up does.
[[gnu::used]] void fl_bench_start() {
  fl::InitGraphics();
  fl::gProjectionDistance = 100;
  fl::BuildSineTable();
}

// A new landscape and its first picture, as a view's start makes them.
[[gnu::used]] void fl_bench_new_landscape(int granularity, uint32_t seed) {
  fl::gEyePosition = fl::Point3{0.0, 0.0, -100.0};
  fl::gViewAngles = fl::ViewAngles{0, 0, 0};
  fl::gGranularity = static_cast<int16_t>(granularity);
  fl::SeedRandom(seed);
  fl::GenerateLandscape();
  fl::ClearScreen(fl::gFramebuffer);
  fl::RenderLandscape();
}

// The "r" key: clear and draw the current landscape, turned by `turns` steps
// of 11 degrees about the vertical axis.
[[gnu::used]] void fl_bench_redraw(int turns) {
  fl::gViewAngles.aboutY = static_cast<int16_t>((turns * 11) % 360);
  fl::ClearScreen(fl::gFramebuffer);
  fl::RenderLandscape();
}

// A checksum of the screen, so that the work cannot be skipped and a run can
// be told from another.
[[gnu::used]] uint32_t fl_bench_screen_sum() {
  uint32_t sum = 0;
  for (int i = 0; i < fl::kFramebufferSize; ++i) sum = sum * 31u + fl::DisplayMemory[i];
  return sum;
}
}
