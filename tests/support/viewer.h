// A scripted headless run in a folder of its own, with a few small palettes
// of our own making, and what the run leaves behind.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/png_reader.h"
#include "support/run_binary.h"

namespace fl::test {

inline constexpr std::string_view kGranularityPrompt = "Granularity(Negative val quits):";
inline constexpr std::string_view kPalettePrompt =
    "Palette file name(Enter uses default = VOLCANO): ";

// 256 entries made from `seed`, so two palettes made from different seeds
// differ in every entry.
std::vector<Rgb> MakePalette(int seed);

// The 8-bit colour a PNG shows for an 8-bit file intensity: the register
// keeps its top six bits, the picture widens them again.
std::array<uint8_t, 3> Shown(const Rgb& fileColour);

class Viewer {
 public:
  // MAPS\VOLCANO.MAP is there from the start.
  Viewer();

  const TempDir& dir() const { return dir_; }
  // Writes MAPS\<name>.MAP.
  void AddPalette(std::string_view name, const std::vector<Rgb>& entries);

  // --headless with `args`; `input` is what is typed at the prompts.
  RunResult Run(std::string_view input, const std::vector<std::string>& args = {});
  // The same with a fixed seed and a key script.
  RunResult RunKeys(std::string_view input, std::string_view keys, uint32_t seed = 1,
                    const std::vector<std::string>& extra = {});

  PngImage Screen(int number) const;
  PngImage HeightmapPicture(int number) const;

  const std::vector<Rgb> volcano = MakePalette(1);

 private:
  TempDir dir_;
};

}  // namespace fl::test
