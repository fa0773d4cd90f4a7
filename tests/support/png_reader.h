// Reads the PNG files the program writes, exactly as stored: palette indices
// stay indices, grey stays grey.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fl::test {

struct PngImage {
  int width = 0;
  int height = 0;
  int bitDepth = 0;
  int colourType = 0;                           // PNG_COLOR_TYPE_*
  std::vector<std::array<uint8_t, 3>> palette;  // PLTE, when there is one
  std::vector<uint8_t> pixels;                  // one byte per pixel, rows top to bottom
  // pHYs: pixels per unit across and down; 0, 0 without the chunk.
  unsigned pixelsAcross = 0, pixelsDown = 0;

  uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// False with a reason when the file is missing or is not an 8-bit PNG.
bool ReadPng(const std::filesystem::path& path, PngImage& image, std::string& error);

// For assertions: the image or a test failure naming the reason.
PngImage LoadPng(const std::filesystem::path& path);

}  // namespace fl::test
