// Files named with DOS paths: "MAPS\VOLCANO.MAP", relative to the current
// directory, "\" between the parts.  Where the exact name does not exist,
// each part is matched without regard to case, as DOS did.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace fl {

// The host path a DOS path resolves to (the exact name when nothing matches).
// "\" and "/" both separate parts; a leading one makes the path absolute;
// empty parts are dropped.  Case folding is ASCII only: other bytes and
// blanks must match exactly.  When several entries match a part, the one
// first in byte order wins.
std::string ResolveDosPath(std::string_view dosPath);

// Opens a regular file for reading.  Directories, FIFOs, devices and anything
// else that is not a regular file fail at once, without blocking.  nullptr on
// failure.  A relative path whose first part is MAPS (any case) that cannot
// be opened below the current directory is tried below each data folder in
// turn.
std::FILE* OpenDosFile(std::string_view dosPath);

// The data folders, in search order: the installed data folder, then the
// folder of the running program.
std::vector<std::string> DefaultDataSearchDirs();

// Replaces the data folders (tests; an empty list turns the search off).
void SetDataSearchDirs(std::vector<std::string> dirs);

}  // namespace fl
