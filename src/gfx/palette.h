// The colours: the kept palette, the colour registers, loading a palette
// file (files/palette_file.h) into both, and the colour cycling.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace fl {

struct PaletteEntry {
  uint8_t r, g, b;  // 6-bit intensities, 0..63
};
using Palette = std::array<PaletteEntry, 256>;

void SetDacEntry(uint8_t index, uint8_t r, uint8_t g, uint8_t b);

// `palette` below is the run's kept palette: what was last written to the
// colour registers through this module.

// Reads `count` (1..256) entries of the palette file `name` (a DOS path) into
// `palette` and the colour registers: each entry that read without failure;
// the others keep their colours.  True only if the file opened and every
// number read without failure.  A file that cannot be opened changes
// nothing.
bool LoadPalette(Palette& palette, std::string_view name, int count);

// Entries 1..255 each take the colour `offset` places after them in the ring
// 1..255; entry 0 is not touched.  Written back to `palette` and the
// registers.
void RotatePalette(Palette& palette, int8_t offset);

}  // namespace fl
