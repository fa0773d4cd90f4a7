#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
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
  struct stat st{};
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

std::FILE* OpenRegularFile(const std::string& path) {
  if (path.empty()) return nullptr;
  // Refuse before opening, so a device never even sees an open; the fstat
  // after the open is the check that counts.
  struct stat st{};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  // O_NONBLOCK: a FIFO swapped in meanwhile must not hang the open.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return nullptr;
  const int flags = fcntl(fd, F_GETFL);
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 ||
      fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    close(fd);
    return nullptr;
  }
  std::FILE* file = fdopen(fd, "r");
  if (file == nullptr) close(fd);
  return file;
}

std::string ExecutableDir() {
  char buffer[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer) return {};
  std::string path(buffer, static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

std::vector<std::string> DefaultDataSearchDirs() {
  std::vector<std::string> dirs;
#ifdef FL_DATADIR
  dirs.emplace_back(FL_DATADIR);
#endif
  if (std::string exeDir = ExecutableDir(); !exeDir.empty()) dirs.push_back(std::move(exeDir));
  return dirs;
}

void SetDataSearchDirs(std::vector<std::string> dirs) { gDataSearchDirs = std::move(dirs); }

std::string ResolveDosPath(std::string_view dosPath) {
  const DosPath path = SplitDosPath(dosPath);
  return ResolveParts(path.absolute ? "/" : "", path.parts);
}

std::FILE* OpenDosFile(std::string_view dosPath) {
  // A NUL would silently cut the host path short.
  if (dosPath.find('\0') != std::string_view::npos) return nullptr;
  const DosPath path = SplitDosPath(dosPath);
  if (std::FILE* file = OpenRegularFile(ResolveParts(path.absolute ? "/" : "", path.parts))) {
    return file;
  }
  // Palettes ship in the data folder, so the program works from any
  // current directory.
  if (path.absolute || path.parts.empty() || !EqualNoCase(path.parts.front(), "MAPS")) {
    return nullptr;
  }
  const std::vector<std::string> dirs = gDataSearchDirs ? *gDataSearchDirs : DefaultDataSearchDirs();
  for (const std::string& dir : dirs) {
    if (dir.empty()) continue;
    if (std::FILE* file = OpenRegularFile(ResolveParts(dir, path.parts))) return file;
  }
  return nullptr;
}

}  // namespace fl
