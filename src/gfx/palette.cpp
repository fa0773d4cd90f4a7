/*
 * Keeps the palette array and the colour registers in step: loading and cycling write each changed
 * entry to both, the registers through SetDacEntry, which masks to six bits.
 */
#include "gfx/palette.h"

#include <optional>

#include "files/palette_file.h"
#include "pc/display.h"

namespace fl {

void SetDacEntry(uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
  // The DAC keeps six bits of each intensity.
  DacRegister& reg = ColourRegisters[index];
  reg.r = r & 0x3F;
  reg.g = g & 0x3F;
  reg.b = b & 0x3F;
}

bool LoadPalette(Palette& palette, std::string_view name, int count) {
  PaletteFileEntries entries;
  const bool ok = ReadPaletteFile(name, count, entries);
  for (int i = 0; i < 256; ++i) {
    const std::optional<DacRegister>& read = entries[static_cast<size_t>(i)];
    if (!read) continue;
    palette[i] = PaletteEntry{read->r, read->g, read->b};
    SetDacEntry(static_cast<uint8_t>(i), read->r, read->g, read->b);
  }
  return ok;
}

void RotatePalette(Palette& palette, int8_t offset) {
  // Read from a copy, since the loop overwrites entries that later ones still take.
  const Palette copy = palette;
  // With offset 1, entry 255 takes (255 + 254 + 1) % 255 + 1 = 1, wrapping past 0.
  for (int i = 1; i <= 255; ++i) {
    // At least 127, so the remainder is never negative.
    const int j = ((i + 254 + offset) % 255) + 1;
    palette[i] = copy[j];
    SetDacEntry(static_cast<uint8_t>(i), copy[j].r, copy[j].g, copy[j].b);
  }
}

}  // namespace fl
