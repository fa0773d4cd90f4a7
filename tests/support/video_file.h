// A recorded video as the FFmpeg libraries decode it: its streams, the
// pictures shown at chosen moments (as RGB, converted by libswscale, not by
// the recorder's own arithmetic), and its sound.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fl::test {

struct VideoStreams {
  std::string container;  // libavformat's short name: "matroska,webm", "mov,mp4,..."
  std::string videoCodec, audioCodec;
  int width = 0, height = 0;
  int sarNum = 0, sarDen = 0;  // the container's sample aspect, else the codec's
  double frameRate = 0;
  double videoMs = 0, audioMs = 0;  // the last frame's end: pts + duration
  int sampleRate = 0, channels = 0;
  double DisplayAspect() const { return double(width) * sarNum / (double(height) * sarDen); }
};

struct DecodedVideo {
  VideoStreams streams;
  // Every time here counts from the first picture's moment: a container may
  // shift both streams alike to keep the sound's codec delay out of negative
  // time.
  // Every picture's moment (its pts in ms) in order.
  std::vector<double> frameMs;
  // The pictures on show at the moments asked for (the last frame whose pts
  // is not after each), width x height RGB, rows top to bottom.
  std::vector<std::vector<std::array<uint8_t, 3>>> shown;
  // The sound, mono floats, placed by its moments.
  std::vector<float> sound;
};

// Fails the test (and returns what it has) when the file cannot be read.
DecodedVideo DecodeVideo(const std::filesystem::path& path, const std::vector<double>& atMs);

// Peak signal-to-noise ratio of a decoded picture against the 320 x 200
// screen, each screen pixel standing for its block of the picture.
double ScreenPsnr(const std::vector<std::array<uint8_t, 3>>& decoded, int width, int height,
                  const std::vector<std::array<uint8_t, 3>>& screen);

}  // namespace fl::test
