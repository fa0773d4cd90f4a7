// The program driver: start-up, the dialogue, the cycle of prompt, landscape
// and view, and the view loop (its key table is key_table.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace fl {

// State of the whole run.  The view angles, the eye and the projection
// distance live with the renderer, the granularity with the terrain.
extern int16_t gCatalogueIndex;   // 0..22, kept from one view to the next
extern int16_t gFramePauseMs;     // pause after every pass, 0..32767
extern int8_t gPaletteOffset;     // colour cycling: places per pass, either way
extern uint8_t gLastKey;          // the code taken by the current pass
extern std::string gPalettePath;  // the palette file of the current view

// Settings of the command line for the run.
extern std::optional<uint32_t> gSeedOverride;  // none: seed from the clock
extern std::string gSnapDir;                   // empty: the current directory
extern bool gLiveTurning;                      // turning keys redraw at once

// Once, before the first cycle.
void StartUp();
// The prompts, then a new landscape and its view until Escape.  Returns at
// once, back in text mode, when the palette does not load.  Every end of the
// program leaves through ProgramExit.
void RunCycle();

// One pass of the view loop; false when it took Escape.
bool ViewLoopPass();
// The next key code, or a space when none waits.  Never waits itself.
uint8_t PollKey();
// After a catalogue step: the title follows when a file was there to load.
void ShowCataloguePalette();

// The whole program: options, back end, the run, the exit code.
int Main(int argc, char** argv);

}  // namespace fl
