#include "app/key_table.h"

#include <cstdint>

#include "app/catalogue.h"
#include "app/driver.h"
#include "gfx/palette.h"
#include "gfx/screen.h"
#include "render/renderer.h"
#include "render/transform.h"
#include "sound/playback.h"

namespace fl {

namespace {

constexpr int16_t kTurnStep = 11;

int16_t TurnedBy(int16_t angle, int16_t step) {
  return static_cast<int16_t>((angle + step + 360) % 360);
}

}  // namespace

void ActOnKey(uint8_t key) {
  switch (key) {
    case 'u':
    case 'U': gViewAngles.aboutX = TurnedBy(gViewAngles.aboutX, kTurnStep); break;
    case 'N':
    case 'n': gViewAngles.aboutX = TurnedBy(gViewAngles.aboutX, -kTurnStep); break;
    case 'h':
    case 'H': gViewAngles.aboutY = TurnedBy(gViewAngles.aboutY, -kTurnStep); break;
    case 'k':
    case 'K': gViewAngles.aboutY = TurnedBy(gViewAngles.aboutY, kTurnStep); break;
    case '9':
    case '(': gViewAngles.aboutZ = TurnedBy(gViewAngles.aboutZ, -kTurnStep); break;
    case '0':
    case ')': gViewAngles.aboutZ = TurnedBy(gViewAngles.aboutZ, kTurnStep); break;
    case '+':
    case '=':
      // An 8-bit register: 127 + 1 wraps to -128.
      gPaletteOffset = static_cast<int8_t>(static_cast<uint8_t>(gPaletteOffset) + 1);
      break;
    case '-': gPaletteOffset = static_cast<int8_t>(static_cast<uint8_t>(gPaletteOffset) - 1); break;
    case ']':
      gCatalogueIndex = static_cast<int16_t>((gCatalogueIndex + 1) % kCatalogueSize);
      SelectCataloguePalette(gCatalogueIndex);
      ShowCataloguePalette();
      break;
    case '[':
      gCatalogueIndex =
          static_cast<int16_t>((gCatalogueIndex + kCatalogueSize - 1) % kCatalogueSize);
      SelectCataloguePalette(gCatalogueIndex);
      ShowCataloguePalette();
      break;
    case '3': RenderLandscape(); break;
    case 'r':
    case 'R':
      ClearScreen(gFramebuffer);
      RenderLandscape();
      break;
    case '2': PlayLandscape(); break;
    case 'C':
    case 'c': ClearScreen(gFramebuffer); break;
    case ',':
      if (gFramePauseMs > 0) --gFramePauseMs;
      break;
    case '.':
      // Stays at the top of its 16 bits rather than wrap to a negative pause.
      if (gFramePauseMs < INT16_MAX) ++gFramePauseMs;
      break;
    default: break;
  }
}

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
