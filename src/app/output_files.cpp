/*
 * Chooses the names of output files and tells the user what became of each file. A name comes from
 * a table row per kind: it is either counted over the run without looking at the disk, or claimed
 * by creating an empty file under the first free number. Failures met during the run go through
 * ReportUnwritten, which marks the shared OutputOutcome, and ExitCodeOf turns that mark into the
 * exit code at the end. Streamed files are polled and then finished, while a background file is
 * started and later collected.
 */
#include "app/output_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <utility>

#include "files/atomic_file.h"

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

// The rows stand in the order of OutputKind, whose value is the index into them; the assertion
// below checks their number, not their order.
constexpr KindRule kRules[] = {
    {"screen", ".png", nullptr, true, false},     {"heightmap", ".png", nullptr, true, false},
    {"screenshot", ".png", nullptr, false, true}, {"landscape", ".stl", ".glb", true, false},
    {"landscape", ".stl", ".glb", false, true},   {"picture", ".png", nullptr, true, false},
    {"picture", ".png", nullptr, false, true},    {"recording", ".webm", nullptr, false, true},
};

static_assert(std::size(kRules) == kOutputKinds);

// Number 7 of the first row in folder "out" or "out/" gives "out/screen-007.png". Three digits are
// a minimum, so number 1000 simply makes the name longer.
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
  // O_EXCL makes the test and the creation one step, so two runs at once cannot both take the same
  // name.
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
    // Raised before use, so the first file is 001.
    const unsigned n = ++numbers.written[index];
    first = Named(snapDir, rule, n, rule.extension);
    if (second != nullptr) *second = Named(snapDir, rule, n, rule.secondExtension);
    return true;
  }
  for (unsigned n = 1; n <= kMaxNumber; ++n) {
    first = Named(snapDir, rule, n, rule.extension);
    if (!Claim(first)) {
      if (errno == EEXIST) continue;
      error = UnwrittenMessage(first, std::strerror(errno));
      return false;
    }
    if (second == nullptr) return true;
    *second = Named(snapDir, rule, n, rule.secondExtension);
    if (Claim(*second)) return true;
    // Saved first, because unlink may overwrite errno. The unlink takes back the empty first file:
    // if landscape-001.stl is free but landscape-001.glb exists, the .stl is removed again and
    // both names move on to 002.
    const int e = errno;
    unlink(first.c_str());
    if (e == EEXIST) continue;
    error = UnwrittenMessage(*second, std::strerror(e));
    return false;
  }
  error = UnwrittenMessage(first, "every number up to " + std::to_string(kMaxNumber) + " is taken");
  return false;
}

// A notice starts as a sentence does.
std::string Sentence(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 32);
  return text;
}

}  // namespace

// The file need not exist, as the path is worked out from its text and the current folder. If that
// folder cannot be had, the path comes back as given.
std::string FullPath(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(path, ec);
  return ec ? path : full.lexically_normal().string();
}

void ReportUnwritten(Platform& platform, OutputOutcome& outcome, const std::string& error) {
  outcome.unwritten = true;
  std::cerr << "fractal-landscape: " << error << std::endl;
  platform.Notify(Sentence(error));
}

void ReportSaved(Platform& platform, const std::string& what, std::span<const std::string> paths) {
  std::string named, full;
  for (size_t i = 0; i < paths.size(); ++i) {
    const char* joint = i == 0 ? "" : " and ";
    named += joint + paths[i];
    full += joint + FullPath(paths[i]);
  }
  std::string lower = what;
  if (!lower.empty() && lower[0] >= 'A' && lower[0] <= 'Z')
    lower[0] = static_cast<char>(lower[0] + 32);
  std::cerr << "saved " << lower << " " << named << std::endl;
  platform.Notify(what + " saved as " + full);
}

// An error code the run already has is kept: 0 becomes 3, but 2 stays 2.
int ExitCodeOf(int code, const OutputOutcome& outcome) {
  return code == 0 && outcome.unwritten ? kExitFileNotWritten : code;
}

void WatchStreamedOutputs(Platform& platform, OutputOutcome& outcome,
                          std::vector<StreamedOutput>& outputs) {
  for (StreamedOutput& output : outputs) {
    if (output.told) continue;
    if (const std::string failure = output.failure(); !failure.empty()) {
      output.told = true;
      ReportUnwritten(platform, outcome, failure);
    }
  }
}

void FinishStreamedOutputs(OutputOutcome& outcome, std::vector<StreamedOutput>& outputs) {
  for (StreamedOutput& output : outputs) {
    std::string error;
    // Called for outputs whose failure was already told as well; `told` just keeps the message
    // from being printed twice.
    if (output.finish(error)) continue;
    outcome.unwritten = true;
    if (!output.told) std::cerr << "fractal-landscape: " << error << std::endl;
    output.told = true;
  }
}

void StartBackgroundFile(BackgroundFile& file, std::function<bool(std::string& error)> write) {
  file.pending = true;
  file.done = false;
#if defined(__EMSCRIPTEN__)
  // The page runs no threads (and writes no tune): the file is written now.
  file.ok = write(file.error);
  file.done = true;
#else
  // The thread works on `file` by reference, so the object must stay where it is until the thread
  // is joined. An earlier writer must have been collected first, since assigning over a joinable
  // std::thread ends the program.
  file.writer = std::thread([&file, write = std::move(write)] {
    file.ok = write(file.error);
    // Stored last and with release: whoever reads true with acquire also sees the finished `ok`
    // and `error`.
    file.done.store(true, std::memory_order_release);
  });
#endif
}

void CollectBackgroundFile(Platform& platform, OutputOutcome& outcome, BackgroundFile& file,
                           bool wait) {
  if (!file.pending || (!wait && !file.done.load(std::memory_order_acquire))) return;
  // Even a finished thread has to be joined before the object can be used again. Where the file
  // was written without a thread, there is none to join.
  if (file.writer.joinable()) file.writer.join();
  file.pending = false;
  if (file.ok) {
    platform.Notify(file.what + " saved as " + FullPath(file.path));
  } else {
    ReportUnwritten(platform, outcome, file.error);
  }
}

bool NextOutputPath(OutputNumbers& numbers, const std::string& snapDir, OutputKind kind,
                    std::string& path, std::string& error) {
  return NextPaths(numbers, snapDir, kind, path, nullptr, error);
}

bool NextOutputPaths(OutputNumbers& numbers, const std::string& snapDir, OutputKind kind,
                     OutputPaths& paths, std::string& error) {
  return NextPaths(numbers, snapDir, kind, paths.solid, &paths.model, error);
}

}  // namespace fl
