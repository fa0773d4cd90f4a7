// The PC speaker as a sound stream: the timer's square wave, band-limited,
// with soft starts and stops, at the volume the window plays it; and the
// queue that carries the program's tone calls to an audio thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "pc/speaker_timer.h"

namespace fl {

class SquareSpeaker {
 public:
  explicit SquareSpeaker(int sampleRate);

  // From the next sample on.  0 silences; any other value is a timer divisor.
  // A new divisor while the wave runs takes over at the next half-period, as
  // the timer reloads its count.
  void Set(uint32_t divisor);
  void Render(float* out, int count);

  // Silent and settled: Render only writes zeros until the next Set.
  bool Idle() const { return !running_ && gain_ == 0.0 && hp_ == 0.0 && lp_ == 0.0; }
  int SampleRate() const { return rate_; }

 private:
  void Edge(double fraction, double delta);
  void StartWave(double fraction);

  int rate_;
  // Time within the wave, counted in units of 1 / (kTimerHz * rate) s, so a
  // timer tick is `rate` units and a sample `kTimerHz` units: exact forever.
  int64_t untilEdge_ = 0;
  bool running_ = false;
  bool high_ = false;
  uint32_t divisor_ = 0;
  uint32_t pending_ = 0;
  double level_ = 0.0;

  // Band-limited edges: each edge adds the residual of a windowed-sinc step
  // to the samples around it, and the output runs kBlepHalf samples late.
  static constexpr int kBlepHalf = 16;
  static constexpr int kRing = 64;  // power of two, > 2 * kBlepHalf
  std::array<double, kRing> residual_{};
  int ringPos_ = 0;

  double gain_ = 0.0;
  double target_ = 0.0;
  double gainStep_;

  // A small speaker: one-pole high-pass and low-pass.
  double hpCoeff_, lpCoeff_;
  double hpIn_ = 0.0, hp_ = 0.0, lp_ = 0.0;
};

// Tone calls from the program's thread to the audio thread: one producer, one
// consumer, no locks, no allocation.
struct SpeakerCommand {
  int64_t atNs;      // monotonic clock of the call
  uint32_t divisor;  // 0 for silence
};

class SpeakerQueue {
 public:
  // Producer side.  A full queue keeps the newest state aside instead, so the
  // speaker still ends up where the program left it.
  void Push(SpeakerCommand c);
  // Consumer side.
  bool Peek(SpeakerCommand& c) const;
  void Pop();
  // The state kept aside by a full queue, once the queue has drained.
  bool TakeOverflow(uint32_t& divisor);

 private:
  static constexpr uint32_t kSize = 256;
  std::array<SpeakerCommand, kSize> ring_{};
  std::atomic<uint32_t> head_{0};      // next to read
  std::atomic<uint32_t> tail_{0};      // next to write
  std::atomic<uint64_t> overflow_{0};  // bit 32: present; low bits: divisor
};

// What the audio callback does with the queue and the speaker: places each
// call at the sample that corresponds to its time, one buffer behind the
// callback's own clock, so notes keep their lengths despite buffering.
class SpeakerStream {
 public:
  explicit SpeakerStream(int sampleRate);
  SpeakerQueue& Queue() { return queue_; }
  // Fills `count` samples for a buffer requested at monotonic time `nowNs`.
  void Fill(float* out, int count, int64_t nowNs);
  // True once a buffer has ended in silence with nothing left to play.
  bool Quiet() const { return quiet_.load(std::memory_order_acquire); }

 private:
  SquareSpeaker speaker_;
  SpeakerQueue queue_;
  double nsPerSample_;
  bool synced_ = false;
  double nextStartNs_ = 0.0;
  std::atomic<bool> quiet_{true};
};

}  // namespace fl
