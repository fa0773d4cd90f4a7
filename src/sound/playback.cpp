#include "sound/playback.h"

#include "gfx/screen.h"

namespace fl {

namespace {

// Just intonation of the major scale, as numerator and denominator.
struct Ratio {
  int num, den;
};
constexpr Ratio kScale[7] = {{1, 1}, {9, 8}, {5, 4}, {4, 3}, {3, 2}, {5, 3}, {15, 8}};

constexpr int32_t kSameNoteLimitMs = 800;

void SpeakerTone(Platform* machine, PlaybackState& playback, uint16_t hz) {
  if (machine != nullptr) machine->ToneOn(hz);
  if (playback.score != nullptr) playback.score->push_back({playback.scoreMs, hz});
}

void SpeakerSilence(Platform* machine, PlaybackState& playback) {
  if (machine != nullptr) machine->Silence();
  if (playback.score != nullptr) playback.score->push_back({playback.scoreMs, 0});
}

void Wait(Platform* machine, PlaybackState& playback, uint16_t ms) {
  if (machine != nullptr) machine->Delay(ms);
  playback.scoreMs += ms;
}

}  // namespace

std::vector<SpeakerEvent> ScoreOfPlayback(const PlaybackState& from, const Heightmap& map,
                                          uint64_t& endMs) {
  std::vector<SpeakerEvent> events;
  events.reserve(2 * kGridSize * kGridSize + 1);  // a tone or silence per cell, and the last
  PlaybackState playback = from;
  playback.score = &events;
  playback.scoreMs = 0;
  PlayLandscape(nullptr, playback, map);
  endMs = playback.scoreMs;
  return events;
}

void PlayLandscape(Platform* machine, PlaybackState& playback, const Heightmap& map) {
  playback.sameNoteTimeMs = 0;
  // Square rings from the centre out; each starts at its corner (lo, lo).
  for (int16_t k = 100; k >= 1; --k) {
    const int16_t lo = k;
    const int16_t hi = static_cast<int16_t>(201 - k);
    for (int16_t r = lo; r <= hi; ++r) PlayCell(machine, playback, map, r, lo);
    for (int16_t c = static_cast<int16_t>(lo + 1); c <= hi; ++c)
      PlayCell(machine, playback, map, hi, c);
    for (int16_t r = static_cast<int16_t>(hi - 1); r >= lo; --r)
      PlayCell(machine, playback, map, r, hi);
    for (int16_t c = static_cast<int16_t>(hi - 1); c >= lo + 1; --c)
      PlayCell(machine, playback, map, lo, c);
  }
  SpeakerSilence(machine, playback);
}

void PlayCell(Platform* machine, PlaybackState& playback, const Heightmap& map, int16_t row,
              int16_t column) {
  const uint8_t height = map.at(row, column);
  if (machine != nullptr)
    PutPixel(static_cast<uint16_t>(row - 1), static_cast<uint16_t>(column - 1), height);
  // The key stays in the buffer for the view loop; the rest of the spiral
  // is only drawn.
  if (machine != nullptr && machine->KeyAvailable()) {
    SpeakerSilence(machine, playback);
    return;
  }
  // The length comes from the mirror cell, so equal heights need not sound
  // equally long.
  const uint16_t duration = static_cast<uint16_t>((map.at(column, row) / 2 + 180) / 2);
  PlayNote(machine, playback, HeightToNote(height), duration);
}

int16_t HeightToNote(int16_t height) { return static_cast<int16_t>(height * 14.0 / 256.0); }

void PlayNote(Platform* machine, PlaybackState& playback, int16_t note, uint16_t duration_ms) {
  const int base = note > 6 ? 440 : 220;
  // The limit sees how long the same note has sounded before this one adds to it.
  if (playback.sameNoteTimeMs > kSameNoteLimitMs) {
    SpeakerSilence(machine, playback);
  } else {
    int step = note % 7;
    if (step < 0) step += 7;  // keeps the table index valid for any note
    SpeakerTone(machine, playback,
                static_cast<uint16_t>(base * kScale[step].num / kScale[step].den));
  }
  if (note == playback.prevNote) {
    playback.sameNoteTimeMs += duration_ms;
  } else {
    playback.sameNoteTimeMs = 0;
  }
  playback.prevNote = note;
  Wait(machine, playback, duration_ms);
}

}  // namespace fl
