// PNG files of the screen and of the heightmap.  A file appears whole or not
// at all: it is written under a temporary name beside the target and renamed
// into place, so a failure leaves no partial file.
#pragma once

#include <cstdint>
#include <string>

namespace fl {

// 320 x 200, 8-bit indexed; PLTE holds all 256 colour registers, each 6-bit
// intensity v written as (v << 2) | (v >> 4).  With `aspectChunk` a pHYs
// chunk of 6:5 tells viewers that honour it to show the 4:3 picture.
// False with a message naming the path and the reason on failure.
bool WriteScreenPng(const std::string& path, bool aspectChunk, std::string& error);

// width x height, 8-bit greyscale, rows top to bottom.
bool WriteGreyPng(const std::string& path, int width, int height, const uint8_t* pixels,
                  std::string& error);

}  // namespace fl
