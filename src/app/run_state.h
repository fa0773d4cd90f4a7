// The state of one run of the viewer, from start-up to the end: everything
// the program changes as it goes, in one object that the driver hands down,
// and the machine it runs on.  Two runs in one process (the page's "Start
// again", a test) each have their own.  Zero everywhere until StartUp sets
// the start values, as the PC's memory was when the program started.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/output_files.h"
#include "console/console.h"
#include "gfx/palette.h"
#include "gfx/screen.h"
#include "pc/random.h"
#include "platform/platform.h"
#include "render/view_state.h"
#include "sound/playback.h"
#include "terrain/heightmap.h"
#include "view/view_link.h"

namespace fl {

// What the command line sets for the run.
struct RunSettings {
  std::optional<uint32_t> seedOverride;  // none: seed from the clock
  std::string snapDir;                   // empty: the current directory
  bool liveTurning = false;              // turning keys redraw at once
  std::optional<ViewLink> firstView;     // answers, seed, angles and cycling of the first view
  std::string tunePath;                  // empty: no sound file
  bool tuneAfterScript = false;          // the playback after {tune}, else the first landscape's
};

struct RunState {
  explicit RunState(Platform& onMachine) : machine(onMachine) {}

  // The back end the program's start created for the run: the display
  // adapter, keys, speaker and clock.
  Platform& machine;
  Console console;  // the dialogue
  RunSettings settings;

  TerrainState terrain;
  ViewState view;
  PlaybackState playback;
  Palette palette{};  // what was last written to the colour registers
  ClipWindow clipWindow{};
  RandomGenerator random;

  int16_t catalogueIndex = 0;  // 0..22, kept from one view to the next
  int16_t framePauseMs = 0;    // pause after every pass, 0..32767
  int8_t paletteOffset = 0;    // colour cycling: places per pass, either way
  uint8_t paletteShift = 0;    // places turned since the palette loaded, 0..254
  uint8_t lastKey = 0;         // the code taken by the current pass
  std::string palettePath;     // the palette file of the current view

  ViewInfo shownView;           // the landscape on the screen, as the title tells it
  OutputNumbers outputNumbers;  // the files written so far, by kind
  OutputOutcome outputs;        // whether a file was left unwritten
  // The recording and the tone log, which the program's start opens.
  std::vector<StreamedOutput> streamedOutputs;
  bool tuneArmed = false;    // {tune} fell due: the next playback goes to the sound file
  bool tuneWritten = false;  // the tune is rendered, or being rendered, into its file
  BackgroundFile tune;       // the sound file, written beside the view
};

}  // namespace fl
