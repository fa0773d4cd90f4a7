// The recordings' sampling of the screen (screen_recorder.h), the same for
// every encoder and every build.
#include "files/screen_recorder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

namespace fl {

void ScreenRecorder::Resume(double nowMs) {
  showing_ = true;
  startMs_ = nowMs;
  // Sample numbers run on across views, so each view remembers where its own begin.
  viewFirst_ = samplesTaken_;
}

void ScreenRecorder::ShownUntil(double nowMs, const uint8_t* pixels, const DacRegister* colours) {
  if (!showing_ || !open_ || nowMs <= startMs_) return;
  // Samples numbered below `due` lie at or before now.
  const double sinceGridMs = grid_ == Grid::EachView ? nowMs - startMs_ : RecordedMs(nowMs);
  // A view resumed at 1000 ms and seen at 1045 gives floor(45 / 20) + 1 = 3, for the samples at 0,
  // 20 and 40 ms; with viewFirst_ at 10, due becomes 13.
  uint64_t due = static_cast<uint64_t>(std::floor(sinceGridMs / kRecordFrameMs)) + 1;
  if (grid_ == Grid::EachView) due += viewFirst_;
  if (due <= samplesTaken_) return;
  TakeSamples(samplesTaken_, due - samplesTaken_, pixels, colours);
  samplesTaken_ = due;
}

void ScreenRecorder::Pause(double nowMs, const uint8_t* pixels, const DacRegister* colours) {
  ShownUntil(nowMs, pixels, colours);
  // Taken while showing_ is still true, as RecordedMs would otherwise leave out the view just
  // ending.
  if (showing_) passedMs_ = RecordedMs(nowMs);
  showing_ = false;
}

bool RecordingFormatOf(const std::string& path, RecordingFormat& format) {
  constexpr struct {
    std::string_view ending;
    RecordingFormat format;
  } kEndings[] = {{".gif", RecordingFormat::Gif},
                  {".webm", RecordingFormat::WebM},
                  {".mp4", RecordingFormat::Mp4}};
  for (const auto& e : kEndings) {
    // A name that is nothing but the ending, such as ".gif", does not count.
    if (path.size() <= e.ending.size()) continue;
    const std::string_view tail = std::string_view(path).substr(path.size() - e.ending.size());
    if (std::equal(tail.begin(), tail.end(), e.ending.begin(), [](char a, char b) {
          // The cast matters for bytes above 127, since tolower is undefined for negative values
          // other than EOF.
          return std::tolower(static_cast<unsigned char>(a)) == b;
        })) {
      format = e.format;
      return true;
    }
  }
  return false;
}

}  // namespace fl
