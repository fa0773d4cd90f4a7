#include "pc/speaker_sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace fl {
namespace {

constexpr int kRate = 48000;

std::vector<float> Render(SquareSpeaker& s, int count) {
  std::vector<float> out(static_cast<size_t>(count));
  s.Render(out.data(), count);
  return out;
}

// Times (in samples, interpolated) where the signal crosses zero.
std::vector<double> Crossings(const std::vector<float>& x, bool risingOnly) {
  std::vector<double> t;
  for (size_t i = 1; i < x.size(); ++i) {
    const bool rising = x[i - 1] < 0.0f && x[i] >= 0.0f;
    const bool falling = x[i - 1] >= 0.0f && x[i] < 0.0f;
    if (rising || (!risingOnly && falling)) {
      t.push_back(static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]));
    }
  }
  return t;
}

double MeasuredHz(const std::vector<float>& x) {
  const std::vector<double> t = Crossings(x, true);
  EXPECT_GE(t.size(), 10u);
  return static_cast<double>(t.size() - 1) * kRate / (t.back() - t.front());
}

double MaxAbs(const std::vector<float>& x, size_t from, size_t to) {
  double m = 0.0;
  for (size_t i = from; i < std::min(to, x.size()); ++i)
    m = std::max(m, std::fabs(static_cast<double>(x[i])));
  return m;
}

// Power at one frequency (Goertzel) of a Hann-windowed stretch.
double PowerAt(const std::vector<float>& x, double hz) {
  const double w = 2.0 * std::numbers::pi * hz / kRate;
  double s1 = 0.0, s2 = 0.0;
  const auto n = static_cast<double>(x.size());
  for (size_t i = 0; i < x.size(); ++i) {
    const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / n);
    const double s = x[i] * hann + 2.0 * std::cos(w) * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  return s1 * s1 + s2 * s2 - 2.0 * std::cos(w) * s1 * s2;
}

TEST(TimerDivisor, IsTheWholeQuotientAndFitsTheTimer) {
  EXPECT_EQ(TimerDivisor(440), 2711u);
  EXPECT_EQ(TimerDivisor(825), 1446u);
  EXPECT_EQ(TimerDivisor(220), 5423u);
  EXPECT_EQ(TimerDivisor(19), 62799u);
  EXPECT_EQ(TimerDivisor(18), 65536u);  // beyond 16 bits: the timer's largest count
  EXPECT_EQ(TimerDivisor(0), 65536u);
}

TEST(SquareSpeaker, SoundsAtTheTimersPitch) {
  for (const uint16_t hz : {220, 247, 412, 586, 825}) {
    SquareSpeaker s(kRate);
    const uint32_t divisor = TimerDivisor(hz);
    s.Set(divisor);
    Render(s, kRate / 10);  // past the start
    const double want = static_cast<double>(kTimerHz) / divisor;
    EXPECT_NEAR(MeasuredHz(Render(s, kRate)), want, want * 1e-5) << hz << " Hz";
  }
}

TEST(SquareSpeaker, NewPitchTakesOverAtTheNextHalfPeriodWithoutABreak) {
  SquareSpeaker s(kRate);
  const uint32_t oldDivisor = 2712, newDivisor = 4338;  // even: equal halves
  const double oldHalf = oldDivisor / 2.0 * kRate / kTimerHz;
  const double newHalf = newDivisor / 2.0 * kRate / kTimerHz;
  s.Set(oldDivisor);
  // The wave's edges fall at whole multiples of its half-period: change it
  // in the middle of one.
  const auto changeAt = static_cast<size_t>(40.5 * oldHalf);
  std::vector<float> x = Render(s, static_cast<int>(changeAt));
  s.Set(newDivisor);
  const std::vector<float> rest = Render(s, 4800);
  x.insert(x.end(), rest.begin(), rest.end());

  // Every half-period is whole, of the old length or the new one, the old
  // ones first: none is cut short or stretched by the change.  (Measured
  // edges wander by a fraction of a sample where the speaker's filters
  // settle after the change.)
  const std::vector<double> edges = Crossings(x, false);
  int oldOnes = 0, newOnes = 0;
  for (size_t i = 1; i < edges.size(); ++i) {
    if (edges[i - 1] < kRate / 100.0) continue;  // past the fade-in
    const double half = edges[i] - edges[i - 1];
    if (std::fabs(half - oldHalf) < 0.5 && newOnes == 0) {
      ++oldOnes;
    } else if (std::fabs(half - newHalf) < 0.5) {
      ++newOnes;
    } else {
      ADD_FAILURE() << "a half-period of " << half << " samples at " << edges[i - 1];
    }
  }
  EXPECT_EQ(oldOnes, 40 - static_cast<int>(kRate / 100.0 / oldHalf));
  EXPECT_GE(newOnes, 40);
  // No break: the wave keeps its full swing right through the change.
  EXPECT_GT(MaxAbs(x, changeAt, changeAt + static_cast<size_t>(oldHalf)), 0.15);
}

TEST(SquareSpeaker, StartsAndStopsWithoutAClickAndThenIsSilent) {
  SquareSpeaker s(kRate);
  s.Set(TimerDivisor(220));
  const std::vector<float> start = Render(s, kRate / 10);
  const double full = MaxAbs(start, kRate / 20, start.size());
  EXPECT_GT(full, 0.2);
  // Rising over a few milliseconds, not at once.
  EXPECT_LT(MaxAbs(start, 0, kRate / 2000), 0.2 * full);
  EXPECT_GT(MaxAbs(start, kRate / 200, kRate / 100), 0.7 * full);

  s.Set(0);
  const std::vector<float> stop = Render(s, kRate / 5);
  EXPECT_GT(MaxAbs(stop, 0, kRate / 2000), 0.7 * full);  // fading, not cut
  EXPECT_LT(MaxAbs(stop, kRate / 100, stop.size()), 0.05 * full);
  EXPECT_TRUE(s.Idle());
  const std::vector<float> after = Render(s, 1000);
  EXPECT_EQ(MaxAbs(after, 0, after.size()), 0.0);

  // The next tone starts afresh at its own pitch.
  s.Set(TimerDivisor(825));
  Render(s, kRate / 10);
  EXPECT_NEAR(MeasuredHz(Render(s, kRate / 2)), 825.16, 0.01);
}

TEST(SquareSpeaker, IsBandLimited) {
  // The 59th harmonic of 825 Hz lies above the sampling rate; sampled
  // naively it folds down to about 684 Hz at -35 dB.
  SquareSpeaker s(kRate);
  const uint32_t divisor = TimerDivisor(825);
  const double f = static_cast<double>(kTimerHz) / divisor;
  s.Set(divisor);
  Render(s, kRate / 10);
  const std::vector<float> x = Render(s, kRate);
  const double fundamental = PowerAt(x, f);
  for (const int harmonic : {29, 31, 57, 59, 87, 89}) {
    double alias = std::fmod(harmonic * f, kRate);
    if (alias > kRate / 2.0) alias = kRate - alias;
    EXPECT_LT(10.0 * std::log10(PowerAt(x, alias) / fundamental), -70.0) << "harmonic " << harmonic;
  }
}

TEST(SpeakerStream, PlacesEachCallAtTheSampleOfItsTime) {
  constexpr int kBuffer = 192;
  const int64_t nsPerBuffer = int64_t{kBuffer} * 1000000000 / kRate;  // 4 ms
  SpeakerStream stream(kRate);
  int64_t now = 1000000000;
  std::vector<float> out;
  float buffer[kBuffer];
  auto fill = [&](int buffers) {
    for (int i = 0; i < buffers; ++i) {
      now += nsPerBuffer;
      stream.Fill(buffer, kBuffer, now);
      out.insert(out.end(), buffer, buffer + kBuffer);
    }
  };
  fill(5);
  // Each buffer stands for the 4 ms before its request: the first sample of
  // the next one for `now`.
  const int64_t firstSampleNs = now;
  stream.Queue().Push({firstSampleNs + 10 * 1000000, TimerDivisor(440)});
  stream.Queue().Push({firstSampleNs + 110 * 1000000, TimerDivisor(660)});
  stream.Queue().Push({firstSampleNs + 210 * 1000000, 0});
  fill(100);
  const size_t base = 5 * kBuffer;
  const auto onset =
      static_cast<size_t>(std::find_if(out.begin() + static_cast<ptrdiff_t>(base), out.end(),
                                       [](float v) { return v != 0.0f; }) -
                          out.begin());
  EXPECT_NEAR(static_cast<double>(onset - base), 480.0, 1.0);  // 10 ms
  std::vector<float> first(out.begin() + static_cast<ptrdiff_t>(onset + 480),
                           out.begin() + static_cast<ptrdiff_t>(onset + 4320));
  std::vector<float> second(out.begin() + static_cast<ptrdiff_t>(onset + 5280),
                            out.begin() + static_cast<ptrdiff_t>(onset + 9120));
  EXPECT_NEAR(MeasuredHz(first), static_cast<double>(kTimerHz) / TimerDivisor(440), 0.02);
  EXPECT_NEAR(MeasuredHz(second), static_cast<double>(kTimerHz) / TimerDivisor(660), 0.02);
  EXPECT_EQ(MaxAbs(out, onset + 14400, out.size()), 0.0);  // silent 100 ms after the stop
}

TEST(SpeakerQueue, AFullQueueStillLeavesTheLastState) {
  for (const uint32_t last : {0u, 2000u}) {
    SpeakerQueue q;
    for (int i = 0; i < 1000; ++i) q.Push({i, i % 2 == 0 ? 3000u : 0u});
    q.Push({1000, last});
    SpeakerCommand c{};
    uint32_t divisor = 1;
    size_t taken = 0;
    while (q.Peek(c)) {
      divisor = c.divisor;
      q.Pop();
      ++taken;
    }
    EXPECT_GT(taken, 0u);
    EXPECT_TRUE(q.TakeOverflow(divisor));
    EXPECT_EQ(divisor, last);
    EXPECT_FALSE(q.TakeOverflow(divisor));
    // Once drained, the queue carries calls again.
    q.Push({2000, 1234});
    ASSERT_TRUE(q.Peek(c));
    EXPECT_EQ(c.divisor, 1234u);
  }
}

}  // namespace
}  // namespace fl
