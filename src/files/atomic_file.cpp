/*
 * Fills a temporary file through a stdio stream, closes it and renames it over the target; a
 * failed step after creation removes the temporary file. The in-memory form passes a lambda to the
 * general one, so both share one path.
 */
#include "files/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace fl {

bool WriteFileAtomically(const std::string& path, const ContentsWriter& write, std::string& error) {
  static unsigned serial = 0;
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    // The process id keeps concurrent processes apart and the serial separates writes within one.
    // With O_EXCL a leftover name gives EEXIST, and the next serial is tried.
    temp = path + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    const int e = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    error = "cannot create " + path + ": " + std::strerror(e);
    return false;
  }
  std::string reason;
  bool ok = write(file, reason);
  // Buffered bytes may fail only at this flush, so the rename waits for it. An earlier reason is
  // kept.
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    reason = std::strerror(errno ? errno : EIO);
  }
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    reason = std::strerror(errno);
  }
  if (!ok) {
    ::unlink(temp.c_str());
    error = "cannot write " + path + ": " + reason;
  }
  return ok;
}

bool WriteBytesAtomically(const std::string& path, std::span<const uint8_t> bytes,
                          std::string& error) {
  return WriteFileAtomically(
      path,
      [bytes](std::FILE* file, std::string& reason) {
        if (std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size()) return true;
        reason = std::strerror(errno ? errno : EIO);
        return false;
      },
      error);
}

}  // namespace fl
