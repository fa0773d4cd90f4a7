// PNG files of pictures given as plain data: indexed with the colour
// registers (the screen), or grey (the heightmap).  Written whole or not at
// all (atomic_file.h).
#pragma once

#include <cstdint>
#include <string>

#include "pc/display.h"

namespace fl {

// width x height, 8-bit indexed, rows top to bottom; PLTE holds all 256
// `colours`, each 6-bit intensity widened to 8 bits (display.h).  Pixels
// of any `shape` but square get a pHYs chunk, so that viewers that honour
// it show, say, the screen (kScreenPixels, 6:5) as the 4:3 picture it was.
// False with a message naming the path and the reason on failure.
bool WriteIndexedPng(const std::string& path, int width, int height, const uint8_t* pixels,
                     const DacRegister* colours, PixelShape shape, std::string& error);

// width x height, 8-bit greyscale, rows top to bottom.
bool WriteGreyPng(const std::string& path, int width, int height, const uint8_t* pixels,
                  std::string& error);

}  // namespace fl
