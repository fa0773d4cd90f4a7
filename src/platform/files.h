// Files named with DOS paths: "MAPS\VOLCANO.MAP", relative to the current
// directory, "\" between the parts.  Where the exact name does not exist,
// each part is matched without regard to case, as DOS did.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace fl {

// The host path a DOS path resolves to (the exact name when nothing matches).
std::string ResolveDosPath(std::string_view dosPath);

// Opens a regular file for reading.  Directories, FIFOs, devices and anything
// else that is not a regular file fail at once, without blocking.  nullptr on
// failure.
std::FILE* OpenDosFile(std::string_view dosPath);

}  // namespace fl
