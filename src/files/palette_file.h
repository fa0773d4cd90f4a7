// Palette files: text, one entry a line, its red, green and blue as numbers
// of the dialogue's grammar (console/number.h), 0..255, the rest of the line
// ignored.  Lines end in CR LF (an LF alone ends none); Ctrl+Z ends the data.
#pragma once

#include <array>
#include <cstdio>
#include <optional>
#include <string_view>

#include "pc/display.h"

namespace fl {

// The entries of one read, index for index, in the colour registers' 6-bit
// intensities (each number divided by 4).  An entry with a number that
// failed to read has none, and so has every entry after a read error and
// every entry at or past the count asked for.  A file that ends early gives
// black for the entries after its end.
using PaletteFileEntries = std::array<std::optional<DacRegister>, 256>;

// Reads the first `count` (clamped to 0..256) entries of the palette file
// `name` (a DOS path).  True only if the file opened and every number read
// without failure.  A file that cannot be opened gives no entry.
bool ReadPaletteFile(std::string_view name, int count, PaletteFileEntries& entries);

// The same, from a file already open for reading; the caller closes it.
bool ReadPaletteStream(std::FILE* file, int count, PaletteFileEntries& entries);

}  // namespace fl
