// A playback's speaker calls as a sound file (WAV or FLAC through
// libsndfile), rendered offline through the speaker the window plays
// (pc/speaker_sound.h).  Written whole or not at all (atomic_file.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace fl {

// One speaker call, `ms` after the playback began: a tone of `hz`, or
// silence when `hz` is 0.
struct SpeakerEvent {
  uint64_t ms;
  uint16_t hz;
};

enum class TuneFormat : uint8_t {
  Wav,   // 32-bit float samples: every sample exactly as rendered
  Flac,  // 16-bit, lossless compression: a tenth of the size or less
};

// 24 samples a millisecond, so every call lands on a sample of its own.
constexpr int kTuneSampleRate = 24000;

// By the name's ending, in any case: .wav or .flac; false for anything else.
bool TuneFormatOf(const std::string& path, TuneFormat& format);

// Mono at kTuneSampleRate: the call at ms takes effect at sample ms * 24,
// and the file lasts until `endMs` and then until the speaker has faded.
// False with a message naming the file and its folder (atomic_file.h).
bool WriteTuneFile(const std::string& path, std::span<const SpeakerEvent> events, uint64_t endMs,
                   std::string& error);

}  // namespace fl
