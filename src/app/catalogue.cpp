#include "app/catalogue.h"

#include <cstring>

#include "gfx/palette.h"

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

void SelectCataloguePalette(int16_t index) {
  constexpr std::string_view kFolder = "MAPS\\";
  constexpr std::string_view kExtension = ".MAP";
  // Composed on the stack: this runs inside a view-loop pass.
  char path[kFolder.size() + kMaxNameLength + kExtension.size()];
  const std::string_view name = kPaletteCatalogue[index];
  size_t length = 0;
  for (std::string_view part : {kFolder, name, kExtension}) {
    std::memcpy(path + length, part.data(), part.size());
    length += part.size();
  }
  (void)LoadPalette(std::string_view(path, length), 256);
}

}  // namespace fl
