// What a user is told when the palette typed in the dialogue cannot be read.
#pragma once

#include <string>
#include <string_view>

namespace fl {

// One line without its line end: the file, where it was looked for and why
// it was refused (not found, a folder, unreadable, not a palette); when it
// was not found at all, also the names of the catalogue.  Looks at the file
// system again, so call it right after the load failed.
std::string PaletteFailureMessage(std::string_view dosPath);

// The same for the dialogue's own screen, to be word-wrapped there: when the
// palette `typedName` was not found at all, that and the names of the
// palettes in the folders searched (the folders stay on standard error);
// otherwise the reason as above.
std::string PaletteFailureBrief(std::string_view typedName, std::string_view dosPath);

// The name of the palette file that `dosPath` opens, as it is spelt on disk
// and without its ".MAP" ("MAPS\\topo.MAP" finding MAPS/TOPO.MAP gives
// "TOPO"); empty when nothing opens.
std::string FoundPaletteName(std::string_view dosPath);

}  // namespace fl
