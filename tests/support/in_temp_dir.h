// A fresh folder made the current one for a test of files found by their DOS
// paths, with no data folder searched besides (an installed MAPS folder must
// not answer for a file the test left out).  The current folder and the
// default data folders come back at the end of its scope.
#pragma once

#include <filesystem>

#include "files/dos_paths.h"
#include "support/run_binary.h"

namespace fl::test {

class InTempDir {
 public:
  InTempDir() : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir_.path());
    SetDataSearchDirs({});
  }
  ~InTempDir() {
    std::filesystem::current_path(previous_);
    SetDataSearchDirs(DefaultDataSearchDirs());
  }
  InTempDir(const InTempDir&) = delete;
  InTempDir& operator=(const InTempDir&) = delete;

 private:
  TempDir dir_;
  std::filesystem::path previous_;
};

}  // namespace fl::test
