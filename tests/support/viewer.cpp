/*
 * Drives the program headless in a temporary folder and loads the numbered pictures from that
 * folder. RunKeys adds the seed and the keys, Run adds the headless switch, and RunProgram starts
 * the program with the folder as its working directory.
 */
#include "support/viewer.h"

#include <cstdio>

namespace fl::test {

// Seed 1 gives entry 0 as 8, 43, 100. A negative seed could make % yield negative intensities.
std::vector<Rgb> MakePalette(int seed) {
  std::vector<Rgb> entries;
  for (int i = 0; i < 256; ++i)
    entries.push_back(
        {(i * 4 + seed * 8) % 256, (255 - i + seed * 44) % 256, (i * 12 + seed * 100) % 256});
  return entries;
}

std::array<uint8_t, 3> Shown(const Rgb& c) {
  // The top two of the six bits fill the gap at the bottom: 255 gives 63 and then 252 | 3 = 255,
  // while 100 gives 25 and then 100 | 1 = 101.
  auto widen = [](int v) { return static_cast<uint8_t>(((v / 4) << 2) | ((v / 4) >> 4)); };
  return {widen(c.r), widen(c.g), widen(c.b)};
}

Viewer::Viewer() { AddPalette("VOLCANO", volcano); }

void Viewer::AddPalette(std::string_view name, const std::vector<Rgb>& entries) {
  WritePaletteFile(dir_ / "MAPS" / (std::string(name) + ".MAP"), entries);
}

RunResult Viewer::Run(std::string_view input, const std::vector<std::string>& args) {
  std::vector<std::string> all{"--headless"};
  all.insert(all.end(), args.begin(), args.end());
  return RunProgram(all, input, dir_.path());
}

RunResult Viewer::RunKeys(std::string_view input, std::string_view keys, uint32_t seed,
                          const std::vector<std::string>& extra) {
  std::vector<std::string> args{"--seed", std::to_string(seed), "--keys=" + std::string(keys)};
  args.insert(args.end(), extra.begin(), extra.end());
  return Run(input, args);
}

namespace {
std::string Numbered(const char* kind, int number) {
  char name[40];
  std::snprintf(name, sizeof name, "%s-%03d.png", kind, number);
  return name;
}
}  // namespace

PngImage Viewer::Screen(int number) const { return LoadPng(dir_ / Numbered("screen", number)); }

PngImage Viewer::HeightmapPicture(int number) const {
  return LoadPng(dir_ / Numbered("heightmap", number));
}

}  // namespace fl::test
