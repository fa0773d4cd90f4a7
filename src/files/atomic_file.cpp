/*
 * Resolves an output name through its symbolic links, creates a uniquely named temporary file
 * beside the result, and renames it over the target once writing has succeeded. AtomicFile carries
 * the state between calls: Create must come before Commit, and the destructor's Discard cleans up
 * whatever was not committed. The two whole-file writers at the end run that sequence for a
 * callback or a block of memory. The problem checks ask beforehand, with the same link resolution
 * or a throwaway probe file, whether writing could work.
 */
#include "files/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fl {

namespace {

// As the kernel's own limit on a chain of links.
constexpr int kMostLinks = 40;

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a file";
}

// "maps/a.map" gives "maps", "/a.map" gives "/", and a bare "a.map" gives ".", so the result can
// always be joined with a name.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

std::string UnwrittenMessage(const std::string& path, const std::string& reason) {
  namespace fs = std::filesystem;
  const fs::path named(path);
  std::string folder = "the current folder";
  std::error_code ec;
  const fs::path full = fs::absolute(named, ec);
  // Only the text is tidied, links are not followed: "../x/a.png" named from /home/u reports the
  // folder /home/x.
  if (!ec) folder = full.lexically_normal().parent_path().string();
  return "cannot write " + named.filename().string() + " in " + folder + ": " + reason;
}

bool OutputTarget(const std::string& path, std::string& target, std::string& reason) {
  std::string at = path;
  // Forty links ending in a file pass, the file being looked at in the round where links is 40; a
  // forty-first link ends the loop with ELOOP.
  for (int links = 0; links <= kMostLinks; ++links) {
    struct stat st {};
    // Whatever keeps it from being looked at keeps it from being created
    // too, and the creation names the reason.
    if (lstat(at.c_str(), &st) != 0 || S_ISREG(st.st_mode)) {
      target = at;
      return true;
    }
    if (!S_ISLNK(st.st_mode)) {
      reason = at == path
                   ? std::string("it is ") + KindOf(st.st_mode) + ", not a regular file"
                   : "it links to " + at + ", " + KindOf(st.st_mode) + ", not a regular file";
      return false;
    }
    // Some links report a size of 0, which gives a buffer of 256 bytes. readlink adds no
    // terminator, so the resize below cuts the string to what was read.
    std::string next(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = readlink(at.c_str(), next.data(), next.size());
    if (n < 0) {
      reason = std::strerror(errno);
      return false;
    }
    next.resize(static_cast<size_t>(n));
    // A relative link counts from the folder of the link itself: /a/b/link holding "../c" becomes
    // /a/b/../c.
    at = next.front() == '/' ? next : FolderOf(at) + "/" + next;
  }
  reason = std::strerror(ELOOP);
  return false;
}

namespace {

// FolderProblem's reasons; `written` false when the folder is there but
// takes no file.
std::string FolderReason(const std::string& dir, bool& written) {
  written = true;
  if (dir.empty()) return "no folder named";
  struct stat st {};
  if (stat(dir.c_str(), &st) != 0) return std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return "not a folder";
  // Permission bits do not tell (root, read-only mounts, ACLs): try it.
  std::string probe = dir;
  if (probe.back() != '/') probe += '/';
  probe += ".fractal-landscape-XXXXXX";
  // mkstemp replaces the six X in place, so probe then holds the real name that unlink needs.
  const int fd = mkstemp(probe.data());
  if (fd < 0) {
    written = false;
    return std::strerror(errno);
  }
  close(fd);
  unlink(probe.c_str());
  return {};
}

}  // namespace

std::string FolderProblem(const std::string& dir) {
  bool written = true;
  const std::string reason = FolderReason(dir, written);
  return written ? reason : "cannot be written: " + reason;
}

std::string OutputProblem(const std::string& path) {
  std::string target, reason;
  if (!OutputTarget(path, target, reason)) return reason;
  bool written = true;
  // The flag is dropped because this reason follows "cannot write" in the final message;
  // FolderProblem's stands alone and adds its own prefix.
  return FolderReason(FolderOf(target), written);
}

bool AtomicFile::Create(const std::string& path, std::string& error) {
  Discard();
  path_ = path;
  std::string reason;
  if (!OutputTarget(path, target_, reason)) {
    error = UnwrittenMessage(path, reason);
    return false;
  }
  // Several files may be written at once (a tune beside a picture).
  static std::atomic<unsigned> serial{0};
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    temp_ = target_ + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
    // O_EXCL refuses a name that already exists, such as a leftover file, and the loop then tries
    // the next serial number; any other error ends it.
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    error = UnwrittenMessage(path, std::strerror(errno));
    return false;
  }
  pending_ = true;
  // A file that is replaced keeps who may read it.
  struct stat st {};
  if (stat(target_.c_str(), &st) == 0) (void)fchmod(fd_, st.st_mode & 07777);
  return true;
}

bool AtomicFile::Commit(std::string& error) {
  if (!pending_) {
    error = UnwrittenMessage(path_, "it was not created");
    return false;
  }
  int failure = 0;
  // Release clears fd_ before the result is known, so the Discard below cannot close the same
  // number twice.
  if (fd_ >= 0 && ::close(Release()) != 0) failure = errno;
  if (failure == 0 && std::rename(temp_.c_str(), target_.c_str()) != 0) failure = errno;
  if (failure != 0) {
    Discard();
    error = UnwrittenMessage(path_, std::strerror(failure));
    return false;
  }
  pending_ = false;
  return true;
}

void AtomicFile::Discard() {
  if (fd_ >= 0) ::close(Release());
  // pending_ outlives Release, so the temporary file is removed even when a stream took over the
  // descriptor.
  if (pending_) ::unlink(temp_.c_str());
  pending_ = false;
}

bool WriteFileAtomically(const std::string& path, const ContentsWriter& write, std::string& error) {
  AtomicFile out;
  if (!out.Create(path, error)) return false;
  std::FILE* file = ::fdopen(out.descriptor(), "wb");
  if (file == nullptr) {
    error = UnwrittenMessage(path, std::strerror(errno));
    return false;
  }
  out.Release();  // the stream's now
  std::string reason;
  bool ok = write(file, reason);
  // Buffered bytes may reach the disk only here, so a full disk can first show now. The stream is
  // closed even after a failed write, whose own reason is kept.
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    reason = std::strerror(errno ? errno : EIO);
  }
  if (!ok) {
    error = UnwrittenMessage(path, reason);
    return false;
  }
  return out.Commit(error);
}

bool WriteBytesAtomically(const std::string& path, std::span<const uint8_t> bytes,
                          std::string& error) {
  return WriteFileAtomically(
      path,
      [bytes](std::FILE* file, std::string& reason) {
        // An empty span writes 0 of 0 bytes and succeeds, leaving an empty file.
        if (std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size()) return true;
        reason = std::strerror(errno ? errno : EIO);
        return false;
      },
      error);
}

}  // namespace fl
