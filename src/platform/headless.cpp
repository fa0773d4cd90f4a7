#include "platform/headless.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "console/console.h"
#include "files/gif_recorder.h"
#include "pc/display.h"

namespace fl {

HeadlessPlatform::HeadlessPlatform(PlatformConfig config)
    : player_(std::move(config.script)), recorder_(config.recorder) {
  if (!config.toneLogPath.empty() && !toneLog_.Open(config.toneLogPath)) {
    throw std::runtime_error("cannot create the tone log " + config.toneLogPath + ": " +
                             std::strerror(errno));
  }
  // The whole script may be typed ahead of the reads: room for all of it now,
  // so the view loop never allocates.
  keys_.Reserve(player_.KeyCount());
  player_.Advance(0, keys_);
}

HeadlessPlatform::~HeadlessPlatform() {
  StopRecording();
  toneLog_.Close();
}

void HeadlessPlatform::StopRecording() {
  if (graphics_ && recorder_ != nullptr) recorder_->Pause(NowMs(), DisplayMemory, ColourRegisters);
}

void HeadlessPlatform::SetVideoMode(uint16_t mode) {
  StopRecording();
  graphics_ = !IsTextMode(mode);
  if (graphics_ && recorder_ != nullptr) recorder_->Resume(NowMs());
}

void HeadlessPlatform::RestoreTextMode() {
  StopRecording();
  ConsoleClearScreen();
  graphics_ = false;
}

// Nothing draws while the clock moves: the screen as it is now has stood
// since the clock last moved.
void HeadlessPlatform::ClockMoved() {
  if (graphics_ && recorder_ != nullptr)
    recorder_->ShownUntil(NowMs(), DisplayMemory, ColourRegisters);
  player_.Advance(NowWholeMs(), keys_);
}

void HeadlessPlatform::WaitRetrace() {
  ticks_ = NextFrameTicks(ticks_);
  ClockMoved();
}

void HeadlessPlatform::Delay(uint16_t ms) {
  if (ms == 0) return;
  ticks_ += int64_t{ms} * kTicksPerMs;
  ClockMoved();
}

bool HeadlessPlatform::KeyAvailable() {
  player_.BeforeKeyCheck();
  return keys_.Available();
}

uint8_t HeadlessPlatform::ReadKey() { return keys_.Read(); }

PicturesDue HeadlessPlatform::BeginKeyPoll() { return player_.BeginKeyPoll(NowWholeMs(), keys_); }

void HeadlessPlatform::ToneOn(uint16_t frequency_hz) {
  if (toneLog_.IsOpen()) toneLog_.ToneAtMs(NowWholeMs(), frequency_hz);
}

void HeadlessPlatform::Silence() {
  if (toneLog_.IsOpen()) toneLog_.SilenceAtMs(NowWholeMs());
}

std::unique_ptr<Platform> CreateHeadlessPlatform(PlatformConfig config) {
  return std::make_unique<HeadlessPlatform>(std::move(config));
}

}  // namespace fl
