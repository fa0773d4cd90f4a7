// A long run of the real view loop on the headless back end, with random
// keys from a fixed seed, that must keep its memory flat and never fail.
//
//   soak [--passes N] [--seed S]
//
// Every key of the table comes up, extended keys as 0 and their scan code,
// the catalogue keys, the redraws, playbacks and Escape (after which a new
// view starts as the cycle would start it).  Keys arrive by the program
// clock, so one lands during a playback and cuts it short, as a user's
// would.  The resident size is taken after the first 10,000 passes and at
// the end; the run fails when either grew by more than 1 MiB, when a pass
// breaks a rule of the view's state, or when a key of the table never came.
#include <sys/resource.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "app/catalogue.h"
#include "app/driver.h"
#include "console/lifecycle.h"
#include "files/dos_paths.h"
#include "gfx/palette.h"
#include "gfx/screen.h"
#include "pc/key_buffer.h"
#include "pc/random.h"
#include "render/renderer.h"
#include "render/transform.h"
#include "support/fake_platform.h"
#include "support/run_binary.h"
#include "support/viewer.h"
#include "terrain/heightmap.h"

namespace fl {
namespace {

constexpr uint64_t kBaselinePasses = 10000;
// AddressSanitizer holds freed memory back in its quarantine, so the resident
// size grows without a leak; its leak check at exit stands in for ours.
#if defined(__SANITIZE_ADDRESS__)
#define FL_SOAK_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FL_SOAK_UNDER_ASAN 1
#endif
#endif
#if defined(FL_SOAK_UNDER_ASAN)
constexpr bool kMemoryIsMeasurable = false;
#else
constexpr bool kMemoryIsMeasurable = true;
#endif
constexpr long kAllowedGrowthKiB = 1024;
constexpr uint8_t kEscape = 27;

// Keys and how often each comes, relative to the others.
struct KeyWeight {
  Keystroke key;
  int weight;
};

std::vector<KeyWeight> KeyMix() {
  std::vector<KeyWeight> mix;
  for (const char c : std::string_view("uUNnhHkK9(0)+=-][Cc,."))
    mix.push_back({{uint8_t(c), 0}, 10});
  // The costly ones: a picture, a playback, a new landscape.
  for (const char c : std::string_view("3rR")) mix.push_back({{uint8_t(c), 0}, 2});
  mix.push_back({{'2', 0}, 3});
  mix.push_back({{kEscape, 0}, 1});
  // Extended keys: cursor block, Insert, Delete, F1..F12.
  constexpr uint8_t kScans[] = {0x48, 0x50, 0x4B, 0x4D, 0x47, 0x4F, 0x49, 0x51, 0x52, 0x53, 0x3B,
                                0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x85, 0x86};
  for (const uint8_t scan : kScans) mix.push_back({{0, scan}, 2});
  // Keys outside the table.
  constexpr uint8_t kOthers[] = {' ', 'x', 'Z', 13, 8, 9, 0x7F, 0xFF};
  for (const uint8_t c : kOthers) mix.push_back({{c, 0}, 2});
  return mix;
}

// The fake back end with its virtual clock, with keys that a seeded generator
// types at random moments of the program clock into a PC-sized key buffer.
class SoakPlatform final : public test::FakePlatform {
 public:
  explicit SoakPlatform(uint32_t seed) : FakePlatform(15), random_(seed), mix_(KeyMix()) {
    record = false;
    std::vector<int> weights;
    for (const KeyWeight& k : mix_) weights.push_back(k.weight);
    pick_ = std::discrete_distribution<size_t>(weights.begin(), weights.end());
    ScheduleNextKey();
    beforeKeyCheck = [this] { TypeDueKeys(); };
  }

  std::mt19937& random() { return random_; }

 private:
  // On average a little over one pass apart, so about half the passes take
  // a key and the rest find none.
  void ScheduleNextKey() {
    nextKeyMs_ += std::uniform_real_distribution<double>(0.0, 60.0)(random_);
  }
  void TypeDueKeys() {
    while (NowMs() >= nextKeyMs_) {
      keys.Push(mix_[pick_(random_)].key);  // dropped when full, as on the PC
      ScheduleNextKey();
    }
  }

  std::mt19937 random_;
  std::vector<KeyWeight> mix_;
  std::discrete_distribution<size_t> pick_;
  double nextKeyMs_ = 0;
};

struct Memory {
  long peakKiB;     // getrusage: the largest resident size so far
  long currentKiB;  // /proc/self/statm: resident now
};

Memory MeasureMemory() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  long pages = 0, resident = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return {usage.ru_maxrss, resident * (sysconf(_SC_PAGESIZE) / 1024)};
}

// Steps 1 and 8 to 14 of a cycle, with answers a user might give.
bool StartView(RunState& run, std::mt19937& random) {
  static constexpr int16_t kGranularities[] = {0, 1, 5, 20, 40, 100, 1000, 32767};
  run.view.eyePosition = Point3{0.0, 0.0, -100.0};
  run.view.viewAngles = ViewAngles{0, 0, 0};
  run.terrain.granularity = kGranularities[random() % std::size(kGranularities)];
  run.palettePath = "MAPS\\" + std::string(kPaletteCatalogue[random() % kCatalogueSize]) + ".MAP";
  run.machine.SetVideoMode(0x13);
  if (!LoadPalette(run.palette, run.palettePath, 256)) return false;
  SeedRandom(run.random, static_cast<uint32_t>(random()));
  GenerateLandscape(run.terrain, run.random);
  ClearScreen(gFramebuffer);
  RenderLandscape(run.terrain.heightmap, run.view, run.clipWindow);
  run.paletteOffset = 0;
  return true;
}

// What must hold after every pass.
const char* BrokenRule(const RunState& run) {
  const ViewAngles& angles = run.view.viewAngles;
  for (const int16_t a : {angles.aboutX, angles.aboutY, angles.aboutZ})
    if (a < 0 || a > 359) return "an angle left 0..359";
  if (run.catalogueIndex < 0 || run.catalogueIndex >= kCatalogueSize)
    return "the catalogue index left 0..22";
  if (run.framePauseMs < 0) return "the pause went below 0";
  for (int i = 0; i < 256; ++i) {
    const DacRegister& reg = ColourRegisters[i];
    if (reg.r > 63 || reg.g > 63 || reg.b > 63) return "a colour register beyond 6 bits";
    if (reg.r != run.palette[i].r || reg.g != run.palette[i].g || reg.b != run.palette[i].b)
      return "the registers differ from the palette";
  }
  return nullptr;
}

void Report(const char* when, uint64_t passes, const Memory& m) {
  std::printf("%-10s %10llu passes  peak %6ld KiB  current %6ld KiB\n", when,
              static_cast<unsigned long long>(passes), m.peakKiB, m.currentKiB);
  std::fflush(stdout);  // a long run shows its baseline while it goes on
}

int Soak(uint64_t passes, uint32_t seed) {
  // The palettes of the catalogue, our own, in a folder of their own.
  test::TempDir dir;
  for (size_t i = 0; i < kPaletteCatalogue.size(); ++i)
    test::WritePaletteFile(dir / "MAPS" / (std::string(kPaletteCatalogue[i]) + ".MAP"),
                           test::MakePalette(static_cast<int>(i) + 1));
  const std::filesystem::path home = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  SetDataSearchDirs({});

  SoakPlatform platform(seed);
  const auto run = std::make_unique<RunState>(platform);
  StartUp(*run);
  std::array<uint64_t, 256> taken{};
  uint64_t views = 1;
  Memory baseline{};
  const auto start = std::chrono::steady_clock::now();
  int failures = 0;
  try {
    if (!StartView(*run, platform.random()))
      throw std::runtime_error("a catalogue palette did not load");
    for (uint64_t pass = 1; pass <= passes; ++pass) {
      const bool goOn = ViewLoopPass(*run);
      ++taken[run->lastKey];
      if (const char* rule = BrokenRule(*run)) {
        std::fprintf(stderr, "soak: pass %llu: %s\n", static_cast<unsigned long long>(pass), rule);
        ++failures;
        break;
      }
      if (!goOn) {
        run->machine.RestoreTextMode();
        if (!StartView(*run, platform.random()))
          throw std::runtime_error("a catalogue palette did not load");
        ++views;
      }
      if (pass == kBaselinePasses) {
        baseline = MeasureMemory();
        Report("baseline", pass, baseline);
      }
    }
  } catch (const ProgramExit& e) {
    std::fprintf(stderr, "soak: the program ended with code %d\n", e.code);
    ++failures;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "soak: %s\n", e.what());
    ++failures;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const Memory end = MeasureMemory();
  Report("end", passes, end);
  std::printf("%.1f s, %llu views, %.0f s of program time\n", seconds,
              static_cast<unsigned long long>(views), platform.NowMs() / 1000.0);
  std::filesystem::current_path(home);

  for (const char c : std::string_view("uUNnhHkK9(0)+=-][3rR2Cc,.\x1b")) {
    if (taken[static_cast<uint8_t>(c)] == 0) {
      std::fprintf(stderr, "soak: the key %d never came\n", c);
      ++failures;
    }
  }
  if (taken[0] == 0) {
    std::fprintf(stderr, "soak: no extended key came\n");
    ++failures;
  }
  if (!kMemoryIsMeasurable) std::printf("memory not checked: built with AddressSanitizer\n");
  if (kMemoryIsMeasurable && passes >= kBaselinePasses) {
    if (end.peakKiB - baseline.peakKiB > kAllowedGrowthKiB) {
      std::fprintf(stderr, "soak: the peak resident size grew by %ld KiB\n",
                   end.peakKiB - baseline.peakKiB);
      ++failures;
    }
    if (end.currentKiB - baseline.currentKiB > kAllowedGrowthKiB) {
      std::fprintf(stderr, "soak: the resident size grew by %ld KiB\n",
                   end.currentKiB - baseline.currentKiB);
      ++failures;
    }
  }
  std::printf("%s\n", failures == 0 ? "soak passed" : "soak FAILED");
  return failures == 0 ? 0 : 1;
}

}  // namespace
}  // namespace fl

int main(int argc, char** argv) {
  CLI::App app("Runs the view loop with random keys and checks that its memory stays flat.",
               "soak");
  uint64_t passes = 50000;
  uint32_t seed = 1;
  app.add_option("--passes", passes, "view-loop passes to run")
      ->check(CLI::Range(uint64_t{1}, uint64_t{1} << 40));
  app.add_option("--seed", seed, "seed of the random keys and landscapes");
  CLI11_PARSE(app, argc, argv);
  return fl::Soak(passes, seed);
}
