#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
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

}  // namespace

bool WriteTuneFile(const std::string& path, std::span<const SpeakerEvent> events, uint64_t endMs,
                   std::string& error) {
  TuneFormat format;
  if (!TuneFormatOf(path, format)) {
    error = "cannot write " + path + ": the name must end in .wav or .flac";
    return false;
  }
  return WriteFileAtomically(
      path,
      [&](std::FILE* file, std::string& reason) {
        SF_INFO info{};
        info.samplerate = kTuneSampleRate;
        info.channels = 1;
        info.format = format == TuneFormat::Wav ? (SF_FORMAT_WAV | SF_FORMAT_FLOAT)
                                                : (SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
        errno = 0;
        SNDFILE* sound = sf_open_fd(fileno(file), SFM_WRITE, &info, SF_FALSE);
        if (sound == nullptr) {
          reason = sf_strerror(nullptr);
          return false;
        }
        if (format == TuneFormat::Flac) {
          // The least work per sample: still lossless, a little larger.
          double level = 0.0;
          sf_command(sound, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
        }
        const auto failed = [&]() {
          // The library's words for a failed write say less than errno.
          reason = errno != 0 ? std::strerror(errno) : sf_strerror(sound);
          return false;
        };
        bool ok = true;
        {
          RenderAhead rendered(events, endMs);
          const float* samples;
          int count;
          while (ok && rendered.Next(samples, count)) {
            ok = sf_writef_float(sound, samples, count) == count;
            rendered.Done();
          }
        }
        if (!ok) {
          failed();
          sf_close(sound);
          return false;
        }
        errno = 0;
        if (sf_close(sound) != 0) return failed();
        return true;
      },
      error);
}

}  // namespace fl
