// The speaker log of --tone-log: one line per speaker call,
// "<ms> tone <hz>" or "<ms> silence", ms the program clock rounded down.
// Lines are buffered (a playback logs tens of thousands); the file appears
// under its name, whole, on Close (atomic_file.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "files/atomic_file.h"

namespace fl {

class ToneLog {
 public:
  ToneLog() = default;
  // Closes as Close does; a failure then goes unreported.
  ~ToneLog();
  ToneLog(const ToneLog&) = delete;
  ToneLog& operator=(const ToneLog&) = delete;

  // False with a message naming the file and its folder when the file
  // cannot be created.
  bool Open(const std::string& path, std::string& error);
  bool IsOpen() const { return file_ != nullptr; }
  // The clock in milliseconds; rounded down, negative counts as 0.
  void Tone(double nowMs, uint16_t frequency_hz);
  void Silence(double nowMs);
  // The same with the clock already in whole milliseconds, for a back end
  // that keeps an exact clock.
  void ToneAtMs(uint64_t wholeMs, uint16_t frequency_hz);
  void SilenceAtMs(uint64_t wholeMs);
  // Why the log cannot be written, once a write has failed; empty while it
  // goes well.
  std::string Failure() const;
  // Flushes, closes and puts the file in place; false with a message naming
  // the file and its folder when a write failed, now or earlier.
  bool Close(std::string& error);

 private:
  void WriteLine(uint64_t wholeMs, const char* what, size_t whatLength, int frequency_hz);

  AtomicFile out_;
  std::FILE* file_ = nullptr;
  int writeErrno_ = 0;
};

}  // namespace fl
