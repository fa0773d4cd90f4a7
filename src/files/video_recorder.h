// A video of the graphics screen with the speaker's sound, written as the run
// goes: WebM (VP9 and Opus) or MP4 (H.264 and AAC), through FFmpeg's
// libavformat and libavcodec.
//
// The pictures are the recording's samples (screen_recorder.h), one video
// frame each, 50 frames a second over the whole recording, so the video
// lasts the time the graphics screen was shown to within a frame.  Each
// pixel of the screen is 2 x 2 pixels of the coded picture, so that the
// halved colour planes still give every pixel its own colour; the coded
// 640 x 400 carries a sample aspect of 5:6, which players show at 4:3.  The
// sound is the speaker the window plays (pc/speaker_sound.h), each call at the
// sample of its moment in the recording's time.
//
// The encoding runs on a thread of its own, fed through a bounded queue of
// pictures and speaker calls that the view loop fills without allocating.
// The file is written under a temporary name and renamed into place by
// Finish (atomic_file.h): it appears complete or not at all.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "files/screen_recorder.h"

namespace fl {

constexpr int kVideoWidth = 2 * kScreenWidth;
constexpr int kVideoHeight = 2 * kScreenHeight;
constexpr int kVideoFramesPerSecond = 50;  // 1000 / kRecordFrameMs
constexpr int kVideoSampleRate = 48000;    // Opus's own rate; 48 samples a millisecond

class VideoRecorder final : public ScreenRecorder {
 public:
  enum class Start : uint8_t {
    Checked,       // Create waits until the file and the encoders are open
    InBackground,  // Create returns at once; a failure to open is Failure's
  };
  // `format` is WebM or Mp4.  nullptr with atomic_file.h's message (a
  // folder that cannot be written, an encoder this FFmpeg lacks) when
  // Checked.  Opening takes from a few to a hundred milliseconds, more than
  // a window's frame.
  static std::unique_ptr<VideoRecorder> Create(const std::string& path, RecordingFormat format,
                                               std::string& error, Start start = Start::Checked);
  // Finishes the file if Finish was not called; a failure then goes unreported.
  ~VideoRecorder() override;
  VideoRecorder(const VideoRecorder&) = delete;
  VideoRecorder& operator=(const VideoRecorder&) = delete;

  void Speaker(double nowMs, uint32_t divisor) override;
  void SetRealTime(bool realTime) override;
  // A recording that never showed a view is one black frame.  False with
  // atomic_file.h's message.
  bool Finish(std::string& error) override;

  uint64_t RepeatedPictures() const override;
  std::string Failure() const override;

  struct Encoder;

 private:
  explicit VideoRecorder(std::unique_ptr<Encoder> encoder);
  void TakeSamples(uint64_t first, uint64_t count, const uint8_t* pixels,
                   const DacRegister* colours) override;

  std::unique_ptr<Encoder> encoder_;
};

}  // namespace fl
