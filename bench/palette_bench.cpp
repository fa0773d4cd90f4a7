#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "files/dos_paths.h"
#include "gfx/palette.h"

namespace {

// Once per pass of the view loop: must stay far below a frame (14 ms).
void BM_RotatePalette(benchmark::State& state) {
  fl::Palette palette;
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<uint8_t>(i);
    palette[i] = {static_cast<uint8_t>(v & 63), static_cast<uint8_t>(v >> 2),
                  static_cast<uint8_t>(63 - (v & 63))};
  }
  for (auto _ : state) {
    fl::RotatePalette(palette, 1);
    benchmark::DoNotOptimize(palette);
  }
}
BENCHMARK(BM_RotatePalette);

// A catalogue step loads a whole file while the view runs.
void BM_LoadPalette(benchmark::State& state) {
  char path[] = "/tmp/fl_palette_bench_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) {
    state.SkipWithError("no temporary file");
    return;
  }
  close(fd);
  {
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < 256; ++i) out << i << ' ' << (255 - i) << ' ' << (i * 7 % 256) << "\r\n";
  }
  fl::Palette palette;
  bool ok = true;
  for (auto _ : state) ok = fl::LoadPalette(palette, path, 256) && ok;
  unlink(path);
  if (!ok) state.SkipWithError("load failed");
}
BENCHMARK(BM_LoadPalette);

}  // namespace
