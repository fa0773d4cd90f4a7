// An animated GIF of the graphics screen, written as the run goes.
//
// The screen is sampled every kRecordFrameMs of program time from the moment
// graphics mode is shown; a sample equal to the one before only lengthens
// that frame's delay, so a still picture costs nothing.  A frame is written
// once the next different one arrives (its delay is known only then), so
// memory stays at two screens whatever the length of the recording.  Frames
// whose colours are the first frame's use the global colour table, the others
// a local one; a frame with the colours of the frame before holds only the
// rectangle of pixels that changed.
// Samples fall at the view's start + 20 ms * k (screen_recorder.h).  Finish
// writes the last frame and the trailer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "files/atomic_file.h"
#include "files/screen_recorder.h"
#include "pc/display.h"

// giflib's types, kept out of this header.  The sampling (gif_frames.cpp)
// is the same in every build; the desktop's frames go to giflib, the web
// page's to the page's encoder (platform/web/web_files.cpp).
struct GifFileType;
struct ColorMapObject;

namespace fl {

// GIF delays count hundredths of a second.
constexpr uint32_t kRecordFrameCs = 2;
// The 16 bits of a frame's delay; a longer one goes on in further frames.
constexpr uint32_t kMaxRecordDelayCs = 65535;
// Pixel width / height = (byte + 15) / 64: 53 / 64 is nearest to the 5 / 6
// of a 320 x 200 picture on a 4:3 screen.
constexpr uint8_t kGifAspectByte = 38;

class GifRecorder final : public ScreenRecorder {
 public:
  // nullptr with a message naming the file and its folder when the file
  // cannot be created.  The file appears under its name once Finish has
  // written it whole (atomic_file.h).
  static std::unique_ptr<GifRecorder> Create(const std::string& path, std::string& error);
  // Finishes the file if Finish was not called; a failure then goes unreported.
  ~GifRecorder() override;
  GifRecorder(const GifRecorder&) = delete;
  GifRecorder& operator=(const GifRecorder&) = delete;

  // A recording that never showed a view gets one black frame of no delay,
  // so the file is always a picture.  False with a message when a write
  // failed, now or earlier in the run.  Later calls do nothing.
  bool Finish(std::string& error) override;
  // Why the recording cannot be written, once a write has failed (the
  // frames after it are dropped); empty while it goes well.
  std::string Failure() const override {
    return failure_.empty() ? std::string() : UnwrittenMessage(path_, failure_);
  }

 private:
  GifRecorder(GifFileType* gif, std::string path);

  void TakeSamples(uint64_t first, uint64_t count, const uint8_t* pixels,
                   const DacRegister* colours) override;
  // The last frame written, and sampling over: Finish's part that every
  // encoder shares.
  void EndFrames();
  void WritePending();
  void WriteHeader();
  void WriteImage(uint32_t delayCs, int left, int top, int width, int height);
  void Check(int result);

  GifFileType* gif_;
  std::string path_;
  AtomicFile file_;
  ColorMapObject* colourMap_;  // filled anew for every frame with a local table
  std::string failure_;

  bool headerWritten_ = false;

  bool havePending_ = false;
  uint64_t pendingDelayCs_ = 0;
  uint8_t pendingPixels_[kFramebufferSize] = {};
  DacRegister pendingColours_[256] = {};

  bool haveWritten_ = false;  // what a viewer shows after the frames written so far
  uint8_t writtenPixels_[kFramebufferSize] = {};
  DacRegister writtenColours_[256] = {};
  DacRegister globalColours_[256] = {};
};

}  // namespace fl
