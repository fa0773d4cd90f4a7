// The speaker's rendered wave of a landscape's first three seconds of
// playback, pinned sample for sample: as the tune file holds it and as the
// window's sound stream plays it.  The speaker's own tests measure pitch,
// fades and aliasing, which a small change to the wave (an odd count's
// half-periods, a filter's coefficient) passes while every sample moves.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/tune_file.h"
#include "pc/random.h"
#include "pc/speaker_sound.h"
#include "pc/speaker_timer.h"
#include "sound/playback.h"
#include "support/run_binary.h"
#include "terrain/heightmap.h"

namespace fl {
namespace {

constexpr uint64_t kLengthMs = 3000;

// The speaker calls of the first three seconds of a granularity-40
// landscape's playback, and a silence at their end.
std::vector<SpeakerEvent> FirstSeconds() {
  TerrainState terrain;
  RandomGenerator random;
  SeedRandom(random, 1234);
  terrain.granularity = 40;
  GenerateLandscape(terrain, random);
  uint64_t endMs = 0;
  std::vector<SpeakerEvent> events = ScoreOfPlayback(PlaybackState{}, terrain.heightmap, endMs);
  std::erase_if(events, [](const SpeakerEvent& e) { return e.ms >= kLengthMs; });
  events.push_back({kLengthMs, 0});
  return events;
}

// FNV-1a over the samples' bits.
uint64_t Digest(const std::vector<float>& samples) {
  uint64_t h = 14695981039346656037ull;
  for (const float s : samples) {
    uint32_t bits;
    std::memcpy(&bits, &s, sizeof bits);
    for (int i = 0; i < 4; ++i) h = (h ^ ((bits >> (8 * i)) & 0xFF)) * 1099511628211ull;
  }
  return h;
}

// The samples of a WAV file of 32-bit floats, mono: its data chunk.
std::vector<float> WavSamples(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<float> samples;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    uint32_t size;
    std::memcpy(&size, bytes.data() + at + 4, sizeof size);
    if (bytes.compare(at, 4, "data") == 0) {
      samples.resize(std::min<size_t>(size, bytes.size() - at - 8) / sizeof(float));
      std::memcpy(samples.data(), bytes.data() + at + 8, samples.size() * sizeof(float));
      break;
    }
    at += 8 + size + (size & 1);
  }
  return samples;
}

TEST(SpeakerWave, TheTuneFileOfAPlaybacksFirstSecondsIsAsPinned) {
  const std::vector<SpeakerEvent> events = FirstSeconds();
  ASSERT_GT(events.size(), 20u);
  test::TempDir dir;
  const std::string path = (dir / "tune.wav").string();
  std::string error;
  ASSERT_TRUE(WriteTuneFile(path, events, kLengthMs, error)) << error;
  const std::vector<float> samples = WavSamples(path);
  // Three seconds at 24 samples a millisecond, then the fade and the
  // filters settling.
  EXPECT_EQ(samples.size(), 72720u);
  EXPECT_EQ(Digest(samples), 0x3a1117876aecef8eull) << std::hex << "digest 0x" << Digest(samples);
}

TEST(SpeakerWave, TheWindowsStreamOfAPlaybacksFirstSecondsIsAsPinned) {
  // At the rate the window asks for, in its buffers of 192 samples (4 ms), the
  // calls made where the playback makes them.
  constexpr int kRate = 48000, kBuffer = 192;
  constexpr int64_t kStartNs = 5'000'000'000;
  SpeakerStream stream(kRate);
  for (const SpeakerEvent& e : FirstSeconds())
    stream.Queue().Push(
        {kStartNs + static_cast<int64_t>(e.ms) * 1'000'000, e.hz == 0 ? 0 : TimerDivisor(e.hz)});
  std::vector<float> samples;
  float buffer[kBuffer];
  const int buffers = static_cast<int>((kLengthMs + 100) * kRate / 1000 / kBuffer);
  for (int i = 1; i <= buffers; ++i) {
    stream.Fill(buffer, kBuffer, kStartNs + int64_t{i} * kBuffer * 1'000'000'000 / kRate);
    samples.insert(samples.end(), buffer, buffer + kBuffer);
  }
  EXPECT_TRUE(stream.Quiet());
  EXPECT_EQ(Digest(samples), 0x233c08f7b529aaa8ull) << std::hex << "digest 0x" << Digest(samples);
}

}  // namespace
}  // namespace fl
