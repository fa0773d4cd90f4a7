// What records the graphics screen as the run goes (a GIF, a video with its
// sound), and the sampling every recording shares.
//
// The back end calls, with its program clock:
//   Resume(now)                  when graphics mode is shown;
//   ShownUntil(now, screen)      whenever its clock has moved: the screen given
//                                has stood since the last call;
//   Pause(now, screen)           when graphics mode ends;
//   Speaker(now, divisor)        whenever the program sets the speaker.
// The recording's own time runs only while graphics mode is shown.  The
// screen is sampled every kRecordFrameMs of it, a sample taken by the first
// call whose time is at or past it: from the start of each view (a GIF,
// whose frames carry their own delays), or on one grid over the whole
// recording (a video of fixed frame rate, which then lasts the recorded time
// to within a frame).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pc/display.h"

namespace fl {

constexpr double kRecordFrameMs = 20.0;

class ScreenRecorder {
 public:
  virtual ~ScreenRecorder() = default;

  void Resume(double nowMs);
  void ShownUntil(double nowMs, const uint8_t* pixels, const DacRegister* colours);
  void Pause(double nowMs, const uint8_t* pixels, const DacRegister* colours);
  // The speaker's timer divisor from `nowMs` on (0: silent); a recording
  // without sound ignores it.
  virtual void Speaker(double nowMs, uint32_t divisor) {
    (void)nowMs;
    (void)divisor;
  }

  // A recording of a window or a page must never hold up its view loop: one
  // that cannot keep up repeats a picture rather than wait.  A scripted run
  // waits for it, so that the same script gives the same file.
  virtual void SetRealTime(bool realTime) { (void)realTime; }
  // Samples of a changed screen that a real-time recording gave the picture
  // before, because its encoder was behind; 0 when it kept up.
  virtual uint64_t RepeatedPictures() const { return 0; }

  // Why the recording cannot be written, once a write has failed (what
  // comes after it is dropped), as atomic_file.h words it; empty while it
  // goes well.
  virtual std::string Failure() const = 0;

  // Writes what is still to be written and closes the file.  False with a
  // message naming the file when a write failed, now or earlier in the run.
  // Later calls do nothing.
  virtual bool Finish(std::string& error) = 0;

 protected:
  enum class Grid : uint8_t { EachView, Whole };
  explicit ScreenRecorder(Grid grid) : grid_(grid) {}
  // `count` samples in a row (the first at sample number `first` of the
  // recording's time) showed this screen.
  virtual void TakeSamples(uint64_t first, uint64_t count, const uint8_t* pixels,
                           const DacRegister* colours) = 0;
  // Stops the sampling: after Finish.
  void Close() {
    open_ = false;
    showing_ = false;
  }
  // The recording's own time at program time `nowMs`: it stands still while
  // the graphics screen is not shown.
  double RecordedMs(double nowMs) const {
    return showing_ ? passedMs_ + (nowMs - startMs_) : passedMs_;
  }
  bool Showing() const { return showing_; }
  bool IsOpen() const { return open_; }
  uint64_t SamplesTaken() const { return samplesTaken_; }

 private:
  Grid grid_;
  bool open_ = true;
  bool showing_ = false;
  double startMs_ = 0;         // program time of the last Resume
  double passedMs_ = 0;        // the recording's time at that Resume
  uint64_t samplesTaken_ = 0;  // over the whole recording
  uint64_t viewFirst_ = 0;     // the first sample of the view shown
};

enum class RecordingFormat : uint8_t {
  Gif,   // the pictures alone, 50 frames a second at most
  WebM,  // VP9 and Opus
  Mp4,   // H.264 and AAC
};

// By the name's ending, in any case: .gif, .webm or .mp4; false for anything
// else.
bool RecordingFormatOf(const std::string& path, RecordingFormat& format);

// The recording a name asks for, by its ending; nullptr with a message
// naming the file when it cannot be created.  `inBackground`: a video's file
// and encoders open on its own thread, and a failure there is Failure's, so
// that a window's frames are not held up (F9).
std::unique_ptr<ScreenRecorder> CreateRecorder(const std::string& path, std::string& error,
                                               bool inBackground = false);

}  // namespace fl
