// Reads back the model and animation files the program writes: binary STL,
// animated GIF, and the glTF validator's verdict.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fl::test {

using Vec3f = std::array<float, 3>;

struct StlTriangle {
  Vec3f normal;
  std::array<Vec3f, 3> corners;
  uint16_t attribute = 0;
};

struct StlFile {
  std::string header;  // the 80 bytes
  std::vector<StlTriangle> triangles;
};

// False with a reason when the bytes are not a binary STL of the size its
// count gives.
bool ParseStl(const std::vector<uint8_t>& bytes, StlFile& stl, std::string& error);
StlFile LoadStl(const std::filesystem::path& path);

// What is wrong with a triangle soup as a closed solid: corners that are the
// same point are one vertex; every directed edge must occur once and its
// reverse once; no triangle may be degenerate; the enclosed volume must be
// positive (normals outwards); each stored normal must agree with its
// corners' turn.  Empty when it is a sound solid.
std::string SolidFaults(const StlFile& stl);

// One picture of an animation as a viewer shows it, after its delay.
struct GifFrame {
  std::vector<std::array<uint8_t, 3>> rgb;  // 320 x 200 (the logical screen), rows top to bottom
  int delayCs = 0;
  bool localColours = false;
  int left = 0, top = 0, width = 0, height = 0;  // the image's rectangle
};

struct GifAnimation {
  int width = 0, height = 0;
  int aspectByte = 0;
  bool loopsForever = false;
  std::vector<GifFrame> frames;

  int TotalDelayCs() const;
  // The frame on show `ms` after the start.
  const GifFrame& FrameAtMs(double ms) const;
};

// Decodes every frame with giflib, each drawn over the one before.  False
// with a reason when the file is not a readable GIF.
bool ReadGif(const std::filesystem::path& path, GifAnimation& gif, std::string& error);
GifAnimation LoadGif(const std::filesystem::path& path);

// The 320 x 200 picture a PNG of the screen shows, as colours.
std::vector<std::array<uint8_t, 3>> ScreenColours(const std::filesystem::path& png);

}  // namespace fl::test
