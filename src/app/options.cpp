/*
 * Turns the command line into an Options to run with, or into an exit code once something has been
 * printed. Two builds of ParseOptions share ParseDecimal and ViewTextProblem: the Emscripten one
 * walks argv by hand for three options, and the desktop one leaves the splitting to CLI11 and then
 * tests what is left. Values are written into the caller's Options as they are met, so its
 * contents count only when the outcome says to run. File names, folders, the palette and the key
 * script are judged here, before the run starts.
 */
#include "app/options.h"

#if !defined(__EMSCRIPTEN__)
#include <CLI/CLI.hpp>
#endif
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ostream>
#include <string_view>
#include <utility>

#include "app/palette_report.h"
#include "files/atomic_file.h"
#include "files/dos_paths.h"
#include "files/screen_recorder.h"
#include "files/tune_file.h"

namespace fl {

namespace {

constexpr int kOptionErrorExit = 2;

// Plain decimal digits only: CLI11's own conversion would read "010" as
// octal and "0x10" as hex, and a seed is copied from a window title.
std::optional<uint64_t> ParseDecimal(const std::string& text, uint64_t max) {
  // Twenty digits are as many as the largest 64-bit number has. Leading zeros count towards them,
  // so "007" passes as 7.
  if (text.empty() || text.size() > 20) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tested before the multiplication, not after it. With max 4294967295 and value 429496729, a
    // last digit 5 passes, since (max - 5) / 10 is 429496729, and a 6 is refused, since (max - 6)
    // / 10 is 429496728.
    if (value > (max - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

#if !defined(__EMSCRIPTEN__)
// The lambda holds copies of the limits and the range text, since CLI11 runs it at parse time,
// after this call has returned.
CLI::Validator DecimalRange(uint64_t min, uint64_t max) {
  const std::string range = std::to_string(min) + ".." + std::to_string(max);
  return CLI::Validator(
      [min, max, range](std::string& text) -> std::string {
        const std::optional<uint64_t> value = ParseDecimal(text, max);
        // CLI11 takes an empty string as a pass and any other as the reason for refusing.
        if (!value || *value < min) return "\"" + text + "\" is not a whole number in " + range;
        return {};
      },
      range);
}

#endif

}  // namespace

std::string ViewTextProblem(std::string_view text, ViewLink& link) {
  std::string error;
  if (!ParseViewLink(text, link, error)) return error;
  // A palette that is not there is refused now, not once the window is open.
  const std::string path = "MAPS\\" + link.palette + ".MAP";
  // The path is in DOS form, so a palette NAME is looked up as MAPS\NAME.MAP; a negative `opened`
  // counts as not there.
  if (LookUpDosFile(path).opened < 0) return PaletteFailureMessage(path);
  return {};
}

#if defined(__EMSCRIPTEN__)
// The page passes only what its address can ask for (page.js), so it has no
// use for the command line's parser, a fifth of the program's size: these
// options, read as the desktop reads them.
OptionsOutcome ParseOptions(int argc, const char* const* argv, Options& options, std::ostream&,
                            std::ostream& err) {
  // A refusal is one line on err and exit code 2. It does not undo what earlier arguments have
  // already set in options.
  const auto refuse = [&err](const std::string& problem) {
    err << "fractal-landscape: " << problem << "\n";
    return OptionsOutcome{false, kOptionErrorExit};
  };
  bool seedGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view name = argv[i];
    if (name == "--live") {
      options.live = true;
      continue;
    }
    if (name != "--seed" && name != "--view")
      return refuse("the page has no option " + std::string(name));
    // Must come before the ++i below, which would otherwise step past the last argument. The next
    // argument is the value whatever it looks like, so "--seed --live" is refused as a seed that
    // is no number.
    if (i + 1 >= argc) return refuse(std::string(name) + ": 1 required TEXT missing");
    const std::string value = argv[++i];
    if (name == "--seed") {
      const std::optional<uint64_t> seed = ParseDecimal(value, 4294967295u);
      if (!seed) return refuse("--seed: \"" + value + "\" is not a whole number in 0..4294967295");
      options.seed = static_cast<uint32_t>(*seed);
      seedGiven = true;
    } else {
      ViewLink link;
      if (const std::string problem = ViewTextProblem(value, link); !problem.empty())
        return refuse("--view: " + problem);
      options.view = std::move(link);
    }
  }
  // Tested after the loop, so the two exclude each other in either order.
  if (seedGiven && options.view) return refuse("--view excludes --seed");
  return {true, 0};
}
#else
// Works in three steps: the options are declared with the variables they fill, CLI11 parses and
// runs their checks, and then the texts are converted and the rules CLI11 was not given are
// tested. The first problem met ends it, so the order of the tests decides which message is shown.
OptionsOutcome ParseOptions(int argc, const char* const* argv, Options& options, std::ostream& out,
                            std::ostream& err) {
  CLI::App app{
      "Grows a fractal landscape and shows it on an emulated 320 x 200 VGA screen, with colour "
      "cycling and a PC-speaker tune.  The dialogue runs on the window's text screen (or the "
      "terminal).",
      "fractal-landscape"};
  app.footer(
      "Keys in the view:\n"
      "  u U / n N     tilt the landscape 11 degrees / tilt it back\n"
      "  h H / k K     turn it about the vertical axis one way / the other\n"
      "  9 ( / 0 )     roll it about the line of sight one way / the other\n"
      "  r R           clear the screen and draw the landscape\n"
      "  3             draw it again over the picture\n"
      "  c C           clear the screen\n"
      "  + = / -       colour cycling one step faster / slower (either way)\n"
      "  ] / [         next / previous palette of the catalogue\n"
      "  2             play the landscape as a tune (any key silences it)\n"
      "  , / .         shorter / longer pause between frames\n"
      "  Escape        back to the dialogue\n"
      "  F12           in the window: save a screenshot in the current folder\n"
      "  F11           in the window: save the landscape as .stl and .glb models there\n"
      "  F10           in the window: save the view as a 3840 x 2880 picture there\n"
      "  F9            in the window: start / stop recording a video with sound there\n"
      "  Alt+Enter     in the window: full screen on and off\n"
      "  F1            in the window: these keys over the picture; the next key hides them\n"
      "  mouse         in the window: drag to turn, the wheel to roll\n"
      "The turning keys show after r, R or 3 (at once with --live).  Cursor and\n"
      "function keys act as the character of their scan code (Up as H, Left as K,\n"
      "Insert as R).  More in man 6 fractal-landscape.");
  app.failure_message([](const CLI::App*, const CLI::Error& e) {
    return std::string("fractal-landscape: ") + e.what() +
           "\nRun with --help for more information.\n";
  });

  // The numbers arrive as text so that ParseDecimal reads them and not CLI11. Further down, an
  // empty seedText or scaleText is taken as the option left out.
  std::string seedText, keysText, scaleText, scalingText, viewText;
  bool version = false;
  app.add_flag("--headless", options.platform.headless,
               "No window and no sound device: the screen lives in memory, the clock is virtual");
  CLI::Option* seed =
      app.add_option("--seed", seedText, "Seed every landscape with N instead of the clock")
          ->type_name("N")
          ->check(DecimalRange(0, 4294967295u));
  // Naming `seed` as excluded works both ways, as CLI11 records the exclusion on both options.
  app.add_option("--view", viewText,
                 "Open the view named by TEXT, as the window's title and the page's address "
                 "give it: seed=N&g=N&palette=NAME&view=A,B,C&cycle=N&shift=N")
      ->type_name("TEXT")
      ->excludes(seed);
  app.add_option("--keys", keysText,
                 "Key presses for the view loop, e.g. \"uu3{wait 500}{snap}{esc}\"; the run ends "
                 "when they are used up")
      ->type_name("SCRIPT");
  // Kept for its count, which tells an empty folder name from an option left out.
  CLI::Option* snapDir =
      app.add_option(
             "--snap-dir", options.snapDir,
             "Folder for the files of {snap}, {hmap}, {mesh} and {big WxH} (default: the current "
             "folder)")
          ->type_name("DIR");
  app.add_option("--tone-log", options.toneLogPath, "Write one line per speaker call to FILE")
      ->type_name("FILE");
  app.add_option("--record", options.recordPath,
                 "Record what the graphics screen shows: an animated GIF, or a video with the "
                 "speaker's sound (WebM: VP9 and Opus; MP4: H.264 and AAC), 50 frames a second")
      ->type_name("FILE.gif|FILE.webm|FILE.mp4");
  app.add_option("--tune", options.tunePath,
                 "Write the first landscape's whole tune (or the playback after {tune} in the "
                 "key script) as sound, rendered as the window's speaker plays it")
      ->type_name("FILE.wav|FILE.flac");
  app.add_option("--scale", scaleText,
                 "Starting window size 320*N x 240*N (default: the size the last run left, "
                 "else 3)")
      ->type_name("N")
      ->check(DecimalRange(1, kMaxWindowScale));
  app.add_option("--scaling", scalingText,
                 "How the window shows the screen in its 4:3 area: sharp (whole repeats, then "
                 "filtered to fill it) or whole (whole repeats only); remembered with the window "
                 "(default sharp)")
      ->type_name("sharp|whole")
      ->check(CLI::IsMember({"sharp", "whole"}));
  app.add_flag("--mute", options.platform.mute, "No sound");
  app.add_flag("--terminal", options.platform.terminal,
               "The dialogue on the terminal; the window shows only the picture");
  app.add_flag("--live", options.live,
               "Redraw at once after every turning key, so a held key turns the landscape");
  app.add_flag("--version", version, "Print the version and exit");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 throws for --help as well, with code 0; exit prints the help on out or the error on
    // err. Its other codes are all turned into the one code for errors.
    const int code = app.exit(e, out, err);
    return {false, code == 0 ? 0 : kOptionErrorExit};
  }

  // Comes after parsing, so a faulty option beside --version is still an error, but before the
  // tests below, so a --record name with a wrong ending is not.
  if (version) {
    out << "fractal-landscape " FL_VERSION "\n";
    return {false, 0};
  }
  // Dereferenced without a test because DecimalRange has already put the same text and the same
  // maximum through ParseDecimal.
  if (!seedText.empty()) options.seed = static_cast<uint32_t>(*ParseDecimal(seedText, 4294967295u));
  if (!scaleText.empty()) {
    options.platform.scale = static_cast<int>(*ParseDecimal(scaleText, kMaxWindowScale));
    options.platform.scaleGiven = true;
  }
  if (!scalingText.empty()) {
    // The IsMember check lets just the two words through. A word added there must also be one that
    // ParseScaling knows, or there would be no value to dereference here.
    options.platform.scaling = *ParseScaling(scalingText);
    options.platform.scalingGiven = true;
  }
  // A file named by nothing would quietly not be written.
  const std::pair<const char*, const std::string*> files[] = {{"--record", &options.recordPath},
                                                              {"--tune", &options.tunePath},
                                                              {"--tone-log", &options.toneLogPath}};
  for (const auto& [option, path] : files) {
    // The path is empty both for an option left out and for one given an empty name; the count
    // tells them apart.
    if (app.count(option) != 0 && path->empty()) {
      err << "fractal-landscape: " << option << ": no file named\n";
      return {false, kOptionErrorExit};
    }
  }
  RecordingFormat recordingFormat;
  // The format itself is not kept: what matters here is whether the name has one.
  if (!options.recordPath.empty() && !RecordingFormatOf(options.recordPath, recordingFormat)) {
    // The name's ending says what the file holds.
    err << "fractal-landscape: --record " << options.recordPath
        << ": the name must end in .gif, .webm or .mp4\n";
    return {false, kOptionErrorExit};
  }
  // Goes by the count, so that an empty text is judged by ParseViewLink and not passed over.
  if (app.count("--view") != 0) {
    ViewLink link;
    if (const std::string problem = ViewTextProblem(viewText, link); !problem.empty()) {
      err << "fractal-landscape: --view: " << problem << "\n";
      return {false, kOptionErrorExit};
    }
    // Set once the link has passed both tests, so a refused one never reaches options.
    options.view = std::move(link);
  }
  if (snapDir->count() != 0) {
    if (const std::string problem = FolderProblem(options.snapDir); !problem.empty()) {
      err << "fractal-landscape: --snap-dir " << options.snapDir << ": " << problem << "\n";
      return {false, kOptionErrorExit};
    }
  }
  if (!keysText.empty()) {
    std::string error;
    if (!ParseKeyScript(keysText, options.platform.script, error)) {
      err << "fractal-landscape: " << error << "\n";
      return {false, kOptionErrorExit};
    }
  }
  const bool tuneAsked = std::any_of(
      options.platform.script.items.begin(), options.platform.script.items.end(),
      [](const ScriptItem& item) { return item.kind == ScriptItem::Kind::TuneRecording; });
  // A script that records a tune needs a file to put it in. The other way round is allowed: --tune
  // without {tune} takes the first landscape's tune.
  if (tuneAsked && options.tunePath.empty()) {
    err << "fractal-landscape: {tune} in the key script needs --tune FILE\n";
    return {false, kOptionErrorExit};
  }
  options.tuneAfterScript = tuneAsked;
  if (!options.tunePath.empty()) {
    TuneFormat format;
    if (!TuneFormatOf(options.tunePath, format)) {
      err << "fractal-landscape: --tune " << options.tunePath
          << ": the name must end in .wav or .flac\n";
      return {false, kOptionErrorExit};
    }
    // Refused now, not after the run that it would have held.
    if (const std::string problem = OutputProblem(options.tunePath); !problem.empty()) {
      err << "fractal-landscape: " << UnwrittenMessage(options.tunePath, problem) << "\n";
      return {false, kOptionErrorExit};
    }
  }
  return {true, 0};
}
#endif

}  // namespace fl
