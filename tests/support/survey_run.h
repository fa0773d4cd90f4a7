// A run through the survey of views (survey_views.h) as the program would
// draw it: one landscape per granularity, the view state as at start-up,
// and every view redrawn ("r") in survey order, so that the row buffers
// each picture leaves take part in the next.  Shared by the benchmark that
// times the survey and the test that pins its pictures.
#pragma once

#include <cstdint>
#include <memory>

#include "gfx/screen.h"
#include "pc/random.h"
#include "render/renderer.h"
#include "render/view_state.h"
#include "survey_views.h"
#include "terrain/heightmap.h"

namespace fl::survey {

// Every granularity's landscape grows from this seed.
inline constexpr uint32_t kSeed = 1234;

struct Run {
  TerrainState terrain;
  ViewState view;
  ClipWindow clip{};
};

// A new landscape of `granularity` in `run`, the view as the program starts
// it.
inline void SetUpRun(Run& run, int16_t granularity, RenderKernel kernel = RenderKernel::kBest,
                     PaintOrder order = PaintOrder::kChosen) {
  InitGraphics(run.clip);
  run.view.projectionDistance = 100;
  run.view.eyePosition = Point3{0.0, 0.0, -100.0};
  run.view.kernel = kernel;
  run.view.paintOrder = order;
  run.terrain.granularity = granularity;
  RandomGenerator random;
  SeedRandom(random, kSeed);
  GenerateLandscape(run.terrain, random);
}
inline std::unique_ptr<Run> StartRun(int16_t granularity, RenderKernel kernel = RenderKernel::kBest,
                                     PaintOrder order = PaintOrder::kChosen) {
  auto run = std::make_unique<Run>();
  SetUpRun(*run, granularity, kernel, order);
  return run;
}

// "r" in view i: the screen cleared, then the whole picture.
inline void Redraw(Run& run, int i) {
  run.view.viewAngles = View(i);
  ClearScreen(gFramebuffer);
  RenderLandscape(run.terrain.heightmap, run.view, run.clip);
}

}  // namespace fl::survey
