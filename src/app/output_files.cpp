#include "app/output_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/driver.h"

namespace fl {

namespace {

constexpr unsigned kMaxNumber = 99999;

struct KindRule {
  const char* prefix;
  const char* extension;
  bool inSnapFolder;   // else the current folder
  bool firstFreeName;  // else counted over the run
};

constexpr KindRule kRules[] = {
    {"screen", ".png", true, false},
    {"heightmap", ".png", true, false},
    {"screenshot", ".png", false, true},
};

unsigned gWritten[std::size(kRules)] = {};

std::string Named(const KindRule& rule, unsigned number) {
  char name[48];
  std::snprintf(name, sizeof name, "%s-%03u%s", rule.prefix, number, rule.extension);
  if (!rule.inSnapFolder || gSnapDir.empty()) return name;
  std::string path = gSnapDir;
  if (path.back() != '/') path += '/';
  return path + name;
}

}  // namespace

bool NextOutputPath(OutputKind kind, std::string& path, std::string& error) {
  const auto index = static_cast<size_t>(kind);
  const KindRule& rule = kRules[index];
  if (!rule.firstFreeName) {
    path = Named(rule, ++gWritten[index]);
    return true;
  }
  for (unsigned n = 1; n <= kMaxNumber; ++n) {
    path = Named(rule, n);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      close(fd);
      return true;
    }
    if (errno != EEXIST) {
      error = std::string("cannot save ") + rule.prefix + " " + path + ": " + std::strerror(errno);
      return false;
    }
  }
  error = std::string("cannot save ") + rule.prefix + ": no free name left";
  return false;
}

}  // namespace fl
