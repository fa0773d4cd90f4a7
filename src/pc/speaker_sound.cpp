#include "pc/speaker_sound.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace fl {

namespace {

constexpr double kAmplitude = 0.25;
constexpr double kRampSeconds = 0.004;  // start and stop: long enough not to click
constexpr double kHighPassHz = 120.0;   // a small speaker's cone
constexpr double kLowPassHz = 4300.0;
constexpr double kSettled = 1e-9;  // below this a decaying filter is silent

// The band-limited unit step B(x) for x in [-half, half] samples: the running
// integral of a Blackman-windowed sinc with its cut-off just below Nyquist.
constexpr int kStepResolution = 64;  // table points per sample
constexpr double kCutoff = 0.42;     // cycles per sample

class StepTable {
 public:
  explicit StepTable(int half)
      : half_(half), values_(static_cast<size_t>(2 * half * kStepResolution + 2)) {
    constexpr int kSub = 8;  // integration steps per table point
    const int points = 2 * half * kStepResolution;
    const double dx = 1.0 / (kStepResolution * kSub);
    auto kernel = [&](double x) {
      const double u = 2.0 * kCutoff * x;
      const double sinc = x == 0.0 ? 1.0 : std::sin(std::numbers::pi * u) / (std::numbers::pi * u);
      const double w = 0.42 + 0.5 * std::cos(std::numbers::pi * x / half) +
                       0.08 * std::cos(2.0 * std::numbers::pi * x / half);
      return 2.0 * kCutoff * sinc * w;
    };
    double sum = 0.0;
    values_[0] = 0.0;
    for (int p = 0; p < points; ++p) {
      for (int s = 0; s < kSub; ++s) {
        const double x = -half + (p * kSub + s + 0.5) * dx;  // midpoint rule
        sum += kernel(x) * dx;
      }
      values_[static_cast<size_t>(p + 1)] = sum;
    }
    values_[static_cast<size_t>(points + 1)] = sum;
    for (double& v : values_) v /= sum;  // exactly 1 at the far end, and one past it
  }

  // B(x) for x in [-half, half]: at either end the interpolation gives
  // exactly 0 and 1 (the point past the far end is 1 too), so the step needs
  // no tests there.
  double At(double x) const {
    const double pos = (x + half_) * kStepResolution;
    const int i = static_cast<int>(pos);
    const double frac = pos - static_cast<double>(i);
    const double* v = values_.data() + i;
    return v[0] + (v[1] - v[0]) * frac;
  }

 private:
  int half_;
  std::vector<double> values_;
};

double OnePoleCoeffLow(double hz, double rate) {
  const double rc = 1.0 / (2.0 * std::numbers::pi * hz);
  const double dt = 1.0 / rate;
  return dt / (rc + dt);
}

double OnePoleCoeffHigh(double hz, double rate) {
  const double rc = 1.0 / (2.0 * std::numbers::pi * hz);
  const double dt = 1.0 / rate;
  return rc / (rc + dt);
}

}  // namespace

SquareSpeaker::SquareSpeaker(int sampleRate)
    : rate_(sampleRate),
      gainStep_(1.0 / (kRampSeconds * sampleRate)),
      hpCoeff_(OnePoleCoeffHigh(kHighPassHz, sampleRate)),
      lpCoeff_(OnePoleCoeffLow(kLowPassHz, sampleRate)) {}

void SquareSpeaker::Set(uint32_t divisor) {
  if (divisor == 0) {
    target_ = 0.0;
    return;
  }
  if (divisor < 2) divisor = 2;  // a half-period of at least one tick
  target_ = 1.0;
  if (running_) {
    pending_ = divisor;
    return;
  }
  divisor_ = divisor;
  pending_ = 0;
  StartWave(0.0);
}

void SquareSpeaker::StartWave(double fraction) {
  running_ = true;
  high_ = true;
  untilEdge_ = int64_t{(divisor_ + 1) / 2} * rate_;
  Edge(fraction, 1.0 - level_);
}

// An edge of size delta at `fraction` (0..1] into the sample interval before
// the sample at ringPos_.
void SquareSpeaker::Edge(double fraction, double delta) {
  static const StepTable table(kBlepHalf);
  // fraction is in [0, 1], so every x below is within the table's reach.
  const double x0 = 1.0 - fraction;
  double step[2 * kBlepHalf];
  for (int i = 0; i < 2 * kBlepHalf; ++i) step[i] = delta * (table.At(i + x0 - kBlepHalf) - 1.0);
  // The ring's slots from ringPos_ on, in at most two runs.
  const int first = std::min(2 * kBlepHalf, kRing - ringPos_);
  double* ring = residual_.data();
  for (int i = 0; i < first; ++i) ring[ringPos_ + i] += step[i];
  for (int i = first; i < 2 * kBlepHalf; ++i) ring[i - first] += step[i];
  level_ += delta;
}

void SquareSpeaker::Render(float* out, int count) {
  // The filters' and the gain's state in locals: the per-sample chain stays
  // in registers (the same arithmetic, in the same order, as members would).
  double gain = gain_, hp = hp_, hpIn = hpIn_, lp = lp_;
  int k = 0;
  for (; k < count; ++k) {
    if (!running_ && gain == 0.0 && hp == 0.0 && lp == 0.0) {
      // Idle: only Set wakes it, so the rest is silence.
      std::fill(out + k, out + count, 0.0f);
      break;
    }
    while (running_ && untilEdge_ <= kTimerHz) {
      const double fraction = static_cast<double>(untilEdge_) / kTimerHz;
      if (pending_ != 0) {
        divisor_ = pending_;
        pending_ = 0;
      }
      high_ = !high_;
      Edge(fraction, high_ ? 2.0 : -2.0);
      // The timer's mode 3: an odd count stays high one tick longer.
      const uint32_t half = high_ ? (divisor_ + 1) / 2 : divisor_ / 2;
      untilEdge_ += int64_t{half} * rate_;
    }
    if (running_) untilEdge_ -= kTimerHz;

    if (gain < target_) {
      gain = std::min(target_, gain + gainStep_);
    } else if (gain > target_) {
      gain = std::max(target_, gain - gainStep_);
    }

    const size_t slot = static_cast<size_t>(ringPos_);
    const double wave = level_ + residual_[slot];
    residual_[slot] = 0.0;
    ringPos_ = (ringPos_ + 1) & (kRing - 1);

    const double x = kAmplitude * gain * wave;
    hp = hpCoeff_ * (hp + x - hpIn);
    hpIn = x;
    lp += lpCoeff_ * (hp - lp);
    out[k] = static_cast<float>(lp);

    if (running_ && gain == 0.0 && target_ == 0.0) {
      // Faded out: the wave stops, so the next tone starts afresh.
      running_ = false;
      pending_ = 0;
      level_ = 0.0;
      residual_.fill(0.0);
    }
    if (!running_ && std::fabs(hp) < kSettled && std::fabs(lp) < kSettled) {
      hp = lp = hpIn = 0.0;
    }
  }
  gain_ = gain;
  hp_ = hp;
  hpIn_ = hpIn;
  lp_ = lp;
}

void SpeakerQueue::Push(SpeakerCommand c) {
  const uint32_t tail = tail_.load(std::memory_order_relaxed);
  const uint32_t head = head_.load(std::memory_order_acquire);
  if (overflow_.load(std::memory_order_acquire) != 0 || tail - head == kSize) {
    overflow_.store((uint64_t{1} << 32) | c.divisor, std::memory_order_release);
    return;
  }
  ring_[tail % kSize] = c;
  tail_.store(tail + 1, std::memory_order_release);
}

bool SpeakerQueue::Peek(SpeakerCommand& c) const {
  const uint32_t head = head_.load(std::memory_order_relaxed);
  if (head == tail_.load(std::memory_order_acquire)) return false;
  c = ring_[head % kSize];
  return true;
}

void SpeakerQueue::Pop() {
  head_.store(head_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

bool SpeakerQueue::TakeOverflow(uint32_t& divisor) {
  const uint64_t v = overflow_.exchange(0, std::memory_order_acq_rel);
  if (v == 0) return false;
  divisor = static_cast<uint32_t>(v);
  return true;
}

SpeakerStream::SpeakerStream(int sampleRate)
    : speaker_(sampleRate), nsPerSample_(1e9 / sampleRate) {}

void SpeakerStream::Fill(float* out, int count, int64_t nowNs) {
  // This buffer stands for the last buffer's worth of program time before
  // now: every call made so far falls inside it or earlier, each at its own
  // sample, so every tone is late by the same amount and keeps its length.
  // The stretches follow one another; a device clock that drifts is followed
  // gently, a jump is taken at once.
  const double bufferNs = count * nsPerSample_;
  const double wanted = static_cast<double>(nowNs) - bufferNs;
  double start = nextStartNs_;
  if (!synced_ || std::fabs(wanted - start) > bufferNs) {
    start = wanted;
    synced_ = true;
  } else {
    start += (wanted - start) / 64.0;
  }
  nextStartNs_ = start + bufferNs;

  int done = 0;
  SpeakerCommand c;
  while (queue_.Peek(c)) {
    const double offset = (static_cast<double>(c.atNs) - start) / nsPerSample_;
    if (offset >= count) break;  // belongs to the next buffer
    const int at = offset <= done ? done : static_cast<int>(offset);
    speaker_.Render(out + done, at - done);
    done = at;
    speaker_.Set(c.divisor);
    queue_.Pop();
  }
  uint32_t divisor;
  if (!queue_.Peek(c) && queue_.TakeOverflow(divisor)) {
    speaker_.Set(divisor);
  }
  speaker_.Render(out + done, count - done);
  quiet_.store(speaker_.Idle() && !queue_.Peek(c), std::memory_order_release);
}

}  // namespace fl
