#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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
constexpr int kChunk = 8192;

// Renders the speaker from sample `done` up to `until` into the file.
bool RenderInto(SNDFILE* sound, SquareSpeaker& speaker, std::vector<float>& buffer, uint64_t& done,
                uint64_t until) {
  while (done < until) {
    const int count = static_cast<int>(std::min<uint64_t>(kChunk, until - done));
    speaker.Render(buffer.data(), count);
    if (sf_writef_float(sound, buffer.data(), count) != count) return false;
    done += static_cast<uint64_t>(count);
  }
  return true;
}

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
        const auto failed = [&]() {
          // The library's words for a failed write say less than errno.
          reason = errno != 0 ? std::strerror(errno) : sf_strerror(sound);
          return false;
        };
        SquareSpeaker speaker(kTuneSampleRate);
        std::vector<float> buffer(kChunk);
        uint64_t done = 0;
        bool ok = true;
        for (const SpeakerEvent& e : events) {
          if (!(ok = RenderInto(sound, speaker, buffer, done, e.ms * kSamplesPerMs))) break;
          speaker.Set(e.hz == 0 ? 0 : TimerDivisor(e.hz));
        }
        ok = ok && RenderInto(sound, speaker, buffer, done, endMs * kSamplesPerMs);
        // Until the last fade has died away.
        for (uint64_t tail = 0; ok && tail < kTailSamples && !speaker.Idle(); tail += 240)
          ok = RenderInto(sound, speaker, buffer, done, done + 240);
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
