// What the text screen costs a back end: drawing the whole screen (after
// the text changed) and the cursor's cell alone (a blink).  At a prompt the
// cursor blinks about nine times a second, so its redraw has to be far
// below a millisecond to keep the window under 1% of a core.
#include <benchmark/benchmark.h>

#include <vector>

#include "pc/text_screen.h"

namespace {

struct Fixture {
  fl::TextScreen screen;
  std::vector<uint32_t> pixels;
  uint32_t colours[16];
  Fixture() {
    fl::TextScreenClear(screen);
    for (int i = 0; i < 24; ++i)
      fl::TextScreenWrite(screen, "Granularity(Negative val quits):30\r\n");
    fl::TextScreenWrite(screen, "Palette file name(Enter uses default = VOLCANO): LANDSCAP");
    const fl::Font& font = fl::BuiltInFont();
    pixels.resize(static_cast<size_t>(fl::TextScreenPixelWidth(font)) *
                  fl::TextScreenPixelHeight(font));
    for (uint32_t i = 0; i < 16; ++i) colours[i] = i * 0x111111u;
  }
};

void BM_TextScreenWhole(benchmark::State& state) {
  Fixture f;
  const fl::Font& font = fl::BuiltInFont();
  uint32_t frame = 0;
  for (auto _ : state) {
    fl::RenderTextScreen(f.screen, font, frame += 8, f.colours, f.pixels.data(),
                         static_cast<size_t>(fl::TextScreenPixelWidth(font)));
    benchmark::DoNotOptimize(f.pixels.data());
  }
}
BENCHMARK(BM_TextScreenWhole);

void BM_TextScreenCursorCell(benchmark::State& state) {
  Fixture f;
  const fl::Font& font = fl::BuiltInFont();
  uint32_t frame = 0;
  for (auto _ : state) {
    fl::RenderTextCell(f.screen, font, frame += 8, f.colours, f.pixels.data(),
                       static_cast<size_t>(fl::TextScreenPixelWidth(font)), f.screen.cursorRow,
                       f.screen.cursorColumn);
    benchmark::DoNotOptimize(f.pixels.data());
  }
}
BENCHMARK(BM_TextScreenCursorCell);

}  // namespace
