// The speaker log of --tone-log: one line per speaker call,
// "<ms> tone <hz>" or "<ms> silence", ms the program clock rounded down.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace fl {

class ToneLog {
 public:
  ToneLog() = default;
  ~ToneLog();
  ToneLog(const ToneLog&) = delete;
  ToneLog& operator=(const ToneLog&) = delete;

  // False with errno set when the file cannot be created.
  bool Open(const std::string& path);
  bool IsOpen() const { return file_ != nullptr; }
  void Tone(double nowMs, uint16_t frequency_hz);
  void Silence(double nowMs);
  void Close();

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace fl
