// The survey of views timed view by view (tests/support/survey_views.h):
// at each granularity every one of the 1,331 views is redrawn as "r" does
// it, in survey order, and its time is the best of a few repeats from the
// same row buffers.  Reported per granularity and kernel: the worst view,
// its angles, and the mean; then the worst of the roughest landscape over
// the worst of granularity 30.
//
//   taskset -c 3 build/bench --benchmark_filter=BM_Survey
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "gfx/screen.h"
#include "render/renderer.h"
#include "survey_run.h"
#include "survey_views.h"

namespace fl {
namespace {

constexpr int kRepeats = 5;

struct SurveyTimes {
  bool measured = false;
  double worstUs = 0, meanUs = 0;
  int worstView = 0;
};

// By kernel (best, baseline) and granularity.
SurveyTimes gTimes[2][survey::kGranularities.size()];

SurveyTimes TimeSurvey(int16_t granularity, RenderKernel kernel) {
  const auto run = survey::StartRun(granularity, kernel);
  SurveyTimes times;
  double totalUs = 0;
  for (int i = 0; i < survey::kViews; ++i) {
    const RowBuffer previous = run->view.previousRow, current = run->view.currentRow;
    double bestUs = 1e300;
    for (int r = 0; r < kRepeats; ++r) {
      run->view.previousRow = previous;
      run->view.currentRow = current;
      benchmark::ClobberMemory();
      const auto start = std::chrono::steady_clock::now();
      survey::Redraw(*run, i);
      benchmark::ClobberMemory();
      const auto end = std::chrono::steady_clock::now();
      bestUs = std::min(bestUs, std::chrono::duration<double, std::micro>(end - start).count());
    }
    totalUs += bestUs;
    if (bestUs > times.worstUs) times.worstUs = bestUs, times.worstView = i;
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
