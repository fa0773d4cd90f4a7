// The text that names a view so it can be opened again: the desktop's
// --view and the page's address,
//   seed=11&g=30&palette=VOLCANO&view=33,0,11&cycle=2&shift=40
// Names may come in any order; seed and g are required, palette (the
// dialogue's answer, percent-encoded), view (the three angles about x, y and
// z, 0..359), cycle (the colour-cycling speed) and shift (the places the
// colours have turned since the palette was loaded, 0..254, so that cycled
// colours come back as they were shown) default to VOLCANO, 0,0,0, 0 and 0.
// Anything before a "?" is passed over, so a whole address will do.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace fl {

struct ViewLink {
  uint32_t seed = 0;
  int16_t granularity = 0;  // 0..32767: a negative answer would quit
  std::string palette = "VOLCANO";
  std::array<int16_t, 3> angles{};  // about x, y, z
  int8_t cycle = 0;
  uint8_t shift = 0;  // 0..254
};

// False, with a message naming the part refused, for anything else.
bool ParseViewLink(std::string_view text, ViewLink& link, std::string& error);

// Every name, in the order above, shift only when not 0; parsing it gives
// `link` back.
std::string FormatViewLink(const ViewLink& link);

}  // namespace fl
