#include "app/driver.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/catalogue.h"
#include "app/key_table.h"
#include "app/options.h"
#include "app/output_files.h"
#include "app/palette_report.h"
#include "console/console.h"
#include "console/lifecycle.h"
#include "files/atomic_file.h"
#include "files/glb_writer.h"
#include "files/png_writer.h"
#include "files/screen_recorder.h"
#include "files/stl_writer.h"
#include "files/tone_log.h"
#include "files/tune_file.h"
#include "gfx/palette.h"
#include "gfx/screen.h"
#include "pc/random.h"
#include "platform/create_platform.h"
#include "platform/platform.h"
#include "render/large_picture.h"
#include "render/renderer.h"
#include "terrain/heightmap.h"
#include "terrain/solid.h"

namespace fl {

namespace {

constexpr std::string_view kGranularityPrompt = "Granularity(Negative val quits):";
constexpr std::string_view kPalettePrompt = "Palette file name(Enter uses default = VOLCANO): ";
constexpr std::string_view kDefaultPaletteName = "VOLCANO";
constexpr size_t kMaxPathLength = 255;
constexpr uint16_t kGraphicsMode = 0x13;
constexpr int kPaletteEntries = 256;
constexpr uint8_t kEscape = 27;
constexpr uint8_t kNoKey = 0x20;

// F9 in a window: recording-NNN.webm in the current folder, its name
// claimed at once.
RecordingStart StartWindowRecording() {
  RecordingStart start;
  OutputNumbers numbers;  // the first free name, whatever the run has written
  if (!NextOutputPath(numbers, "", OutputKind::WindowRecording, start.path, start.error))
    return start;
  start.recorder = CreateRecorder(start.path, start.error, /*inBackground=*/true);
  if (!start.recorder) std::remove(start.path.c_str());
  start.shownPath = FullPath(start.path);
  return start;
}

// A picture that cannot be written is reported and the run goes on: the
// script may still have keys and pictures to come.
void WritePictures(RunState& run, const PicturesDue& due) {
  const std::string& snapDir = run.settings.snapDir;
  std::string path, error;
  for (uint16_t i = 0; i < due.screenSnaps; ++i) {
    if (!NextOutputPath(run.outputNumbers, snapDir, OutputKind::Screen, path, error) ||
        !WriteIndexedPng(path, kScreenWidth, kScreenHeight, DisplayMemory, ColourRegisters,
                         kScreenPixels, error))
      ReportUnwritten(run.machine, run.outputs, error);
  }
  for (uint16_t i = 0; i < due.heightmapSnaps; ++i) {
    // Row-major storage already puts row y + 1, column x + 1 at pixel (x, y).
    if (!NextOutputPath(run.outputNumbers, snapDir, OutputKind::Heightmap, path, error) ||
        !WriteGreyPng(path, kGridSize, kGridSize, run.terrain.heightmap.cells.data(), error))
      ReportUnwritten(run.machine, run.outputs, error);
  }
  for (uint16_t i = 0; i < due.screenshots; ++i) {
    if (!NextOutputPath(run.outputNumbers, snapDir, OutputKind::Screenshot, path, error)) {
      ReportUnwritten(run.machine, run.outputs, error);
    } else if (WriteIndexedPng(path, kScreenWidth, kScreenHeight, DisplayMemory, ColourRegisters,
                               kScreenPixels, error)) {
      ReportSaved(run.machine, "Screenshot", std::span(&path, 1));
    } else {
      std::remove(path.c_str());  // the name claimed for it
      ReportUnwritten(run.machine, run.outputs, error);
    }
  }
}

// The view drawn larger than the screen: the picture's memory is taken for
// the request alone.
bool WriteLargePicture(const RunState& run, const std::string& path, int width, int height,
                       std::string& error) {
  if (!LargePictureSizeOk(width, height)) {
    error = UnwrittenMessage(path, "cannot draw a picture of " + std::to_string(width) + " x " +
                                       std::to_string(height) + ": the largest is " +
                                       std::to_string(kMaxCanvasWidth) + " x " +
                                       std::to_string(kMaxCanvasHeight));
    return false;
  }
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  const PixelShape shape = LargePicturePixels(width, height);
  RenderLargePicture(run.terrain.heightmap, run.view, Canvas{pixels.data(), width, height}, shape);
  return WriteIndexedPng(path, width, height, pixels.data(), ColourRegisters, shape, error);
}

void WriteLargePictures(RunState& run, const PicturesDue& due) {
  std::string path, error;
  for (uint16_t i = 0; i < due.largePictureCount; ++i) {
    const PicturesDue::LargePicture size = due.largePictures[i];
    if (!NextOutputPath(run.outputNumbers, run.settings.snapDir, OutputKind::LargePicture, path,
                        error) ||
        !WriteLargePicture(run, path, size.width, size.height, error))
      ReportUnwritten(run.machine, run.outputs, error);
  }
  for (uint16_t i = 0; i < due.windowLargePictureCount; ++i) {
    const PicturesDue::LargePicture size = due.windowLargePictures[i];
    if (!NextOutputPath(run.outputNumbers, run.settings.snapDir, OutputKind::WindowPicture, path,
                        error)) {
      ReportUnwritten(run.machine, run.outputs, error);
    } else if (WriteLargePicture(run, path, size.width, size.height, error)) {
      ReportSaved(run.machine, "Picture", std::span(&path, 1));
    } else {
      std::remove(path.c_str());  // the name claimed for it
      ReportUnwritten(run.machine, run.outputs, error);
    }
  }
}

// The sound file is rendered and written beside the view, which goes on.
void WriteTune(RunState& run, std::vector<SpeakerEvent> events, uint64_t endMs) {
  // A later {tune}'s playback replaces the file once the one before is in.
  CollectBackgroundFile(run.machine, run.outputs, run.tune, /*wait=*/true);
  run.tuneWritten = true;
  run.tune.path = run.settings.tunePath;
  run.tune.what = "Tune";
  StartBackgroundFile(
      run.tune, [path = run.tune.path, events = std::move(events), endMs](std::string& error) {
        return WriteTuneFile(path, events, endMs, error);
      });
}

// The key that starts a playback, after {tune}: its speaker calls are
// noted as it plays and written once it is over.
void ActOnKeyNotingTune(RunState& run, uint8_t key) {
  if (key != '2' || !run.tuneArmed) {
    ActOnKey(run, key);
    return;
  }
  run.tuneArmed = false;
  std::vector<SpeakerEvent> events;
  events.reserve(2 * kGridSize * kGridSize + 1);
  run.playback.score = &events;
  run.playback.scoreMs = 0;
  ActOnKey(run, key);
  run.playback.score = nullptr;
  WriteTune(run, std::move(events), run.playback.scoreMs);
}

// The landscape on the screen as a solid (.stl) and a coloured model (.glb).
bool WriteModelFiles(const Heightmap& map, const OutputPaths& paths, std::string& error) {
  const LandscapeModel model = BuildLandscapeModel(map, ColourRegisters);
  return WriteStl(paths.solid, BuildLandscapeSolid(map), error) &&
         WriteGlb(paths.model, model.top, model.sides, error);
}

void WriteModels(RunState& run, const PicturesDue& due) {
  const std::string& snapDir = run.settings.snapDir;
  const Heightmap& map = run.terrain.heightmap;
  OutputPaths paths;
  std::string error;
  for (uint16_t i = 0; i < due.meshes; ++i) {
    if (!NextOutputPaths(run.outputNumbers, snapDir, OutputKind::Landscape, paths, error) ||
        !WriteModelFiles(map, paths, error))
      ReportUnwritten(run.machine, run.outputs, error);
  }
  for (uint16_t i = 0; i < due.windowMeshes; ++i) {
    if (!NextOutputPaths(run.outputNumbers, snapDir, OutputKind::WindowLandscape, paths, error)) {
      ReportUnwritten(run.machine, run.outputs, error);
    } else if (WriteModelFiles(map, paths, error)) {
      run.machine.Saved(paths.solid);
      run.machine.Saved(paths.model);
      const std::string both[] = {paths.solid, paths.model};
      ReportSaved(run.machine, "Landscape", both);
    } else {
      std::remove(paths.solid.c_str());  // the names claimed for them
      std::remove(paths.model.c_str());
      ReportUnwritten(run.machine, run.outputs, error);
    }
  }
}

// Live turning: the turning keys already waiting are taken now, each as it
// would act on its own pass, and the view is drawn once after the last of
// them, so the picture keeps up with a held key.  Any other key waits for
// its own pass.
void TurnLive(RunState& run) {
  Keystroke next;
  while (run.machine.KeyAvailable() && run.machine.PeekKey(next) &&
         IsTurningKey(next.code == 0 ? next.scan : next.code)) {
    uint8_t key = run.machine.ReadKey();
    if (key == 0) key = run.machine.ReadKey();
    run.lastKey = key;
    ActOnKey(run, key);
  }
  ClearScreen(gFramebuffer);
  RenderLandscape(run.terrain.heightmap, run.view, run.clipWindow);
}

// A pointer's steps (a drag, a wheel, a page's turning buttons), taken at a
// key poll that found no key: each turns as its key would, and the view is
// drawn once after the last of them, as "r" would draw it then, so a drag
// shows a picture a pass however fast it goes.  True when it drew.
bool TurnByPointer(RunState& run) {
  const TurnSteps turn = run.machine.TakeTurn();
  if (!turn.Any()) return false;
  const auto act = [&run](int steps, uint8_t forward, uint8_t back) {
    for (int i = 0; i < steps; ++i) ActOnKey(run, forward);
    for (int i = 0; i > steps; --i) ActOnKey(run, back);
  };
  act(turn.across, 'k', 'h');
  act(turn.upDown, 'u', 'n');
  act(turn.roll, '0', '9');
  ActOnKey(run, 'r');
  return true;
}

// The view's text follows the angles and the cycling speed as they change.
void FollowView(RunState& run) {
  const ViewAngles a = run.view.viewAngles;
  const std::array<int16_t, 3> angles{a.aboutX, a.aboutY, a.aboutZ};
  ViewInfo& shown = run.shownView;
  // The colours' shift is told once they stand: while they cycle it moves
  // at every pass.
  const bool shiftShown = run.paletteOffset != 0 || shown.shift == run.paletteShift;
  if (shown.angles == angles && shown.cycle == run.paletteOffset && shiftShown) return;
  shown.angles = angles;
  shown.cycle = run.paletteOffset;
  shown.shift = run.paletteShift;
  run.machine.SetViewInfo(shown);
}

int16_t ClampToInt16(int32_t value) {
  return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

// Puts the machine back after any end of the run.  A stop request arriving
// meanwhile must not cut the tear-down short.  The speaker needs no call here:
// a back end falls silent when it is destroyed, and the tone log keeps only
// the program's own speaker calls.
void TearDown(RunState& run, bool restoreTextMode) {
  try {
    if (restoreTextMode && run.machine.InGraphicsMode()) run.machine.RestoreTextMode();
  } catch (const ProgramExit& exit) {
    if (exit.breakKey) ConsoleReportBreak(run.console);
  } catch (const std::exception& e) {
    std::cerr << "fractal-landscape: " << e.what() << std::endl;
  }
  ConsoleShutdown(run.console);
  std::fflush(stdout);
}

}  // namespace

void StartUp(RunState& run) {
  InitGraphics(run.clipWindow);
  run.view.projectionDistance = 100;
  run.framePauseMs = 10;
  run.catalogueIndex = kFirstCatalogueIndex;
}

void RunCycle(RunState& run) {
  run.view.eyePosition = Point3{0.0, 0.0, -100.0};
  run.view.viewAngles = ViewAngles{0, 0, 0};
  // A view opened by its text answers the questions once, as if typed.
  const std::optional<ViewLink> opening = std::exchange(run.settings.firstView, std::nullopt);

  ConsoleWrite(run.console, kGranularityPrompt);
  int32_t granularity = 0;
  if (opening) {
    granularity = opening->granularity;
    ConsoleWrite(run.console, std::to_string(granularity) + "\n");
  } else {
    granularity = ConsoleReadInteger(run.console);
    ConsoleSkipLine(run.console);
  }
  // Beyond 16 bits: a huge roughness is the roughest, a huge negative quits.
  run.terrain.granularity = ClampToInt16(granularity);
  if (run.terrain.granularity < 0) ExitProgram(0);

  ConsoleWrite(run.console, kPalettePrompt);
  std::string typed;
  if (opening) {
    typed = opening->palette;
    ConsoleWrite(run.console, typed + "\n");
  } else {
    typed = ConsoleReadText(run.console, kMaxPathLength);
  }
  const std::string name = typed.empty() ? std::string(kDefaultPaletteName) : typed;
  run.palettePath = "MAPS\\" + name + ".MAP";
  if (run.palettePath.size() > kMaxPathLength) run.palettePath.resize(kMaxPathLength);

  run.machine.SetVideoMode(kGraphicsMode);
  if (!LoadPalette(run.palette, run.palettePath, kPaletteEntries)) {
    // Standard output stays the dialogue's own.  After the mode set, which
    // clears a text screen, so the line stays above the prompt that follows.
    const std::string why = "fractal-landscape: " + PaletteFailureMessage(run.palettePath);
    const std::string brief = PaletteFailureBrief(name, run.palettePath);
    run.machine.RestoreTextMode();
    ConsoleNotice(run.console, why, brief);
    return;
  }
  run.paletteShift = 0;
  const RunSettings& settings = run.settings;
  const uint32_t seed = opening                 ? opening->seed
                        : settings.seedOverride ? *settings.seedOverride
                                                : run.machine.ClockSeed();
  SeedRandom(run.random, seed);
  GenerateLandscape(run.terrain, run.random);
  std::string shownName = FoundPaletteName(run.palettePath);
  if (shownName.empty()) shownName = name;
  // A name with a folder in it is kept as typed: the name found drops it.
  const bool inFolder = name.find_first_of("\\/") != std::string::npos;
  run.shownView = ViewInfo{};
  run.shownView.granularity = run.terrain.granularity;
  run.shownView.palette = shownName;
  run.shownView.seed = seed;
  run.shownView.live = settings.liveTurning;
  run.shownView.paletteAnswer = inFolder ? name : std::move(shownName);
  if (opening) {
    run.view.viewAngles = ViewAngles{opening->angles[0], opening->angles[1], opening->angles[2]};
    run.shownView.angles = opening->angles;
    run.shownView.cycle = opening->cycle;
    // The colours as they were shown: turned by their shift, the way
    // cycling turned them (at most 127 places a turn).
    const int shift = opening->shift;
    RotatePalette(run.palette, static_cast<int8_t>(shift > 127 ? shift - 255 : shift));
    run.paletteShift = opening->shift;
    run.shownView.shift = opening->shift;
  }
  run.machine.SetViewInfo(run.shownView);
  ClearScreen(gFramebuffer);
  RenderLandscape(run.terrain.heightmap, run.view, run.clipWindow);
  if (!settings.tunePath.empty() && !settings.tuneAfterScript && !run.tuneWritten) {
    uint64_t endMs = 0;
    std::vector<SpeakerEvent> score = ScoreOfPlayback(run.playback, run.terrain.heightmap, endMs);
    WriteTune(run, std::move(score), endMs);
  }
  run.paletteOffset = opening ? opening->cycle : 0;
  while (ViewLoopPass(run)) {
  }
  run.machine.RestoreTextMode();
}

bool ViewLoopPass(RunState& run) {
  run.lastKey = PollKey(run);
  const bool turned = run.lastKey == kNoKey && TurnByPointer(run);
  ActOnKeyNotingTune(run, run.lastKey);
  if (run.settings.liveTurning && IsTurningKey(run.lastKey)) TurnLive(run);
  FollowView(run);
  RotatePalette(run.palette, run.paletteOffset);
  run.paletteShift = static_cast<uint8_t>((run.paletteShift + run.paletteOffset + 255) % 255);
  run.machine.WaitRetrace();
  // A pointer's picture is shown at the retrace and the next one drawn at
  // once: the pause would only hold back a drag that the picture already
  // holds back.
  if (run.framePauseMs > 0 && !turned) run.machine.Delay(static_cast<uint16_t>(run.framePauseMs));
  return run.lastKey != kEscape;
}

uint8_t PollKey(RunState& run) {
  WatchStreamedOutputs(run.machine, run.outputs, run.streamedOutputs);
  CollectBackgroundFile(run.machine, run.outputs, run.tune, /*wait=*/false);
  const PicturesDue due = run.machine.BeginKeyPoll();
  if (due.Any()) {
    WritePictures(run, due);
    WriteModels(run, due);
    WriteLargePictures(run, due);
    if (due.tuneRecordings != 0) run.tuneArmed = true;
  }
  return run.machine.KeyAvailable() ? run.machine.ReadKey() : kNoKey;
}

int Main(int argc, char** argv) {
  OpenMissingStandardStreams();
  try {
    Options options;
    const OptionsOutcome parsed = ParseOptions(argc, argv, options, std::cout, std::cerr);
    if (!parsed.run) return parsed.exitCode;

    // Refused before anything runs, as a bad option is.
    std::unique_ptr<ScreenRecorder> recorder;
    std::unique_ptr<ToneLog> toneLog;
    std::string error;
    if (!options.recordPath.empty() && !(recorder = CreateRecorder(options.recordPath, error))) {
      std::cerr << "fractal-landscape: " << error << std::endl;
      return 2;
    }
    if (!options.toneLogPath.empty()) {
      toneLog = std::make_unique<ToneLog>();
      if (!toneLog->Open(options.toneLogPath, error)) {
        std::cerr << "fractal-landscape: " << error << std::endl;
        return 2;
      }
    }
    std::vector<StreamedOutput> streamed;
    if (recorder) {
      streamed.push_back({[&recorder] { return recorder->Failure(); },
                          [&recorder](std::string& e) { return recorder->Finish(e); }});
    }
    if (toneLog) {
      streamed.push_back({[&toneLog] { return toneLog->Failure(); },
                          [&toneLog](std::string& e) { return toneLog->Close(e); }});
    }

    options.platform.recorder = recorder.get();
    options.platform.toneLog = toneLog.get();
    // F9's recordings: one that cannot be written makes the exit status say so.
    bool keyRecordingUnwritten = false;
    options.platform.startRecording = [&keyRecordingUnwritten] {
      RecordingStart start = StartWindowRecording();
      start.unwritten = [&keyRecordingUnwritten] { keyRecordingUnwritten = true; };
      return start;
    };
    std::unique_ptr<Platform> platform = CreatePlatform(std::move(options.platform), error);
    if (!platform) {
      std::cerr << "fractal-landscape: " << error << std::endl;
      OutputOutcome outcome;
      FinishStreamedOutputs(outcome, streamed);
      return 1;
    }
    // A state of its own for every run, on the heap: it holds whole
    // pictures' working storage.
    const auto run = std::make_unique<RunState>(*platform);
    run->settings = RunSettings{options.seed, options.snapDir,  options.live,
                                options.view, options.tunePath, options.tuneAfterScript};
    run->streamedOutputs = std::move(streamed);
    InstallSignalHandlers();
    ConsoleStart(run->console, platform->TextConsole());

    int code = 0;
    bool restoreTextMode = false;
    try {
      StartUp(*run);
      for (;;) RunCycle(*run);
    } catch (const ProgramExit& exit) {
      code = exit.code;
      restoreTextMode = exit.restoreTextMode;
      if (exit.breakKey) ConsoleReportBreak(run->console);
      // A runtime error or "^C" stays readable in a window.
      if (code != 0) platform->HoldEnding(code);
    } catch (const std::exception& e) {
      std::cerr << "fractal-landscape: " << e.what() << std::endl;
      code = 1;
      restoreTextMode = true;
    }
    CollectBackgroundFile(*platform, run->outputs, run->tune, /*wait=*/true);
    // A tune asked for that no playback came to fill is a file not written.
    if (!run->settings.tunePath.empty() && !run->tuneWritten) {
      ReportUnwritten(*platform, run->outputs,
                      UnwrittenMessage(run->settings.tunePath,
                                       run->settings.tuneAfterScript
                                           ? "no playback followed {tune}"
                                           : "the run ended before its first landscape"));
    }
    TearDown(*run, restoreTextMode);
    // The recording is finished last, after the back end has shown its
    // final screen, however the run ended.
    platform.reset();
    FinishStreamedOutputs(run->outputs, run->streamedOutputs);
    if (keyRecordingUnwritten) run->outputs.unwritten = true;
    return ExitCodeOf(code, run->outputs);
  } catch (const std::exception& e) {
    std::cerr << "fractal-landscape: " << e.what() << std::endl;
    return 1;
  }
}

}  // namespace fl
