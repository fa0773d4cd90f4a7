#pragma once

#include <cstdint>

namespace fl {

// The pictures and model files due at a view-loop key poll, besides the key:
// those a key script asked for at this point of the run ({snap}, {hmap},
// {mesh}, {big WxH}, {tune}) and those the user asked for (F12, F11, F10 in a window, the
// page's "Save large picture").  The driver writes them.
struct PicturesDue {
  uint16_t screenSnaps = 0;
  uint16_t heightmapSnaps = 0;
  uint16_t screenshots = 0;
  uint16_t meshes = 0;        // {mesh}: model files into the script's folder
  uint16_t windowMeshes = 0;  // F11 in a window: model files into the current folder
  // {big WxH}: large pictures into the script's folder, in script order.
  struct LargePicture {
    uint16_t width, height;
  };
  static constexpr int kMaxLargePictures = 8;
  // F10's size in a window: twelve times the screen, a wallpaper's.
  static constexpr LargePicture kWindowPictureSize = {3840, 2880};
  LargePicture largePictures[kMaxLargePictures] = {};
  uint16_t largePictureCount = 0;
  // F10 in a window, the page's control: into the current folder, each at
  // the size asked for.
  LargePicture windowLargePictures[kMaxLargePictures] = {};
  uint16_t windowLargePictureCount = 0;
  uint16_t tuneRecordings = 0;  // {tune}: the next playback as a sound file

  bool Any() const {
    return screenSnaps != 0 || heightmapSnaps != 0 || screenshots != 0 || meshes != 0 ||
           windowMeshes != 0 || largePictureCount != 0 || windowLargePictureCount != 0 ||
           tuneRecordings != 0;
  }
};

}  // namespace fl
