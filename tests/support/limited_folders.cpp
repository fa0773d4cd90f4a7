/*
 * Makes the folders with shell commands that need root, and undoes the mount or the flag in the
 * destructors, only where making it worked.
 */
#include "support/limited_folders.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace fl::test {

namespace {

bool Quietly(const std::string& command) {
  // True only for exit status 0; a missing command counts as a failure like any other.
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace

FullFolder::FullFolder(const std::filesystem::path& path, bool filled) : path_(path) {
  std::filesystem::create_directories(path);
  // The user check comes first, so without root no mount is tried.
  made_ = geteuid() == 0 && Quietly("mount -t tmpfs -o size=64k tmpfs '" + path.string() + "'");
  // dd stops, failing, at the first block that finds no room.
  if (made_ && filled) Quietly("dd if=/dev/zero of='" + (path / ".filler").string() + "' bs=4k");
}

FullFolder::~FullFolder() {
  if (made_) Quietly("umount '" + path_.string() + "'");
}

ReadOnlyFolder::ReadOnlyFolder(const std::filesystem::path& path) : path_(path) {
  std::filesystem::create_directories(path);
  made_ = geteuid() == 0 && Quietly("chattr +i '" + path.string() + "'");
}

ReadOnlyFolder::~ReadOnlyFolder() {
  if (made_) Quietly("chattr -i '" + path_.string() + "'");
}

}  // namespace fl::test
