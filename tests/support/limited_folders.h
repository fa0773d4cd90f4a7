// Folders that refuse what is written into them, made as root and undone at
// the end of their scope; where they cannot be made (not root, no tmpfs, no
// chattr), made() is false and the test skips with a message.
#pragma once

#include <filesystem>

namespace fl::test {

// A tmpfs of 64 KiB mounted at `path`, soon full; `filled`, full from the
// start (a hidden file takes the room), so that every write fails.
class FullFolder {
 public:
  explicit FullFolder(const std::filesystem::path& path, bool filled = false);
  ~FullFolder();
  FullFolder(const FullFolder&) = delete;
  FullFolder& operator=(const FullFolder&) = delete;
  bool made() const { return made_; }

 private:
  std::filesystem::path path_;
  bool made_ = false;
};

// `path` made immutable (chattr +i): nothing can be created in it, even by
// root, which the permission bits do not stop.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const std::filesystem::path& path);
  ~ReadOnlyFolder();
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
  bool made() const { return made_; }

 private:
  std::filesystem::path path_;
  bool made_ = false;
};

}  // namespace fl::test
