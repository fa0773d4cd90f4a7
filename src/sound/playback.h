// The landscape played as a tune along a square spiral, with a top view.
#pragma once

#include <cstdint>

namespace fl {

extern int16_t gPrevNote;        // kept from one playback to the next
extern int32_t gSameNoteTimeMs;  // reset at the start of each playback

void PlayLandscape();
void PlayCell(int16_t row, int16_t column);
int16_t HeightToNote(int16_t height);
void PlayNote(int16_t note, uint16_t duration_ms);

}  // namespace fl
