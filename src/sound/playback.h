// The landscape played as a tune along a square spiral, with a top view.
#pragma once

#include <cstdint>
#include <vector>

#include "files/tune_file.h"
#include "platform/platform.h"
#include "terrain/heightmap.h"

namespace fl {

// What one playback leaves for the next.
struct PlaybackState {
  int16_t prevNote = 0;        // kept from one playback to the next
  int32_t sameNoteTimeMs = 0;  // reset at the start of each playback

  // When set, every speaker call of the playback is also noted here, timed
  // from the playback's start (scoreMs), for a sound file of it.
  std::vector<SpeakerEvent>* score = nullptr;
  uint64_t scoreMs = 0;
};

// `machine` gives the speaker, the keys and the waits; nullptr plays only the
// score: nothing drawn, no keys, no speaker, no waiting.
void PlayLandscape(Platform* machine, PlaybackState& playback, const Heightmap& map);
// The speaker calls of a whole playback after `from`, no key cutting it
// short; `endMs` is when it ends.
std::vector<SpeakerEvent> ScoreOfPlayback(const PlaybackState& from, const Heightmap& map,
                                          uint64_t& endMs);
void PlayCell(Platform* machine, PlaybackState& playback, const Heightmap& map, int16_t row,
              int16_t column);
int16_t HeightToNote(int16_t height);
void PlayNote(Platform* machine, PlaybackState& playback, int16_t note, uint16_t duration_ms);

}  // namespace fl
