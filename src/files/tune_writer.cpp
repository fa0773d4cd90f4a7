#include <sndfile.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "files/atomic_file.h"
#include "files/tune_file.h"
#include "pc/speaker_sound.h"
#include "pc/speaker_timer.h"

namespace fl {

namespace {

constexpr uint64_t kSamplesPerMs = kTuneSampleRate / 1000;
// After the last call: long enough for the fade and the filters to settle.
constexpr uint64_t kTailSamples = kTuneSampleRate / 10;
constexpr int kChunk = 1 << 16;
constexpr int kBlocks = 4;  // rendered ahead of the writing

// The speaker renders on a thread of its own, a few blocks ahead of the
// file's writing (and a FLAC file's encoding), which take as long.
class RenderAhead {
 public:
  RenderAhead(std::span<const SpeakerEvent> events, uint64_t endMs)
      : events_(events), endMs_(endMs), thread_([this] { Run(); }) {}
  ~RenderAhead() {
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  // The next block, or false at the end; it stays the caller's until Done.
  bool Next(const float*& samples, int& count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return written_ < rendered_ || finished_; });
    if (written_ == rendered_) return false;
    const Block& block = blocks_[written_ % kBlocks];
    samples = block.samples.data();
    count = block.count;
    return true;
  }
  void Done() {
    {
      const std::lock_guard lock(mutex_);
      ++written_;
    }
    changed_.notify_all();
  }

 private:
  struct Block {
    std::vector<float> samples = std::vector<float>(kChunk);
    int count = 0;
  };

  void Run() {
    SquareSpeaker speaker(kTuneSampleRate);
    uint64_t done = 0;
    bool ok = true;
    for (const SpeakerEvent& e : events_) {
      if (!(ok = RenderTo(speaker, done, e.ms * kSamplesPerMs))) break;
      speaker.Set(e.hz == 0 ? 0 : TimerDivisor(e.hz));
    }
    ok = ok && RenderTo(speaker, done, endMs_ * kSamplesPerMs);
    // Until the last fade has died away.
    for (uint64_t tail = 0; ok && tail < kTailSamples && !speaker.Idle(); tail += 240)
      ok = RenderTo(speaker, done, done + 240);
    ok = ok && Flush();
    {
      const std::lock_guard lock(mutex_);
      finished_ = true;
    }
    changed_.notify_all();
  }

  // Renders from sample `done` up to `until` into the blocks; false once
  // the writing has stopped.
  bool RenderTo(SquareSpeaker& speaker, uint64_t& done, uint64_t until) {
    while (done < until) {
      if (filling_ == nullptr && !(filling_ = FreeBlock())) return false;
      const int count =
          static_cast<int>(std::min<uint64_t>(kChunk - filling_->count, until - done));
      speaker.Render(filling_->samples.data() + filling_->count, count);
      filling_->count += count;
      done += static_cast<uint64_t>(count);
      if (filling_->count == kChunk && !Flush()) return false;
    }
    return true;
  }

  Block* FreeBlock() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return rendered_ - written_ < kBlocks || stop_; });
    if (stop_) return nullptr;
    Block* block = &blocks_[rendered_ % kBlocks];
    block->count = 0;
    return block;
  }

  // The block being filled goes to the writer.
  bool Flush() {
    if (filling_ == nullptr || filling_->count == 0) return true;
    filling_ = nullptr;
    {
      const std::lock_guard lock(mutex_);
      if (stop_) return false;
      ++rendered_;
    }
    changed_.notify_all();
    return true;
  }

  std::span<const SpeakerEvent> events_;
  uint64_t endMs_;
  std::array<Block, kBlocks> blocks_;
  Block* filling_ = nullptr;  // the render thread's
  std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t rendered_ = 0, written_ = 0;
  bool finished_ = false, stop_ = false;
  std::thread thread_;  // last: it starts once the rest is there
};

// Every block the speaker renders, in order, to `write` (false to stop).
template <typename Write>
bool RenderInto(std::span<const SpeakerEvent> events, uint64_t endMs, Write write) {
  RenderAhead rendered(events, endMs);
  const float* samples;
  int count;
  bool ok = true;
  while (ok && rendered.Next(samples, count)) {
    ok = write(samples, count);
    rendered.Done();
  }
  return ok;
}

void PutLe(uint8_t*& at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) *at++ = static_cast<uint8_t>(value >> (8 * i));
}

// RIFF, a format chunk of IEEE float samples with its extension size (0), as
// every format but PCM carries it, the sample count (fact), then the data's
// header.  libsndfile leaves the extension size out, and its extensible form
// makes sox warn as well.
constexpr size_t kWavHeaderBytes = 12 + 26 + 12 + 8;

bool PutWavHeader(std::FILE* file, uint32_t samples) {
  static_assert(std::endian::native == std::endian::little, "samples are written as they are");
  constexpr uint32_t kFloatFormat = 3, kBytesPerSample = 4;
  const uint32_t dataBytes = samples * kBytesPerSample;
  std::array<uint8_t, kWavHeaderBytes> header{};
  uint8_t* at = header.data();
  const auto tag = [&at](const char* name) {
    std::memcpy(at, name, 4);
    at += 4;
  };
  tag("RIFF");
  PutLe(at, static_cast<uint32_t>(kWavHeaderBytes - 8) + dataBytes, 4);
  tag("WAVE");
  tag("fmt ");
  PutLe(at, 18, 4);
  PutLe(at, kFloatFormat, 2);
  PutLe(at, 1, 2);  // mono
  PutLe(at, kTuneSampleRate, 4);
  PutLe(at, kTuneSampleRate * kBytesPerSample, 4);
  PutLe(at, kBytesPerSample, 2);
  PutLe(at, 8 * kBytesPerSample, 2);
  PutLe(at, 0, 2);  // no extension
  tag("fact");
  PutLe(at, 4, 4);
  PutLe(at, samples, 4);
  tag("data");
  PutLe(at, dataBytes, 4);
  return std::fseek(file, 0, SEEK_SET) == 0 &&
         std::fwrite(header.data(), 1, header.size(), file) == header.size();
}

bool WriteFloatWav(std::FILE* file, std::span<const SpeakerEvent> events, uint64_t endMs,
                   std::string& reason) {
  uint64_t samples = 0;
  errno = 0;
  // The sizes are known at the end: the header is written again then.
  bool ok = PutWavHeader(file, 0) && RenderInto(events, endMs, [&](const float* s, int count) {
              samples += static_cast<uint64_t>(count);
              return std::fwrite(s, sizeof *s, static_cast<size_t>(count), file) ==
                     static_cast<size_t>(count);
            });
  if (ok && samples > (UINT32_MAX - kWavHeaderBytes) / 4) {
    reason = "the tune is too long for a WAV file";
    return false;
  }
  ok = ok && PutWavHeader(file, static_cast<uint32_t>(samples)) && std::fflush(file) == 0;
  if (!ok) reason = std::strerror(errno != 0 ? errno : EIO);
  return ok;
}

bool WriteFlac(std::FILE* file, std::span<const SpeakerEvent> events, uint64_t endMs,
               std::string& reason) {
  SF_INFO info{};
  info.samplerate = kTuneSampleRate;
  info.channels = 1;
  info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  errno = 0;
  SNDFILE* sound = sf_open_fd(fileno(file), SFM_WRITE, &info, SF_FALSE);
  if (sound == nullptr) {
    reason = sf_strerror(nullptr);
    return false;
  }
  // The least work per sample: still lossless, a little larger.
  double level = 0.0;
  sf_command(sound, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
  const auto failed = [&]() {
    // The library's words for a failed write say less than errno.
    reason = errno != 0 ? std::strerror(errno) : sf_strerror(sound);
    return false;
  };
  const bool ok = RenderInto(events, endMs, [&](const float* samples, int count) {
    return sf_writef_float(sound, samples, count) == count;
  });
  if (!ok) {
    failed();
    sf_close(sound);
    return false;
  }
  errno = 0;
  if (sf_close(sound) != 0) return failed();
  return true;
}

}  // namespace

bool WriteTuneFile(const std::string& path, std::span<const SpeakerEvent> events, uint64_t endMs,
                   std::string& error) {
  TuneFormat format;
  if (!TuneFormatOf(path, format)) {
    error = UnwrittenMessage(path, "the name must end in .wav or .flac");
    return false;
  }
  return WriteFileAtomically(
      path,
      [&](std::FILE* file, std::string& reason) {
        return format == TuneFormat::Wav ? WriteFloatWav(file, events, endMs, reason)
                                         : WriteFlac(file, events, endMs, reason);
      },
      error);
}

}  // namespace fl
