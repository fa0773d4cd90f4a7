#include "files/tone_log.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

namespace fl {

namespace {

constexpr size_t kBufferBytes = 1 << 16;

uint64_t WholeMs(double nowMs) {
  if (!(nowMs > 0)) return 0;  // also NaN
  if (nowMs >= 1.8e19) return UINT64_MAX;
  return static_cast<uint64_t>(std::floor(nowMs));
}

}  // namespace

ToneLog::~ToneLog() {
  std::string ignored;
  Close(ignored);
}

bool ToneLog::Open(const std::string& path, std::string& error) {
  std::string ignored;
  Close(ignored);
  if (!out_.Create(path, error)) return false;
  std::FILE* f = fdopen(out_.descriptor(), "w");
  if (f == nullptr) {
    error = UnwrittenMessage(path, std::strerror(errno));
    out_.Discard();
    return false;
  }
  out_.Release();  // the stream's now
  // Full buffering with a large buffer: a playback writes a line per note.
  std::setvbuf(f, nullptr, _IOFBF, kBufferBytes);
  file_ = f;
  return true;
}

std::string ToneLog::Failure() const {
  if (writeErrno_ != 0) return UnwrittenMessage(out_.path(), std::strerror(writeErrno_));
  if (file_ != nullptr && std::ferror(file_) != 0)
    return UnwrittenMessage(out_.path(), "a write failed");
  return {};
}

void ToneLog::Tone(double nowMs, uint16_t frequency_hz) { ToneAtMs(WholeMs(nowMs), frequency_hz); }

void ToneLog::Silence(double nowMs) { SilenceAtMs(WholeMs(nowMs)); }

void ToneLog::ToneAtMs(uint64_t wholeMs, uint16_t frequency_hz) {
  static constexpr char kTone[] = " tone ";
  WriteLine(wholeMs, kTone, sizeof kTone - 1, frequency_hz);
}

void ToneLog::SilenceAtMs(uint64_t wholeMs) {
  static constexpr char kSilence[] = " silence";
  WriteLine(wholeMs, kSilence, sizeof kSilence - 1, -1);
}

void ToneLog::WriteLine(uint64_t wholeMs, const char* what, size_t whatLength, int frequency_hz) {
  if (file_ == nullptr) return;
  // Formatted by hand into one stack buffer: no allocation, one fwrite.
  char line[64];
  char* p = std::to_chars(line, line + 24, wholeMs).ptr;
  std::memcpy(p, what, whatLength);
  p += whatLength;
  if (frequency_hz >= 0) p = std::to_chars(p, p + 8, frequency_hz).ptr;
  *p++ = '\n';
  const size_t n = static_cast<size_t>(p - line);
  if (std::fwrite(line, 1, n, file_) != n && writeErrno_ == 0) writeErrno_ = errno;
}

bool ToneLog::Close(std::string& error) {
  if (file_ == nullptr) return true;
  // A flush of all streams elsewhere (exit, a console helper) may already
  // have met the error: the stream's error flag keeps it, errno may not.
  if (std::fflush(file_) != 0 && writeErrno_ == 0) writeErrno_ = errno;
  error = Failure();
  if (std::fclose(file_) != 0 && error.empty())
    error = UnwrittenMessage(out_.path(), std::strerror(errno));
  file_ = nullptr;
  writeErrno_ = 0;
  if (!error.empty()) {
    out_.Discard();
    return false;
  }
  return out_.Commit(error);
}

}  // namespace fl
