// The landscape played as a tune along a square spiral, with a top view.
#pragma once

#include <cstdint>

#include "terrain/heightmap.h"

namespace fl {

// What one playback leaves for the next.
struct PlaybackState {
  int16_t prevNote = 0;        // kept from one playback to the next
  int32_t sameNoteTimeMs = 0;  // reset at the start of each playback
};

void PlayLandscape(PlaybackState& playback, const Heightmap& map);
void PlayCell(PlaybackState& playback, const Heightmap& map, int16_t row, int16_t column);
int16_t HeightToNote(int16_t height);
void PlayNote(PlaybackState& playback, int16_t note, uint16_t duration_ms);

}  // namespace fl
