#include "files/dos_paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <utility>

namespace fl {

namespace {

std::optional<std::vector<std::string>> gDataSearchDirs;

struct DosPath {
  bool absolute = false;
  std::vector<std::string> parts;
};

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

DosPath SplitDosPath(std::string_view path) {
  DosPath result;
  result.absolute = !path.empty() && IsSeparator(path.front());
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    if (end > start) result.parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return result;
}

char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return FoldAscii(x) == FoldAscii(y);
         });
}

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// The entry of `dir` that `part` names: the exact name when it exists, else
// the first case-insensitive match in byte order, else `part` as it stands.
std::string MatchPart(const std::string& dir, const std::string& part) {
  struct stat st {};
  if (part == "." || part == ".." || lstat(Join(dir, part).c_str(), &st) == 0) return part;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return part;
  std::optional<std::string> best;
  while (const dirent* entry = readdir(d)) {
    std::string_view name = entry->d_name;
    if (EqualNoCase(name, part) && (!best || name < *best)) best = std::string(name);
  }
  closedir(d);
  return best ? *best : part;
}

std::string ResolveParts(std::string dir, const std::vector<std::string>& parts) {
  std::string path = std::move(dir);
  for (const std::string& part : parts) path = Join(path, MatchPart(path, part));
  return path;
}

struct Opened {
  std::FILE* file = nullptr;
  DosFileLookup::State state = DosFileLookup::State::Missing;
  int error = 0;
};

Opened OpenRegularFile(const std::string& path) {
  using State = DosFileLookup::State;
  Opened result;
  if (path.empty()) return result;
  // Refuse before opening, so a device never even sees an open; the fstat
  // after the open is the check that counts.
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    result.state = errno == ENOENT || errno == ENOTDIR ? State::Missing : State::Unreadable;
    result.error = errno;
    return result;
  }
  if (S_ISDIR(st.st_mode)) {
    result.state = State::Folder;
    return result;
  }
  if (!S_ISREG(st.st_mode)) {
    result.state = State::NotAFile;
    return result;
  }
  result.state = State::Unreadable;
  // O_NONBLOCK: a FIFO swapped in meanwhile must not hang the open.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    result.error = errno;
    return result;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 ||
      fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    close(fd);
    result.state = State::NotAFile;
    return result;
  }
  result.file = fdopen(fd, "r");
  if (result.file == nullptr) {
    result.error = errno;
    close(fd);
    return result;
  }
  result.state = State::Readable;
  return result;
}

std::string ExecutablePath() {
  char buffer[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer) return {};
  return std::string(buffer, static_cast<size_t>(n));
}

bool DataDirsSwitchedOff() {
  const char* value = std::getenv(kNoDataDirsVariable);
  return value != nullptr && *value != '\0' && std::string_view(value) != "0";
}

// The folder the MAPS of a data folder is in, as a host path for messages.
std::string MapsFolder(const std::string& dir, const std::vector<std::string>& parts) {
  return ResolveParts(dir, {parts.front()});
}

}  // namespace

std::vector<std::string> DataSearchDirs(std::string_view executable,
                                        std::string_view installedDataDir, bool disabled) {
  std::vector<std::string> dirs;
  if (disabled) return dirs;
  auto add = [&dirs](std::string dir) {
    if (!dir.empty() && std::find(dirs.begin(), dirs.end(), dir) == dirs.end())
      dirs.push_back(std::move(dir));
  };
  namespace fs = std::filesystem;
  const fs::path exeDir = executable.empty() ? fs::path() : fs::path(executable).parent_path();
  // An install is relocatable: bin/ and share/ move together, whatever
  // prefix or DESTDIR it was put under.
  if (!exeDir.empty())
    add((exeDir.parent_path() / "share" / "fractal-landscape").lexically_normal().string());
  add(std::string(installedDataDir));
  if (!exeDir.empty()) add(exeDir.string());
  return dirs;
}

std::vector<std::string> DefaultDataSearchDirs() {
#ifdef FL_DATADIR
  const std::string_view installed = FL_DATADIR;
#else
  const std::string_view installed;
#endif
  return DataSearchDirs(ExecutablePath(), installed, DataDirsSwitchedOff());
}

void SetDataSearchDirs(std::vector<std::string> dirs) { gDataSearchDirs = std::move(dirs); }

std::string ResolveDosPath(std::string_view dosPath) {
  const DosPath path = SplitDosPath(dosPath);
  return ResolveParts(path.absolute ? "/" : "", path.parts);
}

namespace {

// Every candidate up to the first that opens; that one's file, if any.
std::FILE* LookUp(std::string_view dosPath, DosFileLookup& lookup) {
  // A NUL would silently cut the host path short.
  if (dosPath.find('\0') != std::string_view::npos) return nullptr;
  const DosPath path = SplitDosPath(dosPath);
  std::vector<std::string> bases{path.absolute ? "/" : ""};
  // Palettes ship in the data folder, so the program works from any
  // current directory.
  if (!path.absolute && !path.parts.empty() && EqualNoCase(path.parts.front(), "MAPS")) {
    const std::vector<std::string> dirs =
        gDataSearchDirs ? *gDataSearchDirs : DefaultDataSearchDirs();
    for (const std::string& dir : dirs)
      if (!dir.empty()) bases.push_back(dir);
  }
  for (const std::string& base : bases) {
    if (path.parts.size() > 1) lookup.folders.push_back(MapsFolder(base, path.parts));
    DosFileLookup::Candidate candidate;
    candidate.path = ResolveParts(base, path.parts);
    const Opened opened = OpenRegularFile(candidate.path);
    candidate.state = opened.state;
    candidate.error = opened.error;
    lookup.candidates.push_back(std::move(candidate));
    if (opened.file != nullptr) {
      lookup.opened = static_cast<int>(lookup.candidates.size()) - 1;
      return opened.file;
    }
  }
  return nullptr;
}

}  // namespace

std::FILE* OpenDosFile(std::string_view dosPath) {
  DosFileLookup lookup;
  return LookUp(dosPath, lookup);
}

DosFileLookup LookUpDosFile(std::string_view dosPath) {
  DosFileLookup lookup;
  if (std::FILE* file = LookUp(dosPath, lookup)) std::fclose(file);
  return lookup;
}

}  // namespace fl
