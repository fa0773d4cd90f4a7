// Runs the program as a user would: arguments, typed input, a working
// directory, and what comes back.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fl::test {

struct RunResult {
  int exitCode = -1;  // -1 when it was killed or died from a signal
  bool timedOut = false;
  std::string out;
  std::string err;
};

// Changes to the environment of the run: "NAME=value" sets, "NAME" removes.
using EnvChanges = std::vector<std::string>;

// Runs `binary` with `args` in `workDir`, feeding `input` to standard input
// (then closing it).  Killed after `timeout`.
RunResult RunBinary(const std::filesystem::path& binary, const std::vector<std::string>& args,
                    std::string_view input, const std::filesystem::path& workDir,
                    std::chrono::milliseconds timeout = std::chrono::seconds(10),
                    const EnvChanges& env = {});

// The program under test.
RunResult RunProgram(const std::vector<std::string>& args, std::string_view input,
                     const std::filesystem::path& workDir,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10),
                     const EnvChanges& env = {});

// The program under test, sent SIGTERM half a second after it starts (a
// headless run's clock races ahead meanwhile).
RunResult RunProgramUntilSigterm(const std::vector<std::string>& args, std::string_view input,
                                 const std::filesystem::path& workDir);

// A fresh directory, removed with everything in it at the end of its scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

struct Rgb {
  int r, g, b;
};

// A palette file as the loader expects it: one "r g b" line per entry,
// CR LF line ends.  Creates the folders on the way.
void WritePaletteFile(const std::filesystem::path& path, const std::vector<Rgb>& entries);

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, std::string_view contents);

}  // namespace fl::test
