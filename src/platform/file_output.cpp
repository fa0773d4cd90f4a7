/*
 * Creates a temporary file with an exclusive open, loops until write has taken the whole span,
 * then closes it and renames it over the target, so a failure before the rename leaves an existing
 * target's contents as they were.
 */
#include "platform/file_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace fl {

bool WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
  static unsigned serial = 0;
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    // `serial` moves on with each attempt, so a name already taken (EEXIST) is passed over;
    // another errno ends the tries at once.
    temp = path + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  int failure = 0;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      failure = errno;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // close can report a write error that write did not; an earlier failure keeps its own errno.
  if (::close(fd) != 0 && failure == 0) failure = errno ? errno : EIO;
  if (failure == 0 && std::rename(temp.c_str(), path.c_str()) != 0) failure = errno;
  if (failure != 0) {
    ::unlink(temp.c_str());
    error = "cannot write " + path + ": " + std::strerror(failure);
    return false;
  }
  return true;
}

}  // namespace fl
