// The survey of views timed view by view (tests/support/survey_views.h):
// at each granularity every one of the 1,331 views is redrawn as "r" does
// it, from the row buffers the views before it leave in survey order, and
// its time is the best of a few repeats from those same row buffers.  Reported per granularity and kernel: the worst view,
// its angles, and the mean; then the worst of the roughest landscape over
// the worst of granularity 30.
//
//   taskset -c 3 build/bench --benchmark_filter=BM_Survey
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "gfx/screen.h"
#include "render/renderer.h"
#include "survey_run.h"
#include "survey_views.h"

namespace fl {
namespace {

// Each view is timed once in each of kPasses passes over the whole survey,
// from the row buffers the view before it left in the first, and keeps its
// best: a pass lasts seconds, so a slow spell of a shared machine spoils a
// view in one pass, not in all.
constexpr int kPasses = 5;

struct SurveyTimes {
  bool measured = false;
  double worstUs = 0, meanUs = 0;
  int worstView = 0;
};

// By kernel (best, baseline) and granularity.
SurveyTimes gTimes[2][survey::kGranularities.size()];

struct StartingRows {
  RowBuffer previous, current;
};

SurveyTimes TimeSurvey(int16_t granularity, RenderKernel kernel) {
  const auto run = survey::StartRun(granularity, kernel);
  std::vector<StartingRows> starts(survey::kViews);
  for (int i = 0; i < survey::kViews; ++i) {
    starts[i] = {run->view.previousRow, run->view.currentRow};
    survey::Redraw(*run, i);
  }
  std::vector<double> bestUs(survey::kViews, 1e300);
  for (int pass = 0; pass < kPasses; ++pass)
    for (int i = 0; i < survey::kViews; ++i) {
      run->view.previousRow = starts[i].previous;
      run->view.currentRow = starts[i].current;
      benchmark::ClobberMemory();
      const auto start = std::chrono::steady_clock::now();
      survey::Redraw(*run, i);
      benchmark::ClobberMemory();
      const auto end = std::chrono::steady_clock::now();
      bestUs[i] = std::min(bestUs[i], std::chrono::duration<double, std::micro>(end - start).count());
    }
  SurveyTimes times;
  double totalUs = 0;
  for (int i = 0; i < survey::kViews; ++i) {
    totalUs += bestUs[i];
    if (bestUs[i] > times.worstUs) times.worstUs = bestUs[i], times.worstView = i;
  }
  times.meanUs = totalUs / survey::kViews;
  times.measured = true;
  return times;
}

std::string Describe(int view) {
  const ViewAngles a = survey::View(view);
  const int u = view / (survey::kSteps * survey::kSteps), h = view / survey::kSteps % survey::kSteps,
            nine = view % survey::kSteps;
  char text[96];
  std::snprintf(text, sizeof text, "worst at %d,%d,%d (u %d, h %d, 9 %d)", a.aboutX, a.aboutY,
                a.aboutZ, 3 * u, 3 * h, 3 * nine);
  return text;
}

const SurveyTimes& Measure(int portable, size_t g) {
  SurveyTimes& times = gTimes[portable][g];
  if (!times.measured)
    times = TimeSurvey(survey::kGranularities[g],
                       portable ? RenderKernel::kBaseline : RenderKernel::kBest);
  return times;
}

void BM_Survey(benchmark::State& state) {
  const auto g = static_cast<size_t>(
      std::find(survey::kGranularities.begin(), survey::kGranularities.end(), state.range(0)) -
      survey::kGranularities.begin());
  const int portable = static_cast<int>(state.range(1));
  for (auto _ : state) {
    gTimes[portable][g].measured = false;
    Measure(portable, g);
  }
  const SurveyTimes& times = gTimes[portable][g];
  state.counters["worst_us"] = times.worstUs;
  state.counters["mean_us"] = times.meanUs;
  state.SetLabel(Describe(times.worstView));
}
BENCHMARK(BM_Survey)
    ->ArgNames({"granularity", "portable"})
    ->ArgsProduct({{survey::kGranularities.begin(), survey::kGranularities.end()}, {0, 1}})
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);

// The roughest landscape's worst view over granularity 30's, from the
// surveys above when they ran in this process.
void BM_SurveyRoughOverG30(benchmark::State& state) {
  constexpr size_t kG30 = 2, kRoughest = survey::kGranularities.size() - 1;
  static_assert(survey::kGranularities[kG30] == 30);
  const int portable = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Measure(portable, kG30);
    Measure(portable, kRoughest);
  }
  state.counters["g30_worst_us"] = gTimes[portable][kG30].worstUs;
  state.counters["g32767_worst_us"] = gTimes[portable][kRoughest].worstUs;
  state.counters["ratio"] = gTimes[portable][kRoughest].worstUs / gTimes[portable][kG30].worstUs;
}
BENCHMARK(BM_SurveyRoughOverG30)
    ->ArgName("portable")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace fl
