// Output files appear whole or not at all: written under a temporary name
// beside the target, then renamed into place, so a failure at any point
// leaves no partial file and an existing one untouched.
//
// The target of a name is the file it names, or, when the name is a
// symbolic link, the file at the end of its links: the link stays and the
// file it points to is replaced (the temporary file then lies beside that
// file).  A target that exists and is not a regular file (a folder, a
// device, a FIFO) is refused, never written into.
//
// Every failure reads "cannot write NAME in FOLDER: REASON", the name as
// given and its folder from the root, so that it is clear where to look.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>

namespace fl {

// "cannot write NAME in FOLDER: REASON" for the file named `path`.
std::string UnwrittenMessage(const std::string& path, const std::string& reason);

// The file that writing to `path` replaces or creates; false with the
// reason (a link loop, a target that is not a regular file).
bool OutputTarget(const std::string& path, std::string& target, std::string& reason);

// Why a file cannot be written at `path` (its target not a regular file,
// its folder missing or not writable), as UnwrittenMessage's reason; empty
// when it can.  Creates nothing that stays.
std::string OutputProblem(const std::string& path);

// Why files cannot be created in the folder `dir` (missing, not a folder,
// not writable, tried by creating one), or empty when they can.
std::string FolderProblem(const std::string& dir);

// A file written as it goes (a recording, a log) that appears under its
// name only once Commit succeeds.  Destroyed uncommitted, it leaves nothing.
class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile() { Discard(); }
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Creates the temporary file beside the target of `path`; false with
  // UnwrittenMessage's text.
  bool Create(const std::string& path, std::string& error);
  // The temporary file, open for writing, until Release or Commit.
  int descriptor() const { return fd_; }
  // Hands the descriptor to a library that closes it itself.
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes the descriptor (unless released) and renames the file onto the
  // target; false with UnwrittenMessage's text, the file then removed.
  bool Commit(std::string& error);
  // Closes and removes the temporary file.
  void Discard();

  const std::string& path() const { return path_; }

 private:
  std::string path_, target_, temp_;
  int fd_ = -1;
  bool pending_ = false;  // temp_ exists
};

// Writes the file's contents into the open temporary file; false with a
// reason (a strerror text, a library's message) when they cannot be written.
using ContentsWriter = std::function<bool(std::FILE* file, std::string& reason)>;

// False with UnwrittenMessage's text.
bool WriteFileAtomically(const std::string& path, const ContentsWriter& write, std::string& error);

// The same for contents that are already in memory.
bool WriteBytesAtomically(const std::string& path, std::span<const uint8_t> bytes,
                          std::string& error);

}  // namespace fl
