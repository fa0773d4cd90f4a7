// The built-in list of palettes that "[" and "]" step through.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "gfx/palette.h"

namespace fl {

constexpr int kCatalogueSize = 23;

// File names without folder and extension, in stepping order.
inline constexpr std::array<std::string_view, kCatalogueSize> kPaletteCatalogue{
    "ALTERN",   "ATOMIC",   "BLUES",   "CHROMA", "DEFAULT", "FIRESTRM", "GAMMA1",   "GAMMA2",
    "GLASSES1", "GLASSES2", "GOODEGA", "GREEN",  "GREY",    "GRID",     "HEADACHE", "LANDSCAP",
    "NEON",     "PLASMA",   "ROYAL",   "TOPO",   "VOLCANO", "KOR-GOR",  "KRASIVO",
};

// The place of `name` in the catalogue; kCatalogueSize when it is not there.
constexpr int16_t CatalogueIndexOf(std::string_view name) {
  for (size_t i = 0; i < kPaletteCatalogue.size(); ++i)
    if (kPaletteCatalogue[i] == name) return static_cast<int16_t>(i);
  return kCatalogueSize;
}

// Where "]" and "[" start from: ROYAL, so the first "]" gives TOPO.
inline constexpr int16_t kFirstCatalogueIndex = CatalogueIndexOf("ROYAL");
static_assert(kFirstCatalogueIndex == 18);

// "MAPS\<name>.MAP" of entry `index` (0..22), composed in `buffer`.
constexpr size_t kCataloguePathCapacity = 17;
using CataloguePathBuffer = std::array<char, kCataloguePathCapacity>;
std::string_view CataloguePath(int16_t index, CataloguePathBuffer& buffer);

// Loads MAPS\<name>.MAP of entry `index` (0..22) into `palette`.  A file that
// fails to load leaves the colours as they were; the view goes on either way.
void SelectCataloguePalette(Palette& palette, int16_t index);

}  // namespace fl
