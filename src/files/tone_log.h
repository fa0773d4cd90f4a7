// The speaker log of --tone-log: one line per speaker call,
// "<ms> tone <hz>" or "<ms> silence", ms the program clock rounded down.
// Lines are buffered (a playback logs tens of thousands) and reach the file
// on Close, which the destructor also does.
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
  // The clock in milliseconds; rounded down, negative counts as 0.
  void Tone(double nowMs, uint16_t frequency_hz);
  void Silence(double nowMs);
  // The same with the clock already in whole milliseconds, for a back end
  // that keeps an exact clock.
  void ToneAtMs(uint64_t wholeMs, uint16_t frequency_hz);
  void SilenceAtMs(uint64_t wholeMs);
  // Flushes and closes.  A write that failed on the way is reported once on
  // standard error, naming the file.
  void Close();

 private:
  void WriteLine(uint64_t wholeMs, const char* what, size_t whatLength, int frequency_hz);

  std::FILE* file_ = nullptr;
  std::string path_;
  int writeErrno_ = 0;
};

}  // namespace fl
