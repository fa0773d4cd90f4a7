// The palette reader on arbitrary bytes: it must neither crash nor leave a
// colour register that disagrees with the kept palette.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "gfx/palette.h"
#include "platform/platform.h"

namespace {

// Not a 6-bit intensity, so no load can write it: marks entries left alone.
constexpr uint8_t kUntouched = 0xEE;

[[noreturn]] void Fail(const char* what, int index) {
  std::fprintf(stderr, "palette_fuzz: %s (entry %d)\n", what, index);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace fl;
  Palette palette;
  for (int i = 0; i < 256; ++i) {
    palette[i] = {kUntouched, kUntouched, kUntouched};
    ColourRegisters[i] = {kUntouched, kUntouched, kUntouched};
  }
  // Read mode never writes to the buffer; its size, not a NUL, ends the data.
  static uint8_t empty[1];
  std::FILE* file = fmemopen(size > 0 ? const_cast<uint8_t*>(data) : empty, size, "r");
  if (file == nullptr) Fail("fmemopen failed", -1);
  const bool ok = LoadPaletteFromStream(palette, file, 256);
  std::fclose(file);

  bool allWritten = true;
  for (int i = 0; i < 256; ++i) {
    const PaletteEntry& p = palette[i];
    const DacRegister& r = ColourRegisters[i];
    if (p.r != r.r || p.g != r.g || p.b != r.b) Fail("register differs from the kept palette", i);
    const bool untouched = p.r == kUntouched && p.g == kUntouched && p.b == kUntouched;
    if (untouched) {
      allWritten = false;
      continue;
    }
    if (p.r > 63 || p.g > 63 || p.b > 63) Fail("intensity outside 0..63", i);
  }
  // Without a read error, an entry is left alone exactly when one of its
  // numbers failed, and that is what a false result reports.
  if (ok != allWritten)
    Fail(ok ? "true although an entry was not written" : "false with every entry written", -1);
  return 0;
}
