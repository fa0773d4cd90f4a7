/*
 * Composes a catalogue palette's path in a caller's fixed buffer and loads the file; compile-time
 * checks on the name lengths make sure each path fits.
 */
#include "app/catalogue.h"

#include <cstring>

namespace fl {

namespace {
constexpr size_t kMaxNameLength = 8;
constexpr bool NamesFit() {
  for (std::string_view name : kPaletteCatalogue)
    if (name.size() > kMaxNameLength) return false;
  return true;
}
static_assert(NamesFit(), "catalogue names have at most 8 characters");
}  // namespace

// The index is not checked here, so it must be in range. The result points into buffer and has no
// terminating NUL; index 18 gives MAPS\ROYAL.MAP, 5 + 5 + 4 = 14 characters.
std::string_view CataloguePath(int16_t index, CataloguePathBuffer& buffer) {
  constexpr std::string_view kFolder = "MAPS\\";
  constexpr std::string_view kExtension = ".MAP";
  static_assert(kFolder.size() + kMaxNameLength + kExtension.size() == kCataloguePathCapacity);
  const std::string_view name = kPaletteCatalogue[static_cast<size_t>(index)];
  size_t length = 0;
  for (std::string_view part : {kFolder, name, kExtension}) {
    std::memcpy(buffer.data() + length, part.data(), part.size());
    length += part.size();
  }
  return std::string_view(buffer.data(), length);
}

void SelectCataloguePalette(Palette& palette, int16_t index) {
  // Composed on the stack: this runs inside a view-loop pass.
  CataloguePathBuffer path;
  (void)LoadPalette(palette, CataloguePath(index, path), 256);
}

}  // namespace fl
