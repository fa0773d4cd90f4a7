// Palette files that are not what the loader expects, typed at the prompt
// and stepped to with the catalogue keys: each one loads or is refused at
// once, and the run goes on as the driver says.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/viewer.h"

namespace fl::test {
namespace {

namespace fs = std::filesystem;

using Colours = std::vector<std::array<uint8_t, 3>>;

const std::string G(kGranularityPrompt);
const std::string P(kPalettePrompt);

// A bad file must be dealt with at once; this only keeps a hang from
// stalling the suite.
constexpr auto kHangGuard = std::chrono::seconds(5);

// "]" from the start position steps to TOPO, so a bad TOPO.MAP is reached
// both ways: typed at the prompt and through the catalogue.
constexpr const char* kName = "TOPO";

Colours ShownColours(const std::vector<Rgb>& entries) {
  Colours shown;
  for (const Rgb& e : entries) shown.push_back(Shown(e));
  return shown;
}

const Colours kBlack(256, {0, 0, 0});

// What the colour registers hold after a catalogue step, given what they
// held before it.
using AfterStep = std::function<Colours(const Colours& before)>;

struct BadFile {
  const char* what;
  std::function<void(const fs::path& file)> make;
  bool loads;                // true: a view starts; false: back to the prompts
  AfterStep afterStep;       // the colours once "]" has tried the file
  const char* refusal = "";  // what the line on standard error says when refused
};

Colours Unchanged(const Colours& before) { return before; }
Colours AllBlack(const Colours&) { return kBlack; }

void WriteBlanks(const fs::path& file, size_t bytes) {
  std::ofstream out(file, std::ios::binary);
  const std::string chunk(1 << 20, ' ');
  for (size_t left = bytes; left > 0;) {
    const size_t n = std::min(left, chunk.size());
    out.write(chunk.data(), static_cast<std::streamsize>(n));
    left -= n;
  }
  ASSERT_TRUE(out.good());
}

// A PNG signature, whose first word "\x89PNG" is no number and whose
// seventh byte is the end-of-data mark 26, then seeded random bytes with
// NULs and more 26s among them.
std::string BinaryContents() {
  std::string bytes = "\x89PNG\r\n\x1a\n";
  bytes += std::string("\0\0\0\rIHDR", 8);
  std::mt19937 random(2024);
  for (int i = 0; i < 64 * 1024; ++i) bytes += static_cast<char>(random() & 0xFF);
  bytes += std::string("\0\x1a\0", 3);
  return bytes;
}

void Symlink(const fs::path& target, const fs::path& link) {
  fs::create_directories(link.parent_path());
  fs::create_symlink(target, link);
}

void ExpectBothWays(const BadFile& c) {
  SCOPED_TRACE(c.what);
  Viewer viewer;
  const fs::path file = viewer.dir() / "MAPS" / (std::string(kName) + ".MAP");
  fs::create_directories(file.parent_path());
  c.make(file);
  if (::testing::Test::HasFatalFailure()) return;

  // Typed at the prompt, then a quit for the case that it is refused.
  {
    const RunResult r =
        RunProgram({"--headless", "--seed", "1", "--keys", "{snap}"},
                   "5\n" + std::string(kName) + "\n-1\n", viewer.dir().path(), kHangGuard);
    ASSERT_FALSE(r.timedOut) << "the prompt's load hangs";
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string typed = G + "5\n" + P + kName + "\n";
    if (c.loads) {
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.out, typed) << "the view starts";
      // A file that loads sets every entry, whatever stood before.
      EXPECT_EQ(viewer.Screen(1).palette, c.afterStep(kBlack)) << "the file's colours are shown";
    } else {
      EXPECT_EQ(r.err, std::string("fractal-landscape: cannot read the palette MAPS\\TOPO.MAP: ") +
                           c.refusal + "\n");
      EXPECT_EQ(r.out, typed + G + "-1\n") << "refused: back to the prompts";
      EXPECT_FALSE(fs::exists(viewer.dir() / "screen-001.png")) << "no view was shown";
    }
    fs::remove(viewer.dir() / "screen-001.png");
  }

  // Stepped to with "]" in a view of the default palette.
  {
    const RunResult r = RunProgram({"--headless", "--seed", "1", "--keys", "]{snap}"}, "5\n\n",
                                   viewer.dir().path(), kHangGuard);
    ASSERT_FALSE(r.timedOut) << "the catalogue's load hangs";
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, G + "5\n" + P + "\n") << "the view goes on";
    EXPECT_EQ(viewer.Screen(1).palette, c.afterStep(ShownColours(viewer.volcano)));
  }
}

TEST(BadFiles, EachLoadsOrIsRefusedAtOnce) {
  const BadFile cases[] = {
      {"an empty file: every entry black", [](const fs::path& f) { WriteFile(f, ""); }, true,
       AllBlack},
      {"100 MB of blanks: every number reads as 0",
       [](const fs::path& f) { WriteBlanks(f, 100u << 20); }, true, AllBlack},
      {"binary: entry 0 fails, the mark 26 makes the rest black",
       [](const fs::path& f) { WriteFile(f, BinaryContents()); }, false,
       [](const Colours& before) {
         Colours after = kBlack;
         after[0] = before[0];
         return after;
       },
       "./MAPS/TOPO.MAP is not a palette (a number in it could not be read)"},
      {"a directory", [](const fs::path& f) { fs::create_directory(f); }, false, Unchanged,
       "./MAPS/TOPO.MAP is a folder"},
      {"a FIFO with nobody writing",
       [](const fs::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0644), 0); }, false, Unchanged,
       "./MAPS/TOPO.MAP is not a regular file"},
      {"a device of endless zeros", [](const fs::path& f) { Symlink("/dev/zero", f); }, false,
       Unchanged, "./MAPS/TOPO.MAP is not a regular file"},
      {"a symbolic link loop",
       [](const fs::path& f) {
         Symlink("LOOP.MAP", f);
         Symlink(f.filename(), f.parent_path() / "LOOP.MAP");
       },
       false, Unchanged, "./MAPS/TOPO.MAP is unreadable (Too many levels of symbolic links)"},
      {"a dangling symbolic link", [](const fs::path& f) { Symlink("GONE.MAP", f); }, false,
       Unchanged,
       "not found in ./MAPS; the catalogue has ALTERN ATOMIC BLUES CHROMA DEFAULT FIRESTRM GAMMA1 "
       "GAMMA2 "
       "GLASSES1 GLASSES2 GOODEGA GREEN GREY GRID HEADACHE LANDSCAP NEON PLASMA ROYAL TOPO VOLCANO "
       "KOR-GOR "
       "KRASIVO"},
      // Opens, but every read fails (EIO at offset 0 of the program's own memory).
      {"a file whose reads fail", [](const fs::path& f) { Symlink("/proc/self/mem", f); }, false,
       Unchanged, "./MAPS/TOPO.MAP is not a palette (a number in it could not be read)"},
  };
  for (const BadFile& c : cases) ExpectBothWays(c);
}

// A file the kernel refuses to open for us: mode 000 where permission bits
// count, else (as root) a write-only kernel file, which not even root may read.
std::optional<fs::path> UnopenableFile(const fs::path& scratch) {
  const fs::path locked = scratch / "locked";
  WritePaletteFile(locked, MakePalette(5));
  fs::permissions(locked, fs::perms::none);
  std::vector<fs::path> candidates{locked};
  std::error_code ec;
  for (const auto& bus : fs::directory_iterator("/sys/bus", ec))
    candidates.push_back(bus.path() / "uevent");
  candidates.push_back("/sys/bus/pci/rescan");
  for (const fs::path& candidate : candidates) {
    struct stat st {};
    if (stat(candidate.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    const int fd = open(candidate.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd >= 0) {
      close(fd);
      continue;
    }
    if (errno == EACCES || errno == EPERM) return candidate;
  }
  return std::nullopt;
}

TEST(BadFiles, AnUnreadableFileIsRefused) {
  TempDir scratch;
  const std::optional<fs::path> target = UnopenableFile(scratch.path());
  if (!target) GTEST_SKIP() << "no file here that this user cannot open (root ignores mode 000)";
  ExpectBothWays({"a file that may not be opened", [&](const fs::path& f) { Symlink(*target, f); },
                  false, Unchanged, "./MAPS/TOPO.MAP is unreadable (Permission denied)"});
}

// Names are taken byte for byte: blanks stay, bytes beyond ASCII must match
// exactly, only ASCII letters match regardless of case.
TEST(BadFiles, NamesWithBlanksAndNonAsciiBytes) {
  const struct {
    const char* what;
    std::string onDisk;
    std::string typed;
    bool loads;
  } cases[] = {
      {"blanks inside", "MY PALETTE", "MY PALETTE", true},
      {"blanks around", "  EDGES  ", "  EDGES  ", true},
      {"UTF-8", "CAF\xc3\x89", "CAF\xc3\x89", true},
      {"Latin-1 bytes, no valid UTF-8", "\xc9T\xc9", "\xc9T\xc9", true},
      {"bytes 0xFF and 0x80", "\xff\x80", "\xff\x80", true},
      {"ASCII letters fold", "CAF\xc3\x89", "caf\xc3\x89", true},
      {"other letters do not fold", "CAF\xc3\x89", "CAF\xc3\xa9", false},
      {"a blank is not dropped", "MY PALETTE", "MY PALETTE ", false},
  };
  int seed = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Viewer viewer;
    const std::vector<Rgb> colours = MakePalette(++seed);
    viewer.AddPalette(c.onDisk, colours);
    const RunResult r = RunProgram({"--headless", "--seed", "1", "--keys", "{snap}"},
                                   "5\n" + c.typed + "\n-1\n", viewer.dir().path(), kHangGuard);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string typed = G + "5\n" + P + c.typed + "\n";
    if (c.loads) {
      EXPECT_EQ(r.out, typed);
      EXPECT_EQ(viewer.Screen(1).palette, ShownColours(colours));
    } else {
      EXPECT_EQ(r.out, typed + G + "-1\n");
    }
  }
}

}  // namespace
}  // namespace fl::test
