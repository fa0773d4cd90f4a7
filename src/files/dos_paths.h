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

// Setting this environment variable (to anything but "" or "0") turns the
// data folders off: only MAPS in the current directory is searched.
constexpr const char* kNoDataDirsVariable = "FRACTAL_LANDSCAPE_NO_DATA_DIRS";

// The data folders of a program at `executable` (an absolute path; empty
// when unknown), in search order: share/fractal-landscape beside its bin
// folder, then `installedDataDir` (the configured prefix's), then the
// program's own folder (in the build tree, MAPS there leads to the source
// palettes).  No folder twice; none when `disabled`.
std::vector<std::string> DataSearchDirs(std::string_view executable,
                                        std::string_view installedDataDir, bool disabled);

// The same for this process: /proc/self/exe, the configured data folder and
// the environment variable above.
std::vector<std::string> DefaultDataSearchDirs();

// Replaces the data folders (tests; an empty list turns the search off).
void SetDataSearchDirs(std::vector<std::string> dirs);

// Where a DOS path led: every host path tried, in order, and what stood
// there.  `opened` is the first candidate that is a readable regular file.
struct DosFileLookup {
  enum class State { Missing, Folder, NotAFile, Unreadable, Readable };
  struct Candidate {
    std::string path;
    State state = State::Missing;
    int error = 0;  // errno of a failed open
  };
  std::vector<Candidate> candidates;
  std::vector<std::string> folders;  // the folders searched, as host paths
  int opened = -1;
};
DosFileLookup LookUpDosFile(std::string_view dosPath);

}  // namespace fl
