#include "app/driver.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <string_view>
#include <utility>

#include "app/catalogue.h"
#include "app/options.h"
#include "gfx/palette.h"
#include "gfx/screen.h"
#include "platform/console.h"
#include "platform/create_platform.h"
#include "platform/lifecycle.h"
#include "platform/platform.h"
#include "platform/png_writer.h"
#include "platform/random.h"
#include "render/renderer.h"
#include "render/transform.h"
#include "sound/playback.h"
#include "terrain/heightmap.h"

namespace fl {

int16_t gCatalogueIndex = 0;
int16_t gFramePauseMs = 0;
int8_t gPaletteOffset = 0;
uint8_t gLastKey = 0;
std::string gPalettePath;

std::optional<uint32_t> gSeedOverride;
std::string gSnapDir;

namespace {

constexpr std::string_view kGranularityPrompt = "Granularity(Negative val quits):";
constexpr std::string_view kPalettePrompt = "Palette file name(Enter uses default = VOLCANO): ";
constexpr std::string_view kDefaultPaletteName = "VOLCANO";
constexpr size_t kMaxPathLength = 255;
constexpr uint16_t kGraphicsMode = 0x13;
constexpr int kPaletteEntries = 256;
constexpr int16_t kTurnStep = 11;
constexpr uint8_t kEscape = 27;
constexpr uint8_t kNoKey = 0x20;

// Pictures written so far, numbered from 1 over the run, one count per kind.
unsigned gScreenSnapsWritten = 0;
unsigned gHeightmapSnapsWritten = 0;

int16_t TurnedBy(int16_t angle, int16_t step) {
  return static_cast<int16_t>((angle + step + 360) % 360);
}

std::string SnapshotPath(const char* kind, unsigned number) {
  char name[32];
  std::snprintf(name, sizeof name, "%s-%03u.png", kind, number);
  if (gSnapDir.empty()) return name;
  std::string path = gSnapDir;
  if (path.back() != '/') path += '/';
  return path + name;
}

// A picture that cannot be written is reported and the run goes on: the
// script may still have keys and pictures to come.
void WriteSnapshots(const PicturesDue& events) {
  std::string error;
  for (uint16_t i = 0; i < events.screenSnaps; ++i) {
    const std::string path = SnapshotPath("screen", ++gScreenSnapsWritten);
    if (!WriteScreenPng(path, false, error)) std::cerr << "fractal-landscape: " << error << std::endl;
  }
  for (uint16_t i = 0; i < events.heightmapSnaps; ++i) {
    const std::string path = SnapshotPath("heightmap", ++gHeightmapSnapsWritten);
    // Row-major storage already puts row y + 1, column x + 1 at pixel (x, y).
    if (!WriteGreyPng(path, kGridSize, kGridSize, gHeightmap.cells.data(), error))
      std::cerr << "fractal-landscape: " << error << std::endl;
  }
}

int16_t ClampToInt16(int32_t value) {
  return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

// Puts the machine back after any end of the run.  A stop request arriving
// meanwhile must not cut the tear-down short.  The speaker needs no call here:
// a back end falls silent when it is destroyed, and the tone log keeps only
// the program's own speaker calls.
void TearDown(bool restoreTextMode) {
  try {
    if (restoreTextMode && gPlatform->InGraphicsMode()) RestoreTextMode();
  } catch (const ProgramExit&) {
  } catch (const std::exception& e) {
    std::cerr << "fractal-landscape: " << e.what() << std::endl;
  }
  ConsoleShutdown();
  std::fflush(stdout);
}

}  // namespace

void StartUp() {
  InitGraphics();
  gProjectionDistance = 100;
  BuildSineTable();
  gFramePauseMs = 10;
  gCatalogueIndex = 18;
}

void RunCycle() {
  gEyePosition = Point3{0.0, 0.0, -100.0};
  gViewAngles = ViewAngles{0, 0, 0};

  ConsoleWrite(kGranularityPrompt);
  const int32_t granularity = ConsoleReadInteger();
  ConsoleSkipLine();
  // Beyond 16 bits: a huge roughness is the roughest, a huge negative quits.
  gGranularity = ClampToInt16(granularity);
  if (gGranularity < 0) ExitProgram(0);

  ConsoleWrite(kPalettePrompt);
  const std::string typed = ConsoleReadText(kMaxPathLength);
  if (typed.empty()) {
    gPalettePath = "MAPS\\VOLCANO.MAP";
  } else {
    gPalettePath = "MAPS\\" + typed + ".MAP";
    if (gPalettePath.size() > kMaxPathLength) gPalettePath.resize(kMaxPathLength);
  }

  SetVideoMode(kGraphicsMode);
  if (!LoadPalette(gPalettePath, kPaletteEntries)) {
    RestoreTextMode();
    return;
  }
  const uint32_t seed = gSeedOverride ? *gSeedOverride : gPlatform->ClockSeed();
  SeedRandom(seed);
  GenerateLandscape();
  gPlatform->SetViewInfo(
      ViewInfo{gGranularity, typed.empty() ? std::string(kDefaultPaletteName) : typed, seed});
  ClearScreen(gFramebuffer);
  RenderLandscape();
  gPaletteOffset = 0;
  while (ViewLoopPass()) {
  }
  RestoreTextMode();
}

bool ViewLoopPass() {
  gLastKey = PollKey();
  ActOnKey(gLastKey);
  RotatePalette(gPaletteOffset);
  WaitRetrace();
  if (gFramePauseMs > 0) gPlatform->Delay(static_cast<uint16_t>(gFramePauseMs));
  return gLastKey != kEscape;
}

uint8_t PollKey() {
  const PicturesDue events = gPlatform->BeginKeyPoll();
  if (events.screenSnaps != 0 || events.heightmapSnaps != 0) WriteSnapshots(events);
  return gPlatform->KeyAvailable() ? gPlatform->ReadKey() : kNoKey;
}

void ActOnKey(uint8_t key) {
  switch (key) {
    case 'u':
    case 'U':
      gViewAngles.aboutX = TurnedBy(gViewAngles.aboutX, kTurnStep);
      break;
    case 'N':
    case 'n':
      gViewAngles.aboutX = TurnedBy(gViewAngles.aboutX, -kTurnStep);
      break;
    case 'h':
    case 'H':
      gViewAngles.aboutY = TurnedBy(gViewAngles.aboutY, -kTurnStep);
      break;
    case 'k':
    case 'K':
      gViewAngles.aboutY = TurnedBy(gViewAngles.aboutY, kTurnStep);
      break;
    case '9':
    case '(':
      gViewAngles.aboutZ = TurnedBy(gViewAngles.aboutZ, -kTurnStep);
      break;
    case '0':
    case ')':
      gViewAngles.aboutZ = TurnedBy(gViewAngles.aboutZ, kTurnStep);
      break;
    case '+':
    case '=':
      // An 8-bit register: 127 + 1 wraps to -128.
      gPaletteOffset = static_cast<int8_t>(static_cast<uint8_t>(gPaletteOffset) + 1);
      break;
    case '-':
      gPaletteOffset = static_cast<int8_t>(static_cast<uint8_t>(gPaletteOffset) - 1);
      break;
    case ']':
      gCatalogueIndex = static_cast<int16_t>((gCatalogueIndex + 1) % kCatalogueSize);
      SelectCataloguePalette(gCatalogueIndex);
      break;
    case '[':
      gCatalogueIndex = static_cast<int16_t>((gCatalogueIndex + kCatalogueSize - 1) % kCatalogueSize);
      SelectCataloguePalette(gCatalogueIndex);
      break;
    case '3':
      RenderLandscape();
      break;
    case 'r':
    case 'R':
      ClearScreen(gFramebuffer);
      RenderLandscape();
      break;
    case '2':
      PlayLandscape();
      break;
    case 'C':
    case 'c':
      ClearScreen(gFramebuffer);
      break;
    case ',':
      if (gFramePauseMs > 0) --gFramePauseMs;
      break;
    case '.':
      // Stays at the top of its 16 bits rather than wrap to a negative pause.
      if (gFramePauseMs < INT16_MAX) ++gFramePauseMs;
      break;
    default:
      break;
  }
}

int Main(int argc, char** argv) {
  OpenMissingStandardStreams();
  try {
    Options options;
    const OptionsOutcome parsed = ParseOptions(argc, argv, options, std::cout, std::cerr);
    if (!parsed.run) return parsed.exitCode;

    std::string error;
    std::unique_ptr<Platform> platform = CreatePlatform(std::move(options.platform), error);
    if (!platform) {
      std::cerr << "fractal-landscape: " << error << std::endl;
      return 1;
    }
    gSeedOverride = options.seed;
    gSnapDir = options.snapDir;
    gPlatform = platform.get();
    InstallSignalHandlers();
    ConsoleInit();
    SetConsoleDevice(gPlatform->TextConsole());

    int code = 0;
    bool restoreTextMode = false;
    try {
      StartUp();
      for (;;) RunCycle();
    } catch (const ProgramExit& exit) {
      code = exit.code;
      restoreTextMode = exit.restoreTextMode;
    } catch (const std::exception& e) {
      std::cerr << "fractal-landscape: " << e.what() << std::endl;
      code = 1;
      restoreTextMode = true;
    }
    TearDown(restoreTextMode);
    SetConsoleDevice(nullptr);
    gPlatform = nullptr;
    platform.reset();
    return code;
  } catch (const std::exception& e) {
    std::cerr << "fractal-landscape: " << e.what() << std::endl;
    return 1;
  }
}

}  // namespace fl
