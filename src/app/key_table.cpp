/*
 * Turns one key code into a change of the run state or a call to the drawing and sound code. The
 * turning keys alter just the angles in run.view, so the picture stays as it is until something
 * renders it again. The bracket keys step the catalogue index, select that palette and then bring
 * the title's view information into line. Codes with no case are ignored.
 */
#include "app/key_table.h"

#include <cstdint>
#include <string>
#include <utility>

#include "app/catalogue.h"
#include "app/palette_report.h"
#include "gfx/palette.h"
#include "gfx/screen.h"
#include "render/renderer.h"
#include "sound/playback.h"

namespace fl {

namespace {

constexpr int16_t kTurnStep = 11;

int16_t TurnedBy(int16_t angle, int16_t step) {
  // The added 360 keeps the remainder from going negative: 5 - 11 gives 354, and 355 + 11 gives 6.
  // This holds for angles already in 0..359.
  return static_cast<int16_t>((angle + step + 360) % 360);
}

// After a catalogue step: the title follows when a file was there to load.
void ShowCataloguePalette(RunState& run) {
  CataloguePathBuffer path;
  std::string name = FoundPaletteName(CataloguePath(run.catalogueIndex, path));
  // With no file found the title and the shift keep their old values, though the caller has
  // already moved the catalogue index on.
  if (name.empty()) return;
  run.paletteShift = 0;  // the catalogue's colours as they are
  run.shownView.shift = 0;
  // Copied here, before the move below takes the string away.
  run.shownView.paletteAnswer = name;
  run.shownView.palette = std::move(name);
  run.machine.SetViewInfo(run.shownView);
}

}  // namespace

void ActOnKey(RunState& run, uint8_t key) {
  ViewAngles& angles = run.view.viewAngles;
  switch (key) {
    case 'u':
    case 'U': angles.aboutX = TurnedBy(angles.aboutX, kTurnStep); break;
    case 'N':
    case 'n': angles.aboutX = TurnedBy(angles.aboutX, -kTurnStep); break;
    case 'h':
    case 'H': angles.aboutY = TurnedBy(angles.aboutY, -kTurnStep); break;
    case 'k':
    case 'K': angles.aboutY = TurnedBy(angles.aboutY, kTurnStep); break;
    case '9':
    case '(': angles.aboutZ = TurnedBy(angles.aboutZ, -kTurnStep); break;
    case '0':
    case ')': angles.aboutZ = TurnedBy(angles.aboutZ, kTurnStep); break;
    case '+':
    case '=':
      // An 8-bit register: 127 + 1 wraps to -128.
      run.paletteOffset = static_cast<int8_t>(static_cast<uint8_t>(run.paletteOffset) + 1);
      break;
    case '-':
      run.paletteOffset = static_cast<int8_t>(static_cast<uint8_t>(run.paletteOffset) - 1);
      break;
    case ']':
      run.catalogueIndex = static_cast<int16_t>((run.catalogueIndex + 1) % kCatalogueSize);
      SelectCataloguePalette(run.palette, run.catalogueIndex);
      ShowCataloguePalette(run);
      break;
    case '[':
      // Adding the size less one steps back without a negative remainder, so entry 0 goes to the
      // last one.
      run.catalogueIndex =
          static_cast<int16_t>((run.catalogueIndex + kCatalogueSize - 1) % kCatalogueSize);
      SelectCataloguePalette(run.palette, run.catalogueIndex);
      ShowCataloguePalette(run);
      break;
    case '3': RenderLandscape(run.terrain.heightmap, run.view, run.clipWindow); break;
    case 'r':
    case 'R':
      ClearScreen(gFramebuffer);
      RenderLandscape(run.terrain.heightmap, run.view, run.clipWindow);
      break;
    case '2': PlayLandscape(&run.machine, run.playback, run.terrain.heightmap); break;
    case 'C':
    case 'c': ClearScreen(gFramebuffer); break;
    case ',':
      if (run.framePauseMs > 0) --run.framePauseMs;
      break;
    case '.':
      // Stays at the top of its 16 bits rather than wrap to a negative pause.
      if (run.framePauseMs < INT16_MAX) ++run.framePauseMs;
      break;
    default: break;
  }
}

// Must list the same codes as the turning cases of ActOnKey: a code left out here would still
// change the angles but not count as a turning key.
bool IsTurningKey(uint8_t key) {
  switch (key) {
    case 'u':
    case 'U':
    case 'N':
    case 'n':
    case 'h':
    case 'H':
    case 'k':
    case 'K':
    case '9':
    case '(':
    case '0':
    case ')': return true;
    default: return false;
  }
}

}  // namespace fl
