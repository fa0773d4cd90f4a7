// What showing the screen costs a back end each picture: the screen's
// pixels scaled into the 4:3 area (platform/screen_presentation.h) at the
// sizes the window and the page meet most, the picture and the text screen.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/screen_presentation.h"

namespace {

// Arguments: drawable width, height, source width, height.
void BM_ScaleScreen(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const int sw = static_cast<int>(state.range(2)), sh = static_cast<int>(state.range(3));
  std::vector<uint32_t> source(static_cast<size_t>(sw) * static_cast<size_t>(sh));
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint32_t>(i * 2654435761u);
  const fl::PictureArea area = fl::ShownScreenArea(w, h, sw, sh, fl::Scaling::Sharp);
  fl::ScreenScaler scaler;
  fl::FitScaler(scaler, sw, sh, area.w, area.h, fl::Scaling::Sharp, sw == 720 ? 9 : 0);
  std::vector<uint32_t> out(static_cast<size_t>(area.w) * static_cast<size_t>(area.h));
  for (auto _ : state) {
    fl::ScaleScreen(scaler, source.data(), static_cast<size_t>(sw), out.data(),
                    static_cast<size_t>(area.w));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * area.w * area.h);
}
BENCHMARK(BM_ScaleScreen)
    ->Args({960, 720, 320, 200})
    ->Args({1366, 683, 320, 200})
    ->Args({1170, 879, 320, 200})
    ->Args({1920, 1080, 320, 200})
    ->Args({960, 720, 720, 400})
    ->Args({640, 480, 720, 400})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
