// Every way a scripted run can end, for the files that must be complete
// however it ends (the recordings).
#pragma once

#include <filesystem>
#include <string>

#include "support/run_binary.h"

namespace fl::test {

struct RunEnding {
  const char* name;
  std::string input, keys;  // each shows a view for at least 300 ms
  bool sigterm;
  int exitCode;
};

inline const RunEnding kRunEndings[] = {
    {"Escape and a negative granularity", "30\n\n-1\n", "+{wait 300}{esc}", false, 0},
    {"end of input at the prompt", "30\n\n", "+{wait 300}{esc}", false, 0},
    {"the script used up", "30\n\n", "+{wait 300}", false, 0},
    {"the break key", "30\n\n", "+{wait 300}{brk}", false, 255},
    {"a runtime error", "30\n\nx\n", "+{wait 300}{esc}", false, 106},
    {"SIGTERM", "30\n\n", "+{wait 100000000}", true, 0},
};

// The program headless in `dir`, recording into `record`, ended as `e` says.
inline RunResult RunToEnding(const RunEnding& e, const std::filesystem::path& dir,
                             const std::string& record) {
  const std::vector<std::string> args{"--headless",       "--seed",   "7",
                                      "--keys=" + e.keys, "--record", record};
  return e.sigterm ? RunProgramUntilSigterm(args, e.input, dir) : RunProgram(args, e.input, dir);
}

}  // namespace fl::test
