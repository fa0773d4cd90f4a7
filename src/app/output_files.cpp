#include "app/output_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace fl {

namespace {

constexpr unsigned kMaxNumber = 99999;

struct KindRule {
  const char* prefix;
  const char* extension;
  const char* secondExtension;  // a second file under the same number, or null
  bool inSnapFolder;            // else the current folder
  bool firstFreeName;           // else counted over the run
};

constexpr KindRule kRules[] = {
    {"screen", ".png", nullptr, true, false},     {"heightmap", ".png", nullptr, true, false},
    {"screenshot", ".png", nullptr, false, true}, {"landscape", ".stl", ".glb", true, false},
    {"landscape", ".stl", ".glb", false, true},   {"picture", ".png", nullptr, true, false},
    {"picture", ".png", nullptr, false, true},    {"recording", ".webm", nullptr, false, true},
};

static_assert(std::size(kRules) == kOutputKinds);

std::string Named(const std::string& snapDir, const KindRule& rule, unsigned number,
                  const char* extension) {
  char name[48];
  std::snprintf(name, sizeof name, "%s-%03u%s", rule.prefix, number, extension);
  if (!rule.inSnapFolder || snapDir.empty()) return name;
  std::string path = snapDir;
  if (path.back() != '/') path += '/';
  return path + name;
}

// Creates `path` empty unless it exists; errno tells why not.
bool Claim(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// The paths of the next number of `kind`: `second` only for a kind with two
// files.
bool NextPaths(OutputNumbers& numbers, const std::string& snapDir, OutputKind kind,
               std::string& first, std::string* second, std::string& error) {
  const auto index = static_cast<size_t>(kind);
  const KindRule& rule = kRules[index];
  if (!rule.firstFreeName) {
    const unsigned n = ++numbers.written[index];
    first = Named(snapDir, rule, n, rule.extension);
    if (second != nullptr) *second = Named(snapDir, rule, n, rule.secondExtension);
    return true;
  }
  for (unsigned n = 1; n <= kMaxNumber; ++n) {
    first = Named(snapDir, rule, n, rule.extension);
    if (!Claim(first)) {
      if (errno == EEXIST) continue;
      error = std::string("cannot save ") + rule.prefix + " " + first + ": " + std::strerror(errno);
      return false;
    }
    if (second == nullptr) return true;
    *second = Named(snapDir, rule, n, rule.secondExtension);
    if (Claim(*second)) return true;
    const int e = errno;
    unlink(first.c_str());
    if (e == EEXIST) continue;
    error = std::string("cannot save ") + rule.prefix + " " + *second + ": " + std::strerror(e);
    return false;
  }
  error = std::string("cannot save ") + rule.prefix + ": no free name left";
  return false;
}

}  // namespace

bool NextOutputPath(OutputNumbers& numbers, const std::string& snapDir, OutputKind kind,
                    std::string& path, std::string& error) {
  return NextPaths(numbers, snapDir, kind, path, nullptr, error);
}

bool NextOutputPaths(OutputNumbers& numbers, const std::string& snapDir, OutputKind kind,
                     OutputPaths& paths, std::string& error) {
  return NextPaths(numbers, snapDir, kind, paths.solid, &paths.model, error);
}

}  // namespace fl
