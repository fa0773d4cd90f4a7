// The console font reader on arbitrary bytes: it either refuses them with a
// reason, or gives a font whose every code maps to a glyph it holds and whose
// bitmaps are exactly the glyphs' size, so drawing with it stays in bounds.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "pc/text_screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fl::Font font;
  std::string error;
  if (!fl::ReadPsfFont(std::span<const uint8_t>(data, size), font, error)) {
    if (error.empty() || !font.bitmaps.empty()) std::abort();
    return 0;
  }
  const size_t rowBytes = static_cast<size_t>((font.width + 7) / 8);
  if (font.width <= 0 || font.height <= 0 || font.glyphCount <= 0 ||
      font.bitmaps.size() !=
          static_cast<size_t>(font.glyphCount) * static_cast<size_t>(font.height) * rowBytes)
    std::abort();
  for (const uint16_t glyph : font.glyphOfCode)
    if (glyph >= font.glyphCount) std::abort();
  // Touch the last pixel of the glyph for 'A' (ASan checks the bounds).
  volatile bool pixel = fl::FontPixel(font, font.glyphOfCode[static_cast<uint8_t>('A')],
                                      font.width - 1, font.height - 1);
  (void)pixel;
  return 0;
}
