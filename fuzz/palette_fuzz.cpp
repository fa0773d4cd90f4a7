// The palette file reader on arbitrary bytes: it must neither crash nor give
// an intensity the colour registers cannot hold, and its result must say
// whether every entry read.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "files/palette_file.h"

namespace {

[[noreturn]] void Fail(const char* what, int index) {
  std::fprintf(stderr, "palette_fuzz: %s (entry %d)\n", what, index);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace fl;
  // Read mode never writes to the buffer; its size, not a NUL, ends the data.
  static uint8_t empty[1];
  std::FILE* file = fmemopen(size > 0 ? const_cast<uint8_t*>(data) : empty, size, "r");
  if (file == nullptr) Fail("fmemopen failed", -1);
  PaletteFileEntries entries;
  const bool ok = ReadPaletteStream(file, 256, entries);
  std::fclose(file);

  bool allRead = true;
  for (int i = 0; i < 256; ++i) {
    const auto& e = entries[static_cast<size_t>(i)];
    if (!e) {
      allRead = false;
      continue;
    }
    if (e->r > 63 || e->g > 63 || e->b > 63) Fail("intensity outside 0..63", i);
  }
  // Memory has no read error: an entry is missing exactly when one of its
  // numbers failed, and that is what a false result reports.
  if (ok != allRead)
    Fail(ok ? "true although an entry is missing" : "false with every entry read", -1);
  return 0;
}
